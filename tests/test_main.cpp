// The test executables' main. With QOR_TEST_SUITE_SHARDS and QOR_TEST_SUITE_SHARD set (CTest's shards), the
// process runs whole test suites, every QOR_TEST_SUITE_SHARDS-th from the QOR_TEST_SUITE_SHARD-th on, where
// GoogleTest's own sharding deals the tests of every suite round all the shards: a suite's SetUpTestSuite (a
// synthetic edition opened, a picture set decoded) then ran once in each of them, a third of the test
// executables' time on two cores.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The filter that keeps the shard's suites of what the filter given runs. A filter naming tests of its own
// runs as given: a test that starts its executable again for one test of its own (a file held by another
// process) passes the shard's variables on.
std::string suite_shard_filter(const std::string& given, int total, int index) {
  const size_t minus = given.find('-');
  const std::string positive = given.substr(0, minus);
  const std::string negative = minus == std::string::npos ? "" : given.substr(minus);
  if (!positive.empty() && positive != "*") return given;
  const testing::UnitTest* unit = testing::UnitTest::GetInstance();
  std::string kept;
  for (int i = index; i < unit->total_test_suite_count(); i += total)
    kept += (kept.empty() ? "" : ":") + std::string(unit->GetTestSuite(i)->name()) + ".*";
  if (kept.empty()) return "-*";  // no suite of its own
  return kept + negative;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const char* total = std::getenv("QOR_TEST_SUITE_SHARDS");
  const char* index = std::getenv("QOR_TEST_SUITE_SHARD");
  if (total != nullptr && index != nullptr) {
    const int n = std::atoi(total), k = std::atoi(index);
    if (n > 1 && k >= 0 && k < n) GTEST_FLAG_SET(filter, suite_shard_filter(GTEST_FLAG_GET(filter), n, k));
  }
  return RUN_ALL_TESTS();
}
