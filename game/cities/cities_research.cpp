// Code segment 1170: the advances a nation knows, the one routine through which it gains one, and
// research completion with its weighted draw, discovery screen and choice of the next research.
// Messages are built with the bounded append of segment 1038, so long names never run past
// g_messageText; a wonder whose city is gone (128) counts as owned by nobody rather than reading a
// record past the city table; a choice outside the research list takes its first entry.
#include "game/cities/cities_research.h"

#include "game/ai/ai_leaders.h"
#include "game/ai/ai_production.h"
#include "game/cities/cities_capture.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_pictures.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_screen_text.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_cursor_palette.h"
#include "game/map/map_drawing.h"
#include "game/map/map_menuz.h"
#include "game/map/map_strings.h"
#include "game/map/map_tiles.h"
#include "game/reports/reports_lexicon_entry.h"
#include "game/reports/reports_lexicon_pages.h"
#include "game/reports/reports_notes.h"
#include "game/reports/reports_text_boxes.h"
#include "game/scenes/scenes_newspaper.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_texts.h"
#include "game/units/units_utilities.h"
#include "game/world/world_new_game.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint16_t kEmbassy = 0x0040;  // the human's diplomacy word toward a nation
// These low three bits of an advance's word hold the number of the nation that found it first;
// zero there means that nobody has yet.
constexpr uint16_t kDiscovererBits = 0x0007;
constexpr uint16_t kAdvanceNames = 130, kImprovementNames = 131, kUnitNames = 132;
constexpr uint16_t kAnnounceX = 100, kAnnounceY = 80, kLossX = 80, kLossY = 100;
constexpr uint16_t kPictureOwnGift = 6, kPictureOtherNation = 0, kPictureImprovementLost = 3;
constexpr int16_t kAdvanceAdvisors = 20, kAdvanceAdvice = 5, kAdvanceBoastNeeds = 8;
constexpr int16_t kAdvanceEndsImprovement2a = 34, kAdvanceEndsImprovement2b = 37;
constexpr uint32_t kImprovement2Bit = 0x00000002u;
constexpr uint16_t kReplayAdvance = 5;
constexpr int16_t kWonderPasser = 5;       // passes on advances two other nations know
constexpr int16_t kResearchWonders = 21;
constexpr uint16_t kBoastMood = 2, kBoastTalkTicks = 12, kLeaderX = 20, kLeaderY = 139;
constexpr uint16_t kBoastNationSlot = 0, kBoastAdvanceSlot = 3;
// The boast's speech, which the 68000 looks fade by where it returns to.
constexpr uint32_t kBoastSpeechCall = 0x11702E29;
constexpr uint16_t kLexiconAdvances = 0;
// The enabling advance: word 2 of an improvement's record, the word at byte 20 of a unit type's.
constexpr uint32_t kImprovementAdvanceField = 4, kUnitTypeAdvanceField = 20;

// The field is a byte offset inside record i, not a word index. The result is signed so that it
// compares directly with the int16_t advance numbers.
int16_t rule_word(const GameGlobal& table, uint32_t i, uint32_t field) {
  return s16(vm_read16(gg_byte_addr(table, i * table.element_bytes + field)));
}

bool knows(uint32_t from, uint16_t nation, int16_t advance) {
  return rt_call_caller_pops(PlayerKnowsAdvance, from, nation, u16(advance)) != 0;
}

FarPtr name_of(uint32_t from, uint16_t list, int16_t index) {
  return rt_call_caller_pops(GetIndCString, from, list, u16(index));
}

FarPtr plural_name(uint16_t nation) { return gg_addr(gg::g_qorPluralNames, nation); }

// The owner of the city a wonder entry names, or -1 when it is not built or its city is gone.
int16_t wonder_owner(int16_t wonder) {
  // The entry is read as signed, so the first test rejects negative entries and the second rejects
  // 128 and up before city_record can index past the table. Callers therefore have to handle -1.
  const int16_t city = s16(gg_read16(gg::g_wonderCities, u16(wonder)));
  if (city < 0 || city >= static_cast<int16_t>(gg::g_cities.count)) return -1;
  return static_cast<int16_t>(city_record(static_cast<uint32_t>(city)).owner());
}

void show_text_dialog(uint32_t from, uint16_t x, uint16_t y) {
  rt_call_caller_pops(ShowTextDialog, from, gg_addr(gg::g_messageText), x, y);
}

// Notices that could interrupt a leader's audience test this word first and stay away unless it is
// -1. boast sets it to 0 before its own speech.
bool no_audience() { return s16(gg_read16(gg::g_audienceResponse)) == -1; }

// Who gained what, from whom, and what it enables for a nation not the human's.
void announce(uint32_t from, uint16_t nation, int16_t advance, int16_t source, uint16_t human) {
  // A source of 0 or the nation itself means that it found the advance alone. For nation 3,
  // sources 0 and 3 give the "learnt" wording, while 5 or kAdvanceFromWonder gives the "acquired"
  // wording with a giver.
  const bool given = source != 0 && source != s16(nation);
  set_message_text(plural_name(nation), kCityNameLimit);
  append_message_text(gg_addr(given ? gg::g_strAdvanceAcquired : gg::g_strAdvanceLearnt));
  append_message_text(name_of(from, kAdvanceNames, advance));
  if (given) {
    append_message_text(gg_addr(gg::g_strAdvanceFrom));
    // kAdvanceFromWonder is a marker and not a nation, so it must be caught before the source is
    // used as an index into the plural names.
    if (source == kAdvanceFromWonder) append_message_text(gg_addr(gg::g_strAdvanceFromWonder));
    else append_message_text(plural_name(u16(source)), kCityNameLimit);
  }
  append_message_text(gg_addr(gg::g_strAdvanceEnd));
  // The human's own gain needs no such list, because GiveAdvance opens the lexicon entry for it
  // afterwards.
  if (nation != human) {
    for (uint16_t i = 0; i < kGgBuildings; ++i) {
      if (rule_word(gg::g_improvementTypes, i, kImprovementAdvanceField) != advance) continue;
      append_message_text(gg_addr(gg::g_strAdvanceImprovementItem));
      append_message_text(name_of(from, kImprovementNames, s16(i)));
    }
    for (uint16_t i = 0; i < kGgUnitTypes; ++i) {
      if (rule_word(gg::g_unitTypes, i, kUnitTypeAdvanceField) != advance) continue;
      append_message_text(gg_addr(gg::g_strAdvanceUnitItem));
      append_message_text(name_of(from, kUnitNames, s16(i)));
    }
  }
  // The text is built in each case, but for the human's own nation it is shown here only when the
  // wonder gave the advance. Research has already had its newspaper or discovery screen by then.
  if ((nation != human || source == kAdvanceFromWonder) && no_audience()) {
    gg_set_word(gg::g_messageUnderscoreAsList, 1);
    gg_set_word(gg::g_messagePicture, nation == human ? kPictureOwnGift : kPictureOtherNation);
    show_text_dialog(from, kAnnounceX, kAnnounceY);
  }
}

// A computer leader the human has no embassy with may boast of being first.
void boast(uint32_t from, uint16_t nation, int16_t advance, uint16_t human) {
  // GiveAdvance calls boast before it records the first discoverer, so zero bits still mean that
  // this nation is the first. Recording earlier would end the boasts.
  if ((gg_read16(gg::g_advanceFirstDiscoverer, u16(advance)) & kDiscovererBits) != 0) return;
  // The nation's own bit is already set at this point, so a nation that has just gained advance 8
  // itself meets the first condition.
  if (!knows(from, nation, kAdvanceBoastNeeds) || knows(from, human, advance)) return;
  // Of the draws 0, 1 and 2 only 0 goes on. The draw comes after the fixed conditions, so moving
  // it would change how many random numbers the game uses up.
  if (s16(rt_call_caller_pops(RandomBelow, from, uint16_t{3})) != 0) return;
  // A reply of -1 means that no audience came about, so the function leaves without
  // EndLeaderAudience. Past this line each path must reach that call.
  if (s16(rt_call_caller_pops(RequestLeaderAudience, from, nation, u16(-1), uint16_t{0})) == -1) return;
  gg_set_word(gg::g_audienceResponse, 0);
  gg_set_word(gg::g_leaderAudienceOpen, 0);
  vm_write8(gg_addr(gg::g_messageText), 0);
  // set_text_slot cuts both names to fit their slots, and both slots are filled before the boast's
  // text is loaded and shown.
  set_text_slot(kBoastNationSlot, plural_name(nation));
  set_text_slot(kBoastAdvanceSlot, name_of(from, kAdvanceNames, advance));
  rt_call_caller_pops(LoadKingText, from, gg_addr(gg::g_strAdvanceBoastText));
  gg_set_word(gg::g_leaderMood, kBoastMood);
  gg_set_word(gg::g_leaderTalkTicks, kBoastTalkTicks);
  rt_call_caller_pops(ShowLeaderMessage, kBoastSpeechCall, gg_addr(gg::g_messageText), kLeaderX, kLeaderY);
  rt_call_caller_pops(EndLeaderAudience, from);
}

}  // namespace

bool player_knows_advance_unwatched() {
  // The leaf's two argument words, far return and BP, with room to spare.
  static const FunctionRecord* const kLeaf[] = {VM_FN(PlayerKnowsAdvance)};
  return fr_leaves_unwatched(kLeaf, 1, 1, 32);
}

uint32_t PlayerKnowsAdvance(uint32_t ret, uint16_t nation, uint16_t advance) {
  return fr_framed_leaf(VM_FN(PlayerKnowsAdvance), ret, [&](uint16_t) {
    return rt_set_ax(player_knows_advance(nation, advance) ? 1 : 0);
  });
}

// An advance already known is a no-op. Otherwise the order matters: the known bit is set first,
// since the later steps ask knows() again; then come the notices, then the first discoverer's
// record, and last the wonder that may pass the advance on by calling this function again.
uint32_t GiveAdvance(uint32_t ret, uint16_t nation, uint16_t advance, uint16_t source) {
  return fr_framed(VM_FN(GiveAdvance), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(GiveAdvance);
    const int16_t a = s16(advance), src = s16(source);
    if (knows(from, nation, a)) return;
    // The repeatable advance leaves neither a known bit nor a source here; it shows only in the
    // counts.
    if (a != kRepeatableAdvance) {
      // Each nation has a row of 16-bit words with one bit per advance. For nation 2 and advance
      // 37 this is word 2 of row 2 (37 / 16), and the next line sets bit 5 (37 % 16) while the OR
      // keeps the row's other advances.
      const uint32_t word = nation * kKnownAdvanceRowWords + static_cast<uint32_t>(a) / 16u;
      gg_write16(gg::g_qorKnownAdvances, word, gg_read16(gg::g_qorKnownAdvances, word) | 1u << (a % 16));
      // A separate table with one byte per nation and advance keeps the giver, so just the low 8
      // bits of the source are stored.
      gg_write8(gg::g_advanceSource, nation * static_cast<uint32_t>(kAdvanceCount) + static_cast<uint32_t>(a),
                source & 0xFFu);
    }
    // Turn 0 is the set-up of a game. Advances handed out then are known, but they are not
    // counted, announced, credited to a first discoverer or passed on by the wonder.
    if (gg_read16(gg::g_gameTurn) == 0) return;
    // This stands outside the branch above, so the repeatable advance raises the count too.
    // choose_next uses the count to thin its list.
    gg_write16(gg::g_qorTechCount, nation, gg_read16(gg::g_qorTechCount, nation) + 1u);

    const uint16_t human = gg_read16(gg::g_humanPlayer);
    // A game without a human (slot -1) has no one to tell or boast to.
    const bool no_human = human >= kGgNations;
    // no_human has to be tested first: slot -1 reads as 65535 unsigned, and as a row number it
    // would point far outside the diplomacy table. The row is the human's and the column the other
    // nation's.
    const bool embassy = !no_human && (gg_read16(gg::g_diplomacyStatus, human * kGgNations + nation) & kEmbassy) != 0;
    if (nation == human || embassy) announce(from, nation, a, src, human);
    else if (!no_human) boast(from, nation, a, human);

    if (nation == human) {
      if (a != kRepeatableAdvance) rt_call_caller_pops(ShowQorlexiconEntry, from, advance, kLexiconAdvances);
      if (a == kAdvanceAdvisors) rt_call_caller_pops(LoadAdvisors, from);
      if (a == kAdvanceAdvice && no_audience())
        rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_strAdviceAdvance5));
    }

    // Either of the two advances takes improvement 2 from the nation's cities. The mask clears bit
    // 1 and leaves the other improvements as they were.
    if (a == kAdvanceEndsImprovement2a || a == kAdvanceEndsImprovement2b) {
      for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
        const CityRecord city = city_record(c);
        // A free record is passed over before its owner is looked at, so leftover contents of an
        // unused slot are not changed.
        if (!city.is_free() && city.owner() == nation) city.set_improvements(city.improvements() & ~kImprovement2Bit);
      }
      if (nation == human && no_audience()) {
        set_message_text(gg_addr(gg::g_strImprovement2LostHead));
        append_message_text(name_of(from, kAdvanceNames, a));
        append_message_text(gg_addr(gg::g_strImprovement2LostTail));
        gg_set_word(gg::g_messagePicture, kPictureImprovementLost);
        show_text_dialog(from, kLossX, kLossY);
      }
    }

    // Read after boast has run, since boast depends on these bits still being zero for a first
    // discovery.
    const uint16_t first = gg_read16(gg::g_advanceFirstDiscoverer, advance);
    if ((first & kDiscovererBits) == 0) {
      // The three bits are known to be zero here, so the OR stores the nation's number in them and
      // keeps the higher bits of the word.
      gg_write16(gg::g_advanceFirstDiscoverer, advance, first | nation);
      rt_call_caller_pops(AddReplayEvent, from, kReplayAdvance, uint16_t{2}, nation, advance, uint16_t{0},
                          uint16_t{0});
      for (int16_t w = 1; w <= kResearchWonders; ++w) {
        if (s16(gg_read16(gg::g_wonderObsoleteAdvance, u16(w))) != a || wonder_owner(w) != s16(human)) continue;
        set_message_text(name_of(from, kAdvanceNames, a));
        append_message_text(gg_addr(gg::g_strWonderObsoleteMiddle));
        // Wonders count from 1, and adding kGgWonderBase turns the wonder's number into its place
        // in the improvement names.
        append_message_text(name_of(from, kImprovementNames, s16(kGgWonderBase + w)));
        append_message_text(gg_addr(gg::g_strWonderObsoleteTail));
        rt_call_caller_pops(ShowNewspaper, from, u16(-1));
      }
    }

    const int16_t owner = wonder_owner(kWonderPasser);
    // An advance that came from the wonder is not offered to it again, so the call at the end goes
    // at most one level deep.
    if (src == kAdvanceFromWonder || owner < 0) return;
    if (knows(from, u16(owner), a)) return;
    if (rt_call_caller_pops(QorHasActiveWonder, from, u16(owner), u16(kWonderPasser)) == 0) return;
    // Nation 0 is left out of the count. The nation that has just learnt an ordinary advance is
    // included, as its bit is already set, and the wonder's owner is known to lack it. So when a
    // second nation learns it, knowers is 2 and the owner receives it at once.
    int16_t knowers = 0;
    for (uint16_t n = 1; n < kGgNations; ++n)
      if (knows(from, n, a)) ++knowers;
    if (knowers >= 2) rt_call_caller_pops(GiveAdvance, from, u16(owner), advance, u16(kAdvanceFromWonder));
  });
}

namespace {

// The calls the presentations watch: the discovery dialog, its frame picture's and the advance's
// palettes, the advisor's recommendation and the choice of the next research.
constexpr uint32_t kDiscoveryDialogCall = 0x11702472, kFramePaletteCall = 0x117024A7,
                   kAdvancePaletteCall = 0x117025C0, kRecommendationCall = 0x11702874, kChoiceCall = 0x117029F1;
constexpr uint32_t kDiscoveryWaitCall = 0x11702664;  // the wait over the advance's picture

constexpr int16_t kAdvanceScholars = 20, kAdvanceDiscoveryStyle = 54;
constexpr uint16_t kOptionAdvice = 0x0001, kOptionPictures = 0x0008;
constexpr uint16_t kDiscoveryTemplate = 146, kDiscoveryFlags = 65, kFramePicture = 142, kAdvancePictures = 1100;
// The two palette ranges adjoin without overlap: the frame uses 72 to 135 and the advance's
// picture 136 to 231, so both can be on screen together.
constexpr uint16_t kFrameColours = 72, kFrameColourCount = 64, kAdvanceColours = 136, kAdvanceColourCount = 96;
constexpr uint16_t kTextItem = 101, kPictureItem = 102, kZoomSteps = 8;
constexpr uint16_t kPlainFont = 1, kStyledFont = 7, kAdviceFont = 2;
constexpr uint16_t kStopSound = 1;
constexpr uint16_t kAdvisorPicture = 6, kAdviceX = 8, kAdviceBottom = 168, kAdviceLine = 8;
constexpr uint16_t kChoiceX = 80, kChoiceY = 64, kNothingX = 100, kNothingY = 80;
constexpr uint16_t kListLimit = 40;
constexpr uint32_t kBiasField = 4, kSoundField = 6;  // words 2 and 3 of a people's attributes

// The frame's locals (bytes below BP).
constexpr uint16_t kDialogVar = 4, kFramePort = kDialogVar + 62, kAdvancePort = kFramePort + 62;
constexpr uint16_t kTextRect = kAdvancePort + 8, kPictureRect = kTextRect + 8, kTileRect = kPictureRect + 8;
constexpr uint16_t kItemType = kTileRect + 2, kItemHandle = kItemType + 2, kGrowth = kItemHandle + 2;
constexpr uint16_t kList = kGrowth + 2 * kListLimit;
// Each offset adds its own item's size to the one before. The ports lie at 66 and 128 below BP,
// the rectangles at 136, 144 and 152, the three words at 154, 156 and 158, and the 40-entry list
// at 238. A kListLimit of 42 would need 242 and fail this check.
static_assert(kList <= 240, "the frame row's local bytes");

// The offset names an item's lowest address, and the item extends upward from there towards BP.
FarPtr local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
int16_t list_entry(uint16_t bp, uint32_t i) { return s16(vm_read16(vm_far_add(local(bp, kList), 2 * i))); }
void set_list_entry(uint16_t bp, uint32_t i, int16_t a) { vm_write16(vm_far_add(local(bp, kList), 2 * i), u16(a)); }

// Each advance has two prerequisite bytes, 20 and 21 for advance 10. They are sign-extended, so a
// byte of 0xFF reaches knows() as -1 and not as 255.
bool may_research(uint32_t from, uint16_t nation, int16_t a) {
  const auto pre = [](int16_t a, uint32_t k) {
    return static_cast<int16_t>(static_cast<int8_t>(gg_read8(gg::g_advancePrerequisites, 2u * u16(a) + k)));
  };
  return !knows(from, nation, a) && knows(from, nation, pre(a, 0)) && knows(from, nation, pre(a, 1));
}


// The discovery screen: the frame picture with the message in item 101, the advance's picture
// zoomed into item 102, until a key or a click.
void discovery_screen(uint32_t from, uint16_t bp, int16_t target, uint16_t k) {
  const FarPtr dialog_var = local(bp, kDialogVar);
  // k selects template 146 or 147 and later frame picture 142 or 143. A nonzero low byte means
  // that the dialog did not open: nothing has been acquired yet, so it simply returns, and
  // discover still grants the advance.
  if ((rt_call_caller_pops(GR_DialogOpen, kDiscoveryDialogCall, u16(kDiscoveryTemplate + k), kDiscoveryFlags,
                           dialog_var) &
       0xFFu) != 0)
    return;
  const FarPtr dialog = vm_read32(dialog_var);
  const FarPtr frame = local(bp, kFramePort), picture = local(bp, kAdvancePort);
  const FarPtr text_rect = local(bp, kTextRect), picture_rect = local(bp, kPictureRect), tile_rect = local(bp, kTileRect);
  const FarPtr item_type = local(bp, kItemType), item_handle = local(bp, kItemHandle);

  rt_call_caller_pops(LoadPictureToPortBitmap, from, u16(kFramePicture + k), kFrameColours, frame);
  rt_call_caller_pops(AnimatePaletteFromGrPort, kFramePaletteCall, dialog, frame, kFrameColours, kFrameColourCount);
  SetRect(tile_rect, 0, 0, s16(vm_read16(vm_far_add(frame, gr_port::kWidth))),
          s16(vm_read16(vm_far_add(frame, gr_port::kHeight))));
  // The frame goes into the window before the text is drawn, as copying it later would cover the
  // message.
  rt_call_caller_pops(CopyPortToWindow, from, frame, dialog, tile_rect, tile_rect);
  rt_call_caller_pops(SetQorFont, from, k == 1 ? kPlainFont : kStyledFont);

  rt_call_caller_pops(GetDItem, from, dialog, kTextItem, item_type, item_handle, text_rect, uint16_t{0});
  rt_call_caller_pops(SetForeColor, from, uint16_t{gg_read8(gg::g_monoDrawColor)});
  const uint16_t box = static_cast<uint16_t>(
      rt_call_caller_pops(TextBoxSetup, from, gg_addr(gg::g_messageText), text_rect, local(bp, kGrowth)));
  // In monochrome mode the box is cleared between its set-up and its drawing; clearing after the
  // drawing would wipe the message.
  if (gg_read16(gg::g_monochromeMode) != 0)
    rt_call_caller_pops(EraseRect, from, vm_read16(text_rect), vm_read16(vm_far_add(text_rect, 2)),
                        vm_read16(vm_far_add(text_rect, 4)), vm_read16(vm_far_add(text_rect, 6)));
  rt_call_caller_pops(TextBoxDrawAndClose, from, box, uint16_t{1});

  rt_call_caller_pops(GetDItem, from, dialog, kPictureItem, item_type, item_handle, picture_rect, uint16_t{0});
  rt_call_caller_pops(GR_PicRead, from, u16(kAdvancePictures + target), kAdvanceColours, picture);
  rt_call_caller_pops(AnimatePaletteFromGrPort, kAdvancePaletteCall, dialog, picture, kAdvanceColours,
                      kAdvanceColourCount);
  // The advance's 96 colours are copied into the frame's colour table, so that the frame port
  // handed to the zoom below holds both ranges.
  rt_call_caller_pops(CopyPaletteEntries, from, static_cast<uint16_t>(rt_call_caller_pops(GetPortColorTable, from, picture)),
                      kAdvanceColours, static_cast<uint16_t>(rt_call_caller_pops(GetPortColorTable, from, frame)),
                      kAdvanceColours, kAdvanceColourCount);
  // tile_rect still holds the frame's size and is set again to the picture's. It must start at 0,
  // 0 for TileExtract, and is centred in the item's rectangle only after that, as the zoom's
  // destination.
  SetRect(tile_rect, 0, 0, s16(vm_read16(vm_far_add(picture, gr_port::kWidth))),
          s16(vm_read16(vm_far_add(picture, gr_port::kHeight))));
  const uint16_t tile = static_cast<uint16_t>(rt_call_caller_pops(TileExtract, from, picture, tile_rect));
  rt_call_caller_pops(CenterRectInRect, from, picture_rect, tile_rect);
  rt_call_caller_pops(AnimateTileZoomInRect, from, tile, dialog, frame, tile_rect, kZoomSteps);
  rt_call_caller_pops(WaitForKeyOrClick, kDiscoveryWaitCall);
  // Release runs in reverse order of opening: tile, advance picture, frame, dialog. The text box
  // was already closed when it was drawn.
  rt_call_caller_pops(TileDispose, from, tile);
  rt_call_caller_pops(GR_PortClose, from, picture);
  rt_call_caller_pops(GR_PortClose, from, frame);
  rt_call_caller_pops(GR_DialogClose, from, dialog);
}

// The human's discovery of the research target: the message, the sound, the newspaper or the
// discovery screen, then the advance itself.
void discover(uint32_t from, uint16_t bp, uint16_t nation, int16_t target, uint16_t source, uint16_t human) {
  // The style is settled before GiveAdvance runs, so the discovery of advance 54 itself still
  // appears in the old style. The wording chosen by advance 20 below follows the same rule.
  const uint16_t k = knows(from, human, kAdvanceDiscoveryStyle) ? 1 : 0;
  set_message_text(gg_addr(gg::g_qorAdjectives, nation), kCityNameLimit);
  append_message_text(gg_addr(knows(from, human, kAdvanceScholars) ? gg::g_strDiscoveryKnows20 : gg::g_strDiscoveryLacks20));
  append_message_text(gg_addr(gg::g_strDiscoveryMiddle));
  append_message_text(name_of(from, kAdvanceNames, target));
  if (target == kRepeatableAdvance) {
    append_message_text(gg_addr(gg::g_strDiscoveryCountLead));
    // The count is raised before it is shown, so the first repeatable discovery reads 1.
    const uint16_t count = u16(gg_read16(gg::g_futureTechCount) + 1);
    gg_set_word(gg::g_futureTechCount, count);
    append_message_number(from, count);
  }
  append_message_text(gg_addr(gg::g_strDiscoveryEnd));
  const uint16_t people = gg_read16(gg::g_playerQorId, nation);
  rt_call_caller_pops(PlaySoundEffect, from, vm_read16(vm_far_add(gg_addr(gg::g_qorAttributes, people), kSoundField)),
                      uint16_t{1});
  // The repeatable advance goes to the newspaper whatever the picture option says; the other
  // advances go there when that option is off.
  if (target == kRepeatableAdvance || (gg_read16(gg::g_gameOptions) & kOptionPictures) == 0)
    rt_call_caller_pops(ShowNewspaper, from, u16(-1));
  else
    discovery_screen(from, bp, target, k);
  // The grant waits until the message has been shown, because announce builds its own text in the
  // same g_messageText. It also has to come before choose_next, whose list depends on the advances
  // now known.
  rt_call_caller_pops(GiveAdvance, from, nation, u16(target), source);
  rt_call_caller_pops(PlaySoundEffect, from, kStopSound, uint16_t{1});
  gg_set_word(gg::g_researchTarget, u16(kNoAdvance));
}

// The advisor's recommendation of the drawn advance with what it enables, placed higher the more
// it lists.
void recommend(uint32_t from, int16_t drawn) {
  gg_set_word(gg::g_messagePicture, kAdvisorPicture);
  set_message_text(gg_addr(gg::g_strRecommendHead));
  append_message_text(name_of(from, kAdvanceNames, drawn));
  const FarPtr kept_end = append_message_text(gg_addr(gg::g_strRecommendEnables));
  uint16_t n = 0;
  for (uint16_t i = 0; i < kGgUnitTypes; ++i) {
    if (rule_word(gg::g_unitTypes, i, kUnitTypeAdvanceField) != drawn) continue;
    append_message_text(gg_addr(gg::g_strRecommendUnitItem));
    append_message_text(name_of(from, kUnitNames, s16(i)));
    ++n;
  }
  for (uint16_t i = 0; i < kGgBuildings; ++i) {
    if (rule_word(gg::g_improvementTypes, i, kImprovementAdvanceField) != drawn) continue;
    append_message_text(gg_addr(gg::g_strRecommendImprovementItem));
    append_message_text(name_of(from, kImprovementNames, s16(i)));
    ++n;
  }
  if (n == 0) {
    vm_write8(kept_end, 0);
    append_message_text(gg_addr(gg::g_strRecommendNothing));
  }
  gr_set_screen_font(kAdviceFont);
  gg_set_word(gg::g_adviceBoxFlag, 1);
  // Each listed item raises the box by 8: with no items it sits at 168, with five at 128.
  rt_call_caller_pops(ShowTextDialog, kRecommendationCall, gg_addr(gg::g_messageText), kAdviceX,
                      u16(kAdviceBottom - kAdviceLine * n));
  gr_set_screen_font(kPlainFont);
}

// The human's choice of the next research; after a help request the same list comes back.
int16_t choose_next(uint32_t from, uint16_t bp, uint16_t nation, int16_t drawn, uint16_t human) {
  // On a pass after help, the list kept in the frame's locals decides what is offered, so those
  // entries must survive from one pass to the next.
  bool again = false;
  uint16_t count = 0;
  for (;;) {
    if (s16(gg_read16(gg::g_qorTechCount, nation)) <= 1)
      rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_strAdviceFirstAdvance));
    // The recommendation needs the advice option, difficulty 0 and an advance that was actually
    // drawn.
    if ((gg_read16(gg::g_gameOptions) & kOptionAdvice) != 0 && drawn != kNoAdvance &&
        gg_read16(gg::g_difficultyLevel) == 0)
      recommend(from, drawn);

    gg_set_word(gg::g_messagePicture, kAdvisorPicture);
    set_message_text(gg_addr(gg::g_strResearchHead));
    append_message_text(gg_addr(knows(from, human, kAdvanceScholars) ? gg::g_strResearchKnows20 : gg::g_strResearchLacks20));
    append_message_text(gg_addr(gg::g_strResearchTail));
    const uint16_t shown_before = count;
    count = 0;
    const int16_t techs = s16(gg_read16(gg::g_qorTechCount, nation));
    // Above difficulty 0 the list is thinned. With 4 advances known, advances 1, 4, 7 and 10 are
    // dropped because their distance from 4 divides by 3. The first two eligible advances are
    // exempt, so thinning cannot empty the list.
    const bool skips = gg_read16(gg::g_difficultyLevel) != 0;
    // The cap of 40 equals the room reserved for the list in the frame, so set_list_entry cannot
    // write past it.
    for (int16_t a = 0; a < kAdvanceCount && count < kListLimit; ++a) {
      if (!may_research(from, nation, a)) continue;
      if (again) {
        // Entries were stored in ascending order, so one pass finds them all again by comparing
        // with the next expected entry. Storing it again writes the same value to the same place.
        if (count >= shown_before || a != list_entry(bp, count)) continue;
      } else if (count >= 2 && skips && s16(a - techs) % 3 == 0) {
        continue;
      }
      append_message_text(gg_addr(gg::g_strResearchItem));
      append_message_text(name_of(from, kAdvanceNames, a));
      // The text item and the list entry are added together, so the dialog's zero-based choice is
      // also the index into the list.
      set_list_entry(bp, count++, a);
    }

    if (count == 0) {
      gg_set_word(gg::g_dialogMenuMode, 0);
      append_message_text(gg_addr(gg::g_strResearchNothingLeft));
      // The number shown is the one the next repeatable discovery will get: with a count of 2 it
      // reads 3. The count itself is not changed until discover runs.
      append_message_number(from, u16(gg_read16(gg::g_futureTechCount) + 1));
      show_text_dialog(from, kNothingX, kNothingY);
      gg_set_word(gg::g_researchTarget, u16(kRepeatableAdvance));
      return kRepeatableAdvance;
    }
    gg_set_word(gg::g_dialogMenuMode, 1);
    int16_t choice = s16(rt_call_caller_pops(ShowTextDialog, kChoiceCall, gg_addr(gg::g_messageText), kChoiceX, kChoiceY));
    // An answer outside the list, such as a negative one, becomes the first entry. That entry
    // exists, because an empty list has already returned above.
    if (choice < 0 || choice >= static_cast<int16_t>(count)) choice = 0;
    const int16_t chosen = list_entry(bp, static_cast<uint32_t>(choice));
    // A help request opens the lexicon page of the highlighted entry and asks again; the research
    // target is not set on this path.
    if (gg_read16(gg::g_dialogHelpRequested) != 0) {
      rt_call_caller_pops(ShowQorlexiconEntry, from, u16(chosen), uint16_t{0});
      again = true;
      continue;
    }
    gg_set_word(gg::g_researchTarget, u16(chosen));
    return chosen;
  }
}

}  // namespace

// The low byte is a signed base and the high byte a signed multiplier of the people's bias.
// Weights of 0xFE05 mean base 5 and multiplier -2, so a bias of 1 gives 3 and a bias of -1 gives
// 7.
uint32_t GetAIAdvanceWeight(uint32_t ret, uint16_t nation, uint16_t advance) {
  return fr_framed(VM_FN(GetAIAdvanceWeight), ret, [&](uint16_t) {
    const uint16_t people = gg_read16(gg::g_playerQorId, nation);
    const uint16_t weights = gg_read16(gg::g_advanceAIWeights, advance);
    const int16_t base = static_cast<int8_t>(weights & 0xFFu), multiplier = static_cast<int8_t>(weights >> 8);
    const int16_t bias = s16(vm_read16(vm_far_add(gg_addr_wrapped(gg::g_qorAttributes, s16(people)), kBiasField)));
    return rt_set_ax(u16(s16(u16(multiplier * bias)) + base));
  });
}

// Draws one advance from those the nation may research, then splits. The human's nation gets its
// chosen target and picks the next, with the draw serving as the advisor's suggestion; other
// nations, and every nation during set-up, receive the drawn advance itself.
uint32_t CompleteResearch(uint32_t ret, uint16_t nation, uint16_t source) {
  return fr_framed(VM_FN(CompleteResearch), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(CompleteResearch);
    if (nation == 0) return rt_set_ax(u16(kNoAdvance));
    const uint16_t human = gg_read16(gg::g_humanPlayer);
    const int16_t target = s16(gg_read16(gg::g_researchTarget));
    // Starting best at -1 lets a draw of 0 win, so a lone candidate is not lost.
    int16_t drawn = kNoAdvance, best = -1;
    for (int16_t a = 0; a < kAdvanceCount; ++a) {
      if (!may_research(from, nation, a)) continue;
      const uint16_t weight = static_cast<uint16_t>(rt_call_caller_pops(GetAIAdvanceWeight, from, nation, u16(a)));
      // Each candidate draws below four times its weight and the highest draw wins. Weights 3 and
      // 5 draw from 0-11 and 0-19, so the heavier one is likelier but not certain. On a tie the
      // earlier advance stays.
      const int16_t r = s16(rt_call_caller_pops(RandomBelow, from, u16(4 * weight)));
      // The human's current target is about to be discovered, so it is not suggested as the next
      // research. It still takes its random draw.
      if (r > best && !(nation == human && a == target)) {
        best = r;
        drawn = a;
      }
    }

    const bool set_up = gg_read16(gg::g_gameTurn) == 0;
    if (nation == human && !set_up) {
      // Without a target there is nothing to discover, and the human goes straight to the choice.
      // drawn was picked before this grant, so it cannot be an advance that the grant has just
      // opened up.
      if (target != kNoAdvance) discover(from, bp, nation, target, source, human);
      return rt_set_ax(u16(choose_next(from, bp, nation, drawn, human)));
    }

    // On difficulty 0, outside set-up, a draw that the human does not know yet is withheld when
    // RandomBelow(2) gives 1, and the nation gains nothing this time.
    if (!set_up && gg_read16(gg::g_difficultyLevel) == 0 && !knows(from, human, drawn) &&
        rt_call_caller_pops(RandomBelow, from, uint16_t{2}) != 0)
      return rt_set_ax(u16(kNoAdvance));
    if (drawn != kNoAdvance) {
      rt_call_caller_pops(GiveAdvance, from, nation, u16(drawn), source);
      // This follows the grant, so the nation already knows the advance when its production is
      // reconsidered.
      rt_call_caller_pops(AIReconsiderCityProduction, from, nation, u16(-1));
    }
    return rt_set_ax(u16(drawn));
  });
}

// A substitution slot takes a text's first 31 characters, so it never runs into the next slot.
void set_text_slot(uint16_t slot, FarPtr text) {
  const FarPtr to = gg_addr(gg::g_textSubstParams, slot);
  uint16_t n = 0;
  while (n + 1u < gg::g_textSubstParams.element_bytes && vm_read8(vm_far_add(text, n)) != 0) ++n;
  // The copy leaves out the terminator, which the next line adds. A text of 40 characters fills
  // bytes 0 to 30 with the zero at byte 31; an empty text copies nothing and leaves just the zero.
  vm_copy_far(to, text, n);
  vm_write8(vm_far_add(to, n), 0);
}
