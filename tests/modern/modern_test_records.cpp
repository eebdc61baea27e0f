// Every test of the Modern subsystem runs on a compositor record of its own, made before its fixture and given
// back after it, so that no test starts from what another left in the compositor, whatever the order they run in.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/compose_fresh.h"

namespace {

class ModernTestRecords : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override { record_ = std::make_unique<ComposeOwnRecord>(); }
  void OnTestEnd(const testing::TestInfo&) override { record_.reset(); }

 private:
  std::unique_ptr<ComposeOwnRecord> record_;
};

[[maybe_unused]] const bool modern_test_records_listening = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ModernTestRecords);
  return true;
}();

}  // namespace
