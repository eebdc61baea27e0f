// The bitmap cache's probe-triggered overlays: which rules stand, the serials and stack records
// of probed calls, binding (at once or on the first drawing), held-earlier overlays, exits that
// find no entry or forgotten ones, mark rules, the recorded text and rules set before their
// provider registers.
#include <gtest/gtest.h>

#include <cstring>

#include "dos_bitmaps_fixture.h"

namespace {

// A rule's callbacks: a target to resolve to (kind 0: none), and a log of begins and ends.
struct DosOvRecorder {
  uint8_t kind = 0;
  uint16_t handle = 0;
  std::vector<std::string> log;
  // Stays zeroed until an end arrives; end copies the whole summary here, so a test can read it
  // after the overlay is gone.
  DosOverlaySummary last{};

  static DosOvRecorder* of(void* data) { return static_cast<DosOvRecorder*>(data); }
  // Reads the recorder at each call, not when the rule is set, so a test can send the next call to
  // another target by changing handle in between.
  static int32_t resolve(const CallEvent*, uint8_t* kind, uint16_t* handle, void* data) {
    *kind = of(data)->kind;
    *handle = of(data)->handle;
    return of(data)->kind != 0;
  }
  // The entry may be null: an overlay with no target yet logs "none". Return addresses and handles
  // are logged in decimal, so 0x100 reads 256 and 0x44 reads 68.
  static void begin(const CallEvent* ev, DosBitmapEntry* entry, uint32_t variant, void* data) {
    of(data)->log.push_back("begin " + std::to_string(ev->return_address) + " v" + std::to_string(variant) +
                            (entry ? " " + std::to_string(entry->handle) : " none"));
  }
  // Uses the entry without a null check, so it relies on the rule the tests below hold the cache
  // to: an overlay that never found a target gets no end.
  static void end(const CallEvent* ev, DosBitmapEntry* entry, uint32_t variant, const DosOverlaySummary* s,
                  void* data) {
    of(data)->log.push_back("end " + std::to_string(ev->return_address) + " v" + std::to_string(variant) + " " +
                            std::to_string(entry->handle) + " n" + std::to_string(s->count));
    of(data)->last = *s;
  }
};

// With resolve false the rule has no resolver, so its overlay starts without a target; a follow
// rule then binds on the first drawing. The recorder is passed by pointer and must stay alive
// while the rule can be called.
DosProbeRule dos_ov_rule(uint16_t code, uint8_t flags, uint8_t variants, DosOvRecorder* r, bool resolve = true) {
  return DosProbeRule{code, 0, flags, variants, resolve ? DosOvRecorder::resolve : nullptr, DosOvRecorder::begin,
                      DosOvRecorder::end, r};
}

}  // namespace

// Code 9 is made a code watched on entry alone, which the "not watched at exit" case needs; SetUp
// puts exit_less back for the next test.
TEST_F(DosBitmapsTest, OnlyValidRulesStand) {
  DosBmProbes::exit_less = 9;
  struct Case {
    const char* what;
    DosProbeRule rule;
    bool valid;
  };
  // Each invalid row breaks one condition. Codes 234 (accepted) and 235 (refused) sit on the two
  // sides of the limit.
  const Case cases[] = {
      {"no follow, no mark", {5, 0, 0, 1, nullptr, nullptr, nullptr, nullptr}, false},
      {"follow claiming nothing", {5, 0, kDosRuleFollow, 0, nullptr, nullptr, nullptr, nullptr}, false},
      {"defer without follow", {5, 0, kDosRuleMark | kDosRuleDefer, 1, nullptr, nullptr, nullptr, nullptr}, false},
      {"code 235", {235, 0, kDosRuleMark, 0, nullptr, nullptr, nullptr, nullptr}, false},
      {"not watched at exit", {9, 0, kDosRuleMark, 0, nullptr, nullptr, nullptr, nullptr}, false},
      {"unknown call site", {5, 0x1234, kDosRuleMark, 0, nullptr, nullptr, nullptr, nullptr}, false},
      {"mark, any call", {5, 0, kDosRuleMark, 0, nullptr, nullptr, nullptr, nullptr}, true},
      {"follow and defer", {234, 0, kDosRuleFollow | kDosRuleDefer, 2, nullptr, nullptr, nullptr, nullptr}, true},
      {"known call site", {5, DosBmProbes::known_site, kDosRuleMark, 0, nullptr, nullptr, nullptr, nullptr}, true},
  };
  // Each pass replaces the rules "aplay" had, so the count is 0 or 1 and never adds up. A refused
  // rule does not fail the call: it still returns 0, and the rule is left out with one note.
  for (const Case& c : cases) {
    dos_data_reset_counters();
    ASSERT_EQ(dos_bitmaps_set_rules(e_, "aplay", &c.rule, 1), 0) << c.what;
    EXPECT_EQ(cache()->rule_count, c.valid ? 1 : 0) << c.what;
    EXPECT_EQ(note(kBmNoteMacroConfig), c.valid ? 0u : 1u) << c.what;
  }
  // The rule of the last case is still in the table; 7 is what the probe query answers for
  // known_site.
  EXPECT_EQ(cache()->rules[0].site_index, 7);
  // The call site's record, or its return address when the record is unknown at the call.
  call(5, 1, 0x0E360042, 0, 7);
  // Same return address, but with a known record other than 7. The record decides, so this call
  // makes no second overlay.
  call(5, 1, 0x0E360042, 0, 3);
  EXPECT_EQ(dos_bitmaps_overlay_count(e_, 0), 1);
  // Too many rules: -1, the table as it was.
  std::vector<DosProbeRule> many(129, DosProbeRule{6, 0, kDosRuleMark, 0, nullptr, nullptr, nullptr, nullptr});
  // One rule of "aplay" is left, so this makes 101. Another 29 would give 130, over the 128 the
  // table holds, and is refused whole; 27 fill it exactly.
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "replay", many.data(), 100), 0);
  EXPECT_EQ(dos_bitmaps_set_rules(e_, "pmap", many.data(), 29), -1);
  EXPECT_EQ(note(kBmNoteMacroFull), 1u);
  EXPECT_EQ(cache()->rule_count, 101);
  EXPECT_EQ(dos_bitmaps_set_rules(e_, "pmap", many.data(), 27), 0);
  EXPECT_EQ(cache()->rule_count, 128);
  EXPECT_EQ(cache()->rules[0].rule.code, 5) << "other providers' rules first, in their order";
}

// A serial numbers the probed call, not the overlay: both overlays of one call share it, and the
// call takes a single record on the stack.
TEST_F(DosBitmapsTest, TwoRulesOneCallOneSerial) {
  DosOvRecorder a, b;
  const DosProbeRule rules[] = {dos_ov_rule(5, kDosRuleMark, 1, &a, false), dos_ov_rule(5, kDosRuleMark, 1, &b, false)};
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "replay", rules, 2), 0);
  call(4, 1, 0x50);  // no rule: nothing
  EXPECT_EQ(cache()->call_count, 0);
  call(5, 1, 0x100);
  ASSERT_EQ(dos_bitmaps_overlay_count(e_, 0), 2);
  EXPECT_EQ(cache()->overlays[0].serial, 1u);
  EXPECT_EQ(cache()->overlays[1].serial, 1u);
  EXPECT_EQ(cache()->call_count, 1);
  EXPECT_EQ(a.log, std::vector<std::string>{"begin 256 v0 none"}) << "an unbound overlay begins once";
  call(5, 1, 0x200);
  // The second call's overlays follow the first call's two, so index 3 is rule b's overlay of call
  // 2.
  EXPECT_EQ(cache()->overlays[3].serial, 2u);
  // Exits are matched by return address and come innermost first, as nested calls return.
  call(5, 2, 0x200);
  call(5, 2, 0x100);
  EXPECT_EQ(dos_bitmaps_overlay_count(e_, 0), 0);
  EXPECT_EQ(cache()->call_count, 0);
  // The two lines are the begins of the two calls. A mark overlay has no target to hand to an end
  // callback.
  EXPECT_EQ(a.log.size(), 2u) << "unbound: no end";
}

TEST_F(DosBitmapsTest, AFollowRuleBindsToTheFirstTargetDrawnAlsoInANestedCall) {
  DosOvRecorder follow, mark;
  const DosProbeRule rules[] = {dos_ov_rule(5, kDosRuleFollow, 1, &follow, false),
                                dos_ov_rule(6, kDosRuleMark, 0, &mark, false)};
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "replay", rules, 2), 0);
  bitmap_event(kCoreBitmapCreated, 0x44, 32, 32);
  bitmap_event(kCoreBitmapCreated, 0x45, 32, 32);
  call(5, 1, 0x100);
  call(6, 1, 0x200);
  EXPECT_EQ(dos_bitmaps_overlay_count(e_, 0), 2);
  // Drawn while the inner call of code 6 runs, yet it binds the outer overlay: a follow overlay
  // takes drawings made anywhere below its call.
  draw(into_bitmap(kDrawFillRect, 0x44, 2, 3, 10, 12));
  // The overlay is already bound to 0x44, so this drawing is neither counted nor added to its
  // rectangle.
  draw(into_bitmap(kDrawFillRect, 0x45));
  draw(into_bitmap(kDrawFillRect, 0x44, 0, 0, 4, 4));
  const DosOverlayCall* bound = &cache()->overlays[0].call;
  EXPECT_EQ(bound->bound, 1);
  EXPECT_EQ(bound->handle, 0x44);
  EXPECT_EQ(cache()->overlays[1].call.bound, 0) << "a mark overlay never binds";
  EXPECT_NE(find(1, 0x44), nullptr) << "binding makes the target's plain entry";
  EXPECT_EQ(dos_bitmaps_overlay_bits(e_, 1, 0x44), 1u);
  EXPECT_EQ(dos_bitmaps_overlay_bits(e_, 1, 0x45), 0u);
  call(6, 2, 0x200);
  call(5, 2, 0x100);
  EXPECT_EQ(follow.log, (std::vector<std::string>{"begin 256 v0 none", "end 256 v0 68 n2"}));
  // The union of the two drawings into 0x44: (2, 3, 10, 12) and (0, 0, 4, 4) give (0, 0, 10, 12).
  EXPECT_TRUE(dos_bm_rect_is(follow.last.drawn, 0, 0, 10, 12));
  EXPECT_EQ(follow.last.handle, 0x44);
}

TEST_F(DosBitmapsTest, ANestedCallOnTheSameTargetIsHeldEarlier) {
  DosOvRecorder r;
  r.kind = 1;
  r.handle = 0x44;
  bitmap_event(kCoreBitmapCreated, 0x44, 32, 32);
  const DosProbeRule rule = dos_ov_rule(5, kDosRuleFollow, 1, &r);
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "replay", &rule, 1), 0);
  call(5, 1, 0x100);
  call(5, 1, 0x200);
  ASSERT_EQ(dos_bitmaps_overlay_count(e_, 0), 2);
  EXPECT_EQ(cache()->overlays[0].call.held_earlier, 0);
  // The older overlay keeps the target. The newer one is marked when it is made, so it gets
  // neither begin nor end, though it still gathers its own summary.
  EXPECT_EQ(cache()->overlays[1].call.held_earlier, 1);
  draw(into_bitmap(kDrawFillRect, 0x44));
  EXPECT_EQ(cache()->overlays[1].summary.count, 1) << "held earlier, it records too";
  call(5, 2, 0x200);
  call(5, 2, 0x100);
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin 256 v0 68", "end 256 v0 68 n1"}));
}

TEST_F(DosBitmapsTest, ExitsWithoutTheirEntryOrAboveForgottenOnes) {
  DosOvRecorder r;
  r.kind = 1;
  r.handle = 0x44;
  bitmap_event(kCoreBitmapCreated, 0x44, 32, 32);
  bitmap_event(kCoreBitmapCreated, 0x46, 32, 32);
  const DosProbeRule rule = dos_ov_rule(5, kDosRuleFollow, 1, &r);
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "replay", &rule, 1), 0);
  // The stack is empty here, so the exit is counted as an orphan and changes nothing else.
  call(5, 2, 0x999);
  EXPECT_EQ(note(kBmNoteExitOrphan), 1u);
  call(5, 1, 0x100);
  // The first call is bound to 0x44 already; the next two resolve to 0x46.
  r.handle = 0x46;
  call(5, 1, 0x200);
  call(5, 1, 0x300);
  call(5, 2, 0x999);
  EXPECT_EQ(dos_bitmaps_overlay_count(e_, 0), 3) << "an orphan ends nothing";
  r.log.clear();
  call(5, 2, 0x100);
  // The two orphan exits counted 2. The exit of 0x100 matches the lowest record, and the two
  // records above it, whose exits never came, add one each.
  EXPECT_EQ(note(kBmNoteExitOrphan), 4u) << "two forgotten records above";
  EXPECT_EQ(dos_bitmaps_overlay_count(e_, 0), 0);
  EXPECT_EQ(cache()->call_count, 0);
  EXPECT_EQ(r.log, std::vector<std::string>{"end 256 v0 68 n0"}) << "the forgotten calls get no end";
  // A full probe-call stack records no more calls and makes no overlays.
  for (uint32_t i = 0; i < 33; ++i) call(5, 1, 0x1000 + i);
  // 33 calls were entered: 32 records fit, and the last call is dropped with one note.
  EXPECT_EQ(cache()->call_count, 32);
  EXPECT_EQ(dos_bitmaps_overlay_count(e_, 0), 32);
  EXPECT_EQ(note(kBmNoteBracketDeep), 1u);
}

TEST_F(DosBitmapsTest, AMarkRuleIsFoundWhileItsCallRuns) {
  const DosProbeRule rule{7, 0, kDosRuleMark, 0, nullptr, nullptr, nullptr, nullptr};
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "aplay", &rule, 1), 0);
  EXPECT_EQ(dos_bitmaps_overlay_data(e_, 7), nullptr);
  call(7, 1, 0x4242, kBmMemory + 0x40);
  // This points at the running call's own data, read again after the drawing below; do not use it
  // once the call has exited.
  const DosOverlayCall* c = dos_bitmaps_overlay_data(e_, 7);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->event.return_address, 0x4242u);
  EXPECT_EQ(c->event.args, kBmMemory + 0x40);
  bitmap_event(kCoreBitmapCreated, 0x44, 32, 32);
  draw(into_bitmap(kDrawFillRect, 0x44));
  EXPECT_EQ(c->bound, 0);
  EXPECT_EQ(dos_bitmaps_overlay_data(e_, 8), nullptr);
  call(7, 2, 0x4242);
  EXPECT_EQ(dos_bitmaps_overlay_data(e_, 7), nullptr);
}

TEST_F(DosBitmapsTest, TextIsRecordedAtTheCallsLengthsAndCutAt512) {
  DosOvRecorder r;
  r.kind = 2;
  const uint16_t hwnd = window(0, 0, 40, 40);
  r.handle = hwnd;
  DosBmProvider& p = prov[0];
  // Binding to the window makes its entry, and this provider claims it, which accounts for the one
  // line in its log at the end.
  ASSERT_EQ(add("report", &p), 0);
  const DosProbeRule rule = dos_ov_rule(5, kDosRuleFollow, 1, &r);
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "report", &rule, 1), 0);
  std::string text(700, 'a');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  vm_write_bytes(kBmMemory + 0x1000, text.data(), static_cast<uint32_t>(text.size()));
  call(5, 1, 0x100);
  DrawRecord t = into_window(kDrawTextOut, 1, 2, 30, 12);
  t.string = kBmMemory + 0x1000;
  t.count = 5;
  t.text_colour = 0x00FF00;
  draw(t, hwnd);
  // A reference into the live overlay, so later drawings show through it. After the exit the test
  // turns to the copy in r.last.
  const DosOverlaySummary& s = cache()->overlays[0].summary;
  EXPECT_EQ(s.text_length, 5) << "no byte past the call's own text";
  EXPECT_EQ(std::string(s.text, 5), "abcde");
  t.count = 300;
  draw(t, hwnd);
  draw(t, hwnd);
  t.kind = kDrawText;
  t.count = 0;
  t.text_colour = 0x0000FF;
  draw(t, hwnd);
  // The texts are appended: 5 + 300 = 305 bytes, then 207 of the next 300 reach 512 and the rest
  // is cut. The last drawing finds the buffer full but still counts and sets the colour.
  EXPECT_EQ(s.text_length, 512);
  EXPECT_EQ(std::memcmp(s.text + 5, text.data(), 300), 0);
  EXPECT_EQ(std::memcmp(s.text + 305, text.data(), 207), 0);
  EXPECT_EQ(s.count, 4);
  call(5, 2, 0x100);
  EXPECT_EQ(r.last.text_flag, 1);
  EXPECT_EQ(r.last.text_colour, 0x0000FFu);
  EXPECT_EQ(r.last.text_length, 512);
  EXPECT_EQ(p.log.size(), 1u) << "its claim only: the claimed drawing reached no draw hook";
}

TEST_F(DosBitmapsTest, RulesBeforeTheirProviderMakeItsSlot) {
  DosBmProvider& p = prov[0];
  const DosProbeRule rule{5, 0, kDosRuleMark, 0, nullptr, nullptr, nullptr, nullptr};
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "aplay", &rule, 1), 0);
  // The last argument 0 looks the name up without making a slot, so a result of 0 or more shows
  // that setting the rules made it.
  const int32_t slot = dos_bitmaps_provider_slot(e_, "aplay", 0);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(cache()->providers[slot].desc.claim, nullptr);
  // Another provider registers in between and must not be given the slot kept for "aplay".
  EXPECT_EQ(add("city", &p), 0);
  EXPECT_EQ(add("aplay", &p), 0);
  EXPECT_EQ(dos_bitmaps_provider_slot(e_, "aplay", 0), slot);
  // Rules store the slot plus one, as entries do, where provider 0 means a plain entry.
  EXPECT_EQ(cache()->rules[0].provider, slot + 1);
  // Setting a provider's rules drops every active overlay.
  call(5, 1, 0x100);
  ASSERT_EQ(dos_bitmaps_overlay_count(e_, 0), 1);
  // An empty list for a different provider still drops the overlay of "aplay", with one note, but
  // leaves its rule in the table.
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "city", nullptr, 0), 0);
  EXPECT_EQ(dos_bitmaps_overlay_count(e_, 0), 0);
  EXPECT_EQ(note(kBmNoteDetached), 1u);
  EXPECT_EQ(cache()->rule_count, 1);
}

TEST_F(DosBitmapsTest, BindingOnTheFirstDrawingHoldsTheNewerOverlaysOfThatTarget) {
  DosOvRecorder outer, inner;
  inner.kind = 1;
  inner.handle = 0x44;
  bitmap_event(kCoreBitmapCreated, 0x44, 32, 32);
  const DosProbeRule rules[] = {dos_ov_rule(5, kDosRuleFollow, 1, &outer, false),
                                dos_ov_rule(6, kDosRuleFollow, 1, &inner)};
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "replay", rules, 2), 0);
  call(5, 1, 0x100);
  call(6, 1, 0x200);
  EXPECT_EQ(cache()->overlays[1].call.held_earlier, 0) << "the outer overlay holds nothing yet";
  // This drawing binds the outer overlay to 0x44, where the inner one is bound already. The older
  // call wins even though it binds later, so the inner overlay turns held in the middle of its
  // call.
  draw(into_bitmap(kDrawFillRect, 0x44));
  EXPECT_EQ(cache()->overlays[0].call.handle, 0x44);
  EXPECT_EQ(cache()->overlays[0].call.held_earlier, 0);
  EXPECT_EQ(cache()->overlays[1].call.held_earlier, 1);
  call(6, 2, 0x200);
  call(5, 2, 0x100);
  // The inner overlay had begun before it was held, so a rule's callbacks must cope with a begin
  // that no end follows.
  EXPECT_EQ(inner.log, std::vector<std::string>{"begin 512 v0 68"}) << "held: no end";
  EXPECT_EQ(outer.log, (std::vector<std::string>{"begin 256 v0 none", "end 256 v0 68 n1"}));
}

TEST_F(DosBitmapsTest, MovedEntriesTakeTheirOverlaysAlong) {
  DosOvRecorder moved, displaced;
  moved.kind = displaced.kind = 1;
  moved.handle = 0x44;
  displaced.handle = 0x45;
  for (uint16_t b : {0x44, 0x45}) bitmap_event(kCoreBitmapCreated, b, 32, 32);
  const DosProbeRule rules[] = {dos_ov_rule(5, kDosRuleFollow, 1, &moved),
                                dos_ov_rule(6, kDosRuleFollow, 1, &displaced)};
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "replay", rules, 2), 0);
  call(5, 1, 0x100);
  call(6, 1, 0x200);
  DosBitmapEntry* entry = find(1, 0x44);
  ASSERT_NE(entry, nullptr);
  // The entry of 0x44 moves to 0x45, where another entry stands. The mover's overlay gets the new
  // handle, while the overlay of the entry pushed out loses its target instead of passing to the
  // newcomer.
  dos_bitmaps_rekey(e_, 1, 0x44, 0x45);
  EXPECT_EQ(find(1, 0x45), entry);
  EXPECT_EQ(cache()->overlays[0].call.handle, 0x45);
  EXPECT_EQ(cache()->overlays[0].summary.handle, 0x45);
  EXPECT_EQ(cache()->overlays[1].call.target_lost, 1);
  EXPECT_EQ(note(kBmNoteDetached), 1u);
  EXPECT_EQ(dos_bitmaps_overlay_bits(e_, 1, 0x45), 1u);
  EXPECT_EQ(dos_bitmaps_overlay_bits(e_, 1, 0x44), 0u);
  draw(into_bitmap(kDrawFillRect, 0x45));
  EXPECT_EQ(cache()->overlays[1].summary.count, 0) << "a lost target records nothing more";
  call(6, 2, 0x200);
  call(5, 2, 0x100);
  // The end carries the new handle, 0x45 = 69, and counts the drawing made after the move.
  EXPECT_EQ(moved.log.back(), "end 256 v0 69 n1");
  EXPECT_EQ(displaced.log.size(), 1u) << "lost: no end";
}
