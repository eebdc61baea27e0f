// The fixture of the movie tests: the GR dialogs' fixture with a small picture 137 (16 x 8, colours
// 1 + x + 8y below 16) and string list 130 as the resources, the story window (template 148, 512 x
// 320) open, a movie callback of our own in the call-through table that notes every call, a test
// clock set through GetTickCount, and scripts written into global blocks.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/shell/shell_movie.h"
#include "machine/vm_callthru.h"
#include "shell_dialog_fixture.h"
#include "support/game_rules.h"
#include "support/rsc_writer.h"

class MovieTest : public ShellDialogTest {
 protected:
  static constexpr FarPtr kCallback = 0xFF120000;  // clear of the GR fixture's map procedure at FF10:0000
  static constexpr int16_t kPicture = 137, kStrings = 130;
  using Entry = GameRules::MovieEntry;
  struct Call {
    int32_t tick;
    FarPtr entry;
  };

  void SetUp() override {
    ShellDialogTest::SetUp();
    current_ = this;
    RscPicture picture{16, 8, {}, {}};
    for (uint32_t c = 0; c < 16; ++c) picture.rgb.insert(picture.rgb.end(), {uint8_t(c * 16), uint8_t(255 - c * 8), 40});
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 16; ++x) picture.pixels.push_back(static_cast<uint8_t>((1 + x + 8 * y) % 16));
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    reopen_resources({rsc_picture(kPicture, picture), rsc_string_list(kStrings, {"WHO", "HXH", "XHX"})});
    VmFarCodeFn native{};
    native.movie_callback = &MovieTest::callback;
    vm_reset_far_code();  // what an earlier test may have left registered
    ASSERT_EQ(vm_register_far_code(kCallback, kVmClassMovieCallback, 12, "TestMovieCallback", native), 0);
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &MovieTest::on_event, this}), 0);
    window_ = opened(148, 0x41);
    settle();
  }
  void TearDown() override {
    vm_reset_far_code();
    current_ = nullptr;
    ShellDialogTest::TearDown();
  }

  // The clock at movie tick t of TickCount: the first millisecond whose sixtieths reach t.
  static void set_tick(int64_t t) { w16_clock_reset(static_cast<uint32_t>((t * 1000 + 59) / 60)); }

  // The entries and a closing entry of kind 0 in a block of their own.
  static FarPtr script(const std::vector<Entry>& entries) {
    const uint16_t h = GlobalAlloc(0x42, static_cast<uint32_t>(30 * (entries.size() + 1)));
    const FarPtr p = GlobalLock(h);
    for (uint32_t i = 0; i < entries.size(); ++i) put_entry(vm_far_add(p, 30 * i), entries[i]);
    return p;
  }
  static void put_entry(FarPtr at, const Entry& e) {
    vm_write16(at, static_cast<uint16_t>(e.kind));
    for (uint32_t c = 0; c < 4; ++c) vm_write16(vm_far_add(at, 2 + 2 * c), static_cast<uint16_t>(e.rect[c]));
    vm_write32(vm_far_add(at, 10), static_cast<uint32_t>(e.start));
    vm_write32(vm_far_add(at, 14), static_cast<uint32_t>(e.end));
    for (uint32_t c = 0; c < 4; ++c) vm_write16(vm_far_add(at, 18 + 2 * c), static_cast<uint16_t>(e.param[c]));
    vm_write32(vm_far_add(at, 26), 0);
  }
  static FarPtr entry(FarPtr script, uint32_t i) { return vm_far_add(script, 30 * i); }
  static FarPtr state(FarPtr script, uint32_t i) { return vm_read32(vm_far_add(entry(script, i), 26)); }

  // A player of the script in the story window, made at the clock's present tick.
  FarPtr create(FarPtr s, uint32_t offset = 0, uint16_t count = 0, FarPtr callback = kCallback) {
    const FarPtr out = scratch(0xC200);
    vm_write32(out, 0);
    EXPECT_EQ(call_(CreateSequencePlayer, VM_FN(CreateSequencePlayer), Dword{window_}, Dword{offset}, w(count),
                    Dword{s}, Dword{callback}, Dword{out}),
              0u);
    return vm_read32(out);
  }
  uint32_t advance(FarPtr player) {
    calls_.clear();
    return call_(AdvanceMovie, VM_FN(AdvanceMovie), Dword{player}) & 0xFFu;
  }
  void destroy(FarPtr player) { call_(DestroySequencePlayer, VM_FN(DestroySequencePlayer), Dword{player}); }
  static int32_t position(FarPtr player) {
    return static_cast<int32_t>(vm_read32(vm_far_add(player, sequence_player::kPosition)));
  }
  std::vector<int32_t> ticks() const {
    std::vector<int32_t> out;
    for (const Call& c : calls_) out.push_back(c.tick);
    return out;
  }
  // The entries of the watched function's calls since the last call began.
  uint32_t entered(const char* name) const {
    uint32_t n = 0;
    for (const std::string& s : call_.trace()) n += s == std::string(name) + ">" ? 1 : 0;
    return n;
  }

  static uint32_t callback(uint32_t, uint32_t player, uint32_t tick, uint32_t entry) {
    MovieTest* self = current_;
    self->calls_.push_back(Call{static_cast<int32_t>(tick), entry});
    if (self->on_callback_) self->on_callback_(player, static_cast<int32_t>(tick), entry);
    return 0;
  }

  static void on_event(void* context, const CallEvent& e) {
    auto* self = static_cast<MovieTest*>(context);
    if (self->on_event_) self->on_event_(e);
  }
  // Argument word i of a watched call, read at its entry.
  static uint16_t arg_word(const CallEvent& e, uint32_t i) {
    return static_cast<uint16_t>(vm_read16(vm_far(kVmDataSelector, static_cast<uint16_t>(e.args + 2 * i))));
  }

  inline static MovieTest* current_ = nullptr;
  FarPtr window_ = 0;
  std::vector<Call> calls_;
  std::function<void(FarPtr player, int32_t tick, FarPtr entry)> on_callback_;
  std::function<void(const CallEvent&)> on_event_;
};
