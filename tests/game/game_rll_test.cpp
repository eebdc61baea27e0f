// The RLL code: the worked examples and edge cases as one table, decoding at a capacity and with
// cut packets, seeded round trips across 64 KiB tiles, incompressible input, and the -12 results.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/map/map_standins.h"
#include "game/map/map_window.h"
#include "game/world/world_rll.h"
#include "game_function_test.h"
#include "w16/w16_imports.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The codec works in place, so a test puts its bytes in a global block, passes the block with a
// length word, and reads the result back from the same block. The handles collect in blocks_ until
// TearDown.
class GameRllTest : public GameFunctionTest {
 protected:
  void TearDown() override {
    for (uint16_t h : blocks_) GlobalFree(h);
    GameFunctionTest::TearDown();
  }
  // A global block of size bytes (at least 1) holding bytes.
  FarPtr block_with(const Bytes& bytes, uint32_t size) {
    // An empty input still needs a block to point at, so size 0 becomes 1.
    const uint16_t h = GlobalAlloc(0x42, size == 0 ? 1 : size);
    EXPECT_NE(h, 0u);
    blocks_.push_back(h);
    const FarPtr p = GlobalLock(h);
    // The huge step carries from one 64 KiB tile into the next; the 200,000-byte inputs cross
    // three such boundaries.
    for (uint32_t i = 0; i < bytes.size(); ++i) vm_write8(vm_huge_add(p, i), bytes[i]);
    return p;
  }
  static Bytes read(FarPtr p, uint32_t n) {
    Bytes b(n);
    for (uint32_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(vm_read8(vm_huge_add(p, i)));
    return b;
  }
  // The doubleword is both input and output: the caller's length or capacity goes in, the
  // resulting length comes out. It sits at one fixed address, so a second call overwrites the
  // first value.
  FarPtr length_word(uint32_t value) {
    const FarPtr p = vm_far(kVmDataSelector, kTextArea);
    vm_write32(p, value);
    return p;
  }
  // Encodes in a block with room for the longest encoding; the result and the encoded bytes.
  uint32_t encode(const Bytes& input, Bytes* out, uint32_t room = 0) {
    const uint32_t len = static_cast<uint32_t>(input.size());
    // The worst case is all literals, one control byte for 127 of them: 300 bytes get 300 + 3 + 5
    // = 308.
    const FarPtr buffer = block_with(input, room != 0 ? room : len + (len + 126) / 127 + 5);
    const FarPtr length = length_word(len);
    const uint32_t r = call_(RLLEncode, VM_FN(RLLEncode), Dword{buffer}, Dword{length});
    *out = read(buffer, vm_read32(length));
    return r;
  }
  uint32_t decode(const Bytes& input, uint32_t capacity, Bytes* out) {
    // Packets and decoded bytes share this block, so it takes the larger size: 6 packet bytes that
    // become 300 zeros need 300.
    const FarPtr buffer = block_with(input, std::max<uint32_t>(capacity, static_cast<uint32_t>(input.size())));
    const FarPtr cap = length_word(capacity);
    const uint32_t r = call_(RLLDecode, VM_FN(RLLDecode), Dword{buffer}, Dword{static_cast<uint32_t>(input.size())},
                             Dword{cap});
    *out = read(buffer, vm_read32(cap));
    return r;
  }
  static Bytes repeat(uint8_t v, size_t n) { return Bytes(n, v); }
  static Bytes counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
    return b;
  }
  static Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  std::vector<uint16_t> blocks_;
};

TEST_F(GameRllTest, EncodingsOfTheExamplesAndEdges) {
  struct Case {
    const char* what;
    Bytes input, encoded;
  };
  // A control byte below 0x80 is a run count followed by its value; from 0x80 on, the low seven
  // bits count the literals that follow. Runs start at three equal bytes, and a count stops at
  // 127: 300 zeros become 127 + 127 + 46 (0x2E).
  const std::vector<Case> cases = {
      {"run then literals", {0x41, 0x41, 0x41, 0x41, 0x42, 0x43}, {0x04, 0x41, 0x82, 0x42, 0x43}},
      {"two equal bytes are literals", {0x41, 0x41, 0x42}, {0x83, 0x41, 0x41, 0x42}},
      {"300 zeros", repeat(0, 300), {0x7F, 0, 0x7F, 0, 0x2E, 0}},
      {"128 equal bytes", repeat(0x55, 128), {0x7F, 0x55, 0x01, 0x55}},
      {"empty", {}, {}},
      {"three equal bytes", {7, 7, 7}, {3, 7}},
      {"127 literals", counting(127), cat({0xFF}, counting(127))},
      {"128 literals", counting(128), cat(cat({0xFF}, counting(127)), {0x81, 127})},
      {"a remainder of 2 stays a run", repeat(9, 129), {0x7F, 9, 0x02, 9}},
      {"a short run inside literals", {1, 2, 2, 3, 4, 4, 4}, {0x84, 1, 2, 2, 3, 0x03, 4}},
  };
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_EQ(encode(c.input, &out), 0u) << c.what;
    EXPECT_EQ(out, c.encoded) << c.what;
    Bytes back;
    // Decoding starts from the table's encoding and not from out, so an encoder error cannot
    // cancel a matching decoder error. The capacity is the exact output size.
    EXPECT_EQ(decode(c.encoded, static_cast<uint32_t>(c.input.size()), &back), 0u) << c.what;
    EXPECT_EQ(back, c.input) << c.what;
  }
}

TEST_F(GameRllTest, DecodingStopsAtTheCapacityAndBeforeCutPackets) {
  struct Case {
    const char* what;
    Bytes input;
    uint32_t capacity;
    Bytes output;
  };
  // Packets are decoded whole or not at all, and a cut end still returns 0. With capacity 10, a
  // run of 5 fits, but a following run of 6 would reach 11, so the output stays at 5 bytes.
  const std::vector<Case> cases = {
      {"a run of 0 consumes its value", {0x00, 0x41, 0x81, 0x42}, 10, {0x42}},
      {"a literal of 0 consumes its control byte", {0x80, 0x81, 0x42}, 10, {0x42}},
      {"the packet that does not fit is dropped", {0x05, 0x41, 0x06, 0x42}, 10, repeat(0x41, 5)},
      {"a packet ending at the limit is decoded", {0x05, 0x41, 0x05, 0x42}, 10, cat(repeat(0x41, 5), repeat(0x42, 5))},
      {"a cut literal", {0x02, 0x41, 0x83, 0x42}, 10, {0x41, 0x41}},
      {"a run control byte last", {0x02, 0x41, 0x05}, 10, {0x41, 0x41}},
      {"a literal control byte last", {0x81}, 10, {}},
  };
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_EQ(decode(c.input, c.capacity, &out), 0u) << c.what;
    EXPECT_EQ(out, c.output) << c.what;
  }
}

TEST_F(GameRllTest, RoundTripsAcrossTiles) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(48);
  Bytes saveish;  // runs and literals as a saved game has them, over three tiles
  while (saveish.size() < 200000) {
    const uint8_t v = static_cast<uint8_t>(rng());
    // About one draw in four gives a run of 1 to 400, so some runs need several packets.
    const size_t n = rng() % 4 == 0 ? rng() % 400 + 1 : 1;
    saveish.insert(saveish.end(), n, v);
  }
  Bytes noise(200000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  for (const Bytes* input : {&saveish, &noise}) {
    Bytes encoded, decoded;
    ASSERT_EQ(encode(*input, &encoded), 0u);
    EXPECT_LE(encoded.size(), input->size() + (input->size() + 126) / 127);
    ASSERT_EQ(decode(encoded, static_cast<uint32_t>(input->size()), &decoded), 0u);
    // Comparing to a bool keeps a failure message free of the vectors' contents.
    EXPECT_EQ(decoded == *input, true);
  }
}

TEST_F(GameRllTest, AnEncodingTheBlockCannotHoldChangesNothing) {
  Bytes noise(1024);  // a whole number of the block's 32-byte steps
  std::mt19937 rng(7);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  // As literals, 1024 bytes need 9 control bytes, and this block has no room beyond the input.
  const FarPtr buffer = block_with(noise, 1024);
  const FarPtr length = length_word(1024);
  EXPECT_EQ(call_(RLLEncode, VM_FN(RLLEncode), Dword{buffer}, Dword{length}), kRllNoMemory);
  // After the failure the length word still describes the untouched input, so the caller can go on
  // using both.
  EXPECT_EQ(vm_read32(length), 1024u);
  EXPECT_EQ(read(buffer, 1024), noise);
  EXPECT_EQ(text_dialogs_.size(), 1u);
  EXPECT_EQ(text_dialogs_.back().text, gg_addr(gg::g_strRllEncodeNoMemory));
}

TEST_F(GameRllTest, NoWorkBlockGivesMinus12AfterTheMessage) {
  const Bytes input = {5, 5, 5, 5};
  const FarPtr buffer = block_with(input, 16);
  std::vector<uint16_t> hoard;
  // The input block must exist before this loop, which takes 16-byte blocks until none is left.
  for (uint16_t h; (h = GlobalAlloc(0x42, 16)) != 0;) hoard.push_back(h);
  const FarPtr length = length_word(4);
  EXPECT_EQ(call_(RLLEncode, VM_FN(RLLEncode), Dword{buffer}, Dword{length}), kRllNoMemory);
  EXPECT_EQ(text_dialogs_.back().text, gg_addr(gg::g_strRllEncodeNoMemory));
  EXPECT_EQ(vm_read32(length), 4u);
  EXPECT_EQ(call_(RLLDecode, VM_FN(RLLDecode), Dword{buffer}, Dword{4}, Dword{length}), kRllNoMemory);
  EXPECT_EQ(text_dialogs_.back().text, gg_addr(gg::g_strRllDecodeNoMemory));
  EXPECT_EQ(read(buffer, 4), input);
  // These handles are not in blocks_, so TearDown would not free them.
  for (uint16_t h : hoard) GlobalFree(h);
}

}  // namespace
