// SHA-256 against the standard's example messages, the padding edges and coreutils'
// sha256sum, on both compression paths, with every way of feeding a message in pieces.
#include "host/host_sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// The 64 hex digits end in a null, hence 65 chars, and the return stops at that null. Message
// length is passed separately, so the empty message works too.
std::string hex_of(const std::string& message) {
  char out[65];
  sha256_hex(message.data(), message.size(), out);
  return out;
}

// Spells out a digest taken from sha256_final, so a message fed in pieces can be compared with the
// text sha256_hex gives. The high half of each byte comes first: 0xBA becomes "ba", 0x07 becomes
// "07".
std::string hex_of_digest(const uint8_t digest[32]) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 32; ++i) {
    s += kDigits[digest[i] >> 4];
    s += kDigits[digest[i] & 15];
  }
  return s;
}

// The same seed gives the same bytes on each run, so a failure can be repeated. Each byte is the
// low eight bits of one generator step.
std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// Each test runs on the portable compression and, where the processor has it, on the SHA
// instructions; the selection is restored after.
class Sha256 : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // An answer that differs from the requested path means the path cannot be had here. Skipping
    // in SetUp keeps the test body from running on the wrong path under this parameter's name.
    if (sha256_select_accelerated(GetParam()) != GetParam()) {
      sha256_select_accelerated(true);
      GTEST_SKIP() << "this processor has no SHA instructions";
    }
  }
  // The selection outlives the fixture, so a portable run has to switch it back for whatever runs
  // next.
  void TearDown() override { sha256_select_accelerated(true); }
};

TEST_P(Sha256, StandardExampleMessages) {
  struct Case {
    std::string message;
    const char* digest;
  };
  // The lengths are 0, 3, 56, 112 and 1000000 bytes. The last is exactly 15625 blocks of 64, so
  // its padding takes a block of its own.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex_of(c.message), c.digest) << "length " << c.message.size();
}

TEST_P(Sha256, PaddingEdges) {
  // 55 bytes leave room for the 0x80 and the length in one block; 56 to 63 need a second.
  struct Case {
    size_t length;
    const char* digest;
  };
  // 55 + 1 + 8 = 64 just fills a block. 119 and 120 are the same edge as 55 and 56, one full block
  // later.
  const Case cases[] = {
      {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {63, "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {65, "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
      {119, "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
      {120, "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex_of(std::string(c.length, 'a')), c.digest) << "length " << c.length;
}

TEST_P(Sha256, AnyFeedingPatternGivesTheSameDigest) {
  const std::vector<uint8_t> message = random_bytes(20000, 7);
  char whole[65];
  sha256_hex(message.data(), message.size(), whole);

  auto feed = [&](auto next_piece) {
    Sha256Context ctx;
    sha256_init(&ctx);
    size_t at = 0;
    while (at < message.size()) {
      // The last piece is cut to what remains. A piece of 0 leaves the position alone and the loop
      // asks again, so a generator must give a nonzero size sooner or later.
      size_t n = std::min(next_piece(), message.size() - at);
      sha256_update(&ctx, message.data() + at, n);
      at += n;
    }
    uint8_t digest[32];
    sha256_final(&ctx, digest);
    return hex_of_digest(digest);
  };
  std::mt19937 rng(11);
  EXPECT_EQ(feed([] { return size_t{1}; }), whole);
  // One byte short of a block, so the second piece has to complete the buffered block and start
  // another. 65 does the opposite, leaving one more byte over with each call.
  EXPECT_EQ(feed([] { return size_t{63}; }), whole);
  EXPECT_EQ(feed([] { return size_t{64}; }), whole);
  EXPECT_EQ(feed([] { return size_t{65}; }), whole);
  EXPECT_EQ(feed([] { return size_t{4097}; }), whole);
  // Random pieces, empty ones included.
  EXPECT_EQ(feed([&] { return size_t{rng() % 300}; }), whole);
  EXPECT_EQ(feed([&] { return size_t{rng() % 3}; }), whole);
}

TEST_P(Sha256, TransformIsOneCompressionOfTheState) {
  // Hashing 64 bytes is one transform of the block, then the padding block.
  const std::vector<uint8_t> block = random_bytes(64, 3);
  Sha256Context a, b;
  sha256_init(&a);
  sha256_update(&a, block.data(), 64);
  sha256_init(&b);
  sha256_transform(&b, block.data());
  // A full block must be compressed during the update, not held back until sha256_final, or the
  // states would differ here.
  EXPECT_EQ(0, std::memcmp(a.state, b.state, sizeof a.state));
  EXPECT_EQ(a.fill, 0u);
  EXPECT_EQ(a.count_low, 64u);
}

TEST_P(Sha256, ByteCountCarriesIntoTheHighWord) {
  Sha256Context ctx;
  sha256_init(&ctx);
  // Sets the counter just below its limit instead of feeding 4 GiB: 0xFFFFFFFE + 3 is 0x100000001,
  // so the low word becomes 1 and the high word 1.
  ctx.count_low = 0xFFFFFFFEu;
  const uint8_t bytes[3] = {1, 2, 3};
  sha256_update(&ctx, bytes, 3);
  EXPECT_EQ(ctx.count_low, 1u);
  EXPECT_EQ(ctx.count_high, 1u);
  // The fill is kept apart from the count: derived from the count it would be (62 + 3) % 64 = 1.
  EXPECT_EQ(ctx.fill, 3u);
}

TEST_P(Sha256, AgreesWithCoreutilsOnRandomFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "coreutils sha256sum is compared in the native build only";
#else
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(QOR_BINARY_DIR) / "sha256_files";
  fs::create_directories(dir);
  const size_t sizes[] = {0, 1, 55, 56, 63, 64, 65, 1000, 100003, (1u << 20) + 7};
  uint32_t seed = 100;
  for (size_t size : sizes) {
    const std::vector<uint8_t> bytes = random_bytes(size, seed++);
    // Named by path, as both parameterised runs may go at once.
    const fs::path file =
        dir / ("random_" + std::string(GetParam() ? "a" : "p") + std::to_string(size) + ".bin");
    {
      // The inner scope closes the stream, so the bytes are on disk before sha256sum opens the
      // file.
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string command = "sha256sum '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    // popen starts a shell, so it succeeds even where sha256sum is missing; the lack shows only as
    // empty output.
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    if (!got) GTEST_SKIP() << "sha256sum is not available";
    char ours[65];
    sha256_hex(bytes.data(), bytes.size(), ours);
    // The output line begins with the 64 digits, followed by the file name, which is cut off here.
    EXPECT_EQ(std::string(line, 64), ours) << "size " << size;
    fs::remove(file);
  }
#endif
}

INSTANTIATE_TEST_SUITE_P(Paths, Sha256, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Accelerated" : "Portable");
                         });

}  // namespace
