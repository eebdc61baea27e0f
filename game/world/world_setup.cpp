// Code segment 10E8, the new-game set-up: the pages of dialog 144 (difficulty, number of nations, the
// player's nation and its names), the game's starting state, and the closing message in dialog 151.
#include "game/world/world_setup.h"

#include "game/cities/cities_capture.h"
#include "game/cities/cities_research.h"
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
#include "game/map/map_text_input.h"
#include "game/reports/reports_text_boxes.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/units/units_texts.h"
#include "game/units/units_utilities.h"
#include "game/world/world_nations.h"
#include "game/world/world_new_game.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

// Runs the new-game dialog as a loop over page numbers: prepare_page fills the buffers, ask waits
// for the answer, and the switch in RunNewGameSetup stores that answer and draws for the page that
// comes next. Pages 0 to 2 are menus, pages 3 and 4 are text fields. Half-made choices live in the
// function's stack frame, reached through Setup, while settings go to globals that later pages
// read back. After the last page finish writes the starting state and leaves the message in
// g_messageText, so it has to run before closing_screen, which shows it and closes the ports.
constexpr uint32_t kSetupOpenReturn = 0x10E80067, kClosingOpenReturn = 0x10E810BE, kPaletteReturn = 0x10E80159,
                   kMenuReturn = 0x10E80528, kTextInputReturn = 0x10E8056F, kClosingWaitReturn = 0x10E81256;
constexpr uint16_t kSetupTemplate = 144, kClosingTemplate = 151, kPicture = 141;
constexpr uint16_t kCentred = 1, kCentredShown = 65;
constexpr uint16_t kPictureFirstIndex = 16, kPaletteFirst = 16, kPaletteCount = 224;
constexpr uint16_t kLeaderList = 140, kAdjectiveList = 148, kPluralList = 149, kPromptList = 151, kAdvanceList = 130;
constexpr uint16_t kPromptItem = 103;
constexpr uint16_t kMenuFont = 6, kClosingFont = 8;
constexpr uint16_t kDialogFontEntry = 16;
constexpr int16_t kPortraitWidth = 87, kPortraitHeight = 92;
constexpr uint16_t kBlackBrush = 4;
constexpr uint16_t kPages = 5, kNationPage = 2, kNationNamePage = 3;
constexpr uint32_t kNameBytes = 32, kSetupSlots = 8, kCitySlots = 128, kAdvances = 72, kPalaceSections = 12;
constexpr uint32_t kPortDc = 2, kPortRect = 10;
constexpr uint32_t kSoundWord = 8;  // in a nation's attribute record
// PlaySoundEffect takes numbers 0 and 1 as a request to stop, so this one silences whatever is
// playing.
constexpr uint16_t kSetupStopSound = 1;

// RunNewGameSetup's frame, offsets below BP.
constexpr uint16_t kDialog = 4, kPicturePort = kDialog + gr_port::kBytes, kSetupPort = kPicturePort + gr_port::kBytes,
                   kPlural = kSetupPort + kNameBytes, kLeader = kPlural + kNameBytes, kPrompt = kLeader + 64,
                   kEdit = kPrompt + 64, kScratch = kEdit + 2, kPreviousChoice = kScratch + 2, kPage = kPreviousChoice + 2,
                   kRect = kPage + 8, kRect2 = kRect + 8, kMetrics = kRect2 + 32, kSavedPort = kMetrics + 4,
                   kSetupItemType = kSavedPort + 2, kSetupItemHandle = kSetupItemType + 2, kChoice = kSetupItemHandle + 2, kClient = kChoice + 8;
// Each offset is the one before it plus the size of its own slot, so a changed buffer size moves
// every slot after it and is caught here.
static_assert(kClient == 392, "RunNewGameSetup's row keeps 392 bytes of locals");

// The offset leads to a slot's lowest byte and the slot grows upwards from there. kRect, for
// instance, covers the 8 bytes from BP - kRect up to BP - kPage, and writing past its end would
// run into kPage.
FarPtr setup_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }

// Holds no game data, just the call-site value handed to callees and the BP of RunNewGameSetup's
// frame. It is valid only while that frame exists.
struct Setup {
  uint32_t from;
  uint16_t bp;

  // Read from the frame at each call, because closing_screen opens a second dialog into the same
  // slot.
  FarPtr dialog() const { return vm_read32(setup_local(bp, kDialog)); }
  FarPtr picture() const { return setup_local(bp, kPicturePort); }
  FarPtr setup() const { return setup_local(bp, kSetupPort); }
  static uint16_t dc_of_port(FarPtr gr) { return static_cast<uint16_t>(vm_read16(vm_far_add(gr, gr_port::kDc))); }
  uint16_t dialog_dc() const { return static_cast<uint16_t>(vm_read16(vm_far_add(dialog(), kPortDc))); }
  uint16_t human() const { return gg_word(gg::g_humanPlayer); }

  // Copies the picture's rectangle into the setup port with its top left at (x, y).
  void picture_to_setup(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t x, int16_t y) const {
    // kRect and kRect2 are scratch shared by several methods here, so a rectangle kept in them
    // does not survive this call.
    const FarPtr source = setup_local(bp, kRect), destination = setup_local(bp, kRect2);
    SetRect(source, left, top, right, bottom);
    // The size is carried over unchanged: source (32, 5)-(119, 97) drawn at (32, 160) ends at
    // (119, 252).
    SetRect(destination, x, y, s16(x + right - left), s16(y + bottom - top));
    rt_call_caller_pops(BlitDCRect, from, dc_of_port(picture()), dc_of_port(setup()), source, destination);
  }
  // The portrait of the difficulty level in the picture: x 32 for even levels, 127 for odd ones.
  static int16_t portrait_x(uint16_t level) { return level % 2 == 0 ? 32 : 127; }
  // Level 0 starts at y 5, level 1 at 59, level 2 at 113. Rows are 54 apart but a portrait is 92
  // high, so neighbouring levels share rows and need the two columns; within one column the step
  // is 108 and nothing overlaps.
  static int16_t portrait_y(uint16_t level) { return s16(s16(level) * 54 + 5); }
  void portrait_to_setup(int16_t x, int16_t y) const {
    const uint16_t level = gg_word(gg::g_difficultyLevel);
    picture_to_setup(portrait_x(level), portrait_y(level), s16(portrait_x(level) + kPortraitWidth),
                     s16(portrait_y(level) + kPortraitHeight), x, y);
  }
  // Fills the area twice, in the port g_graf points to and in the setup port, so that both show
  // the same thing. The right and bottom edges are not filled, as FillRect leaves them out. The
  // caller has to make the dialog the current port first.
  void black_out(int16_t left, int16_t top, int16_t right, int16_t bottom) const {
    const FarPtr r = setup_local(bp, kRect);
    SetRect(r, left, top, right, bottom);
    rt_call_caller_pops(SetForeColor, from, uint16_t{gg_read8(gg::g_monoDrawColor)});
    const uint16_t black = GetStockObject(kBlackBrush);
    const FarPtr current = gg_read32(gg::g_graf);
    FillRect(static_cast<uint16_t>(vm_read16(vm_far_add(current, kPortDc))), r, black);
    FillRect(dc_of_port(setup()), r, black);
  }
  // Draws into the current port and then again into the setup port. SetPort switches between them,
  // and the saved port is put back so that later drawing does not land in the setup port.
  void draw_plural_name() const {
    const FarPtr name = setup_local(bp, kPlural);
    const uint16_t colour = gg_word(gg::g_monochromeMode) != 0 ? 0 : 15;
    rt_call_caller_pops(DrawCenteredScreenText, from, name, uint16_t{46}, uint16_t{92}, colour);
    const FarPtr saved = setup_local(bp, kSavedPort);
    rt_call_caller_pops(GetPort, from, saved);
    rt_call_caller_pops(SetPort, from, vm_far_add(setup(), gr_port::kRecord));
    rt_call_caller_pops(DrawCenteredScreenText, from, name, uint16_t{46}, uint16_t{92}, colour);
    rt_call_caller_pops(SetPort, from, vm_read32(saved));
  }
  // strcat looks for the NUL already in g_messageText, so each message must begin with a strcpy or
  // an emptied buffer.
  void append(FarPtr text) const { rt_call_caller_pops(rt16::strcat, from, gg_addr(gg::g_messageText), text); }
  void append(const GameGlobal& text) const { append(gg_addr(text)); }
  FarPtr list_entry(uint16_t list, uint16_t n) const { return rt_call_caller_pops(GetIndCString, from, list, n); }
};

// A name field keeps 31 characters and its NUL: a longer text is cut.
void copy_name(FarPtr destination, FarPtr source) {
  uint32_t i = 0;
  for (; i + 1 < kNameBytes; ++i) {
    const uint8_t c = static_cast<uint8_t>(vm_read8(vm_far_add(source, i)));
    if (c == 0) break;
    vm_write8(vm_far_add(destination, i), c);
  }
  // i is at most 31 here, the last byte of the field. Bytes behind the NUL keep their old
  // contents.
  vm_write8(vm_far_add(destination, i), 0);
}

// Menu pages get their title and items in g_messageText and the item to preselect in
// g_menuInitialSelection. Text pages get a prompt and a prefilled edit buffer in the frame
// instead.
void prepare_page(const Setup& s, uint16_t page) {
  const uint32_t from = s.from;
  const FarPtr message = gg_addr(gg::g_messageText);
  switch (page) {
    case 0:
      rt_call_caller_pops(rt16::strcpy, from, message, gg_addr(gg::g_strSetupDifficultyMenu));
      gg_set_word(gg::g_menuInitialSelection, gg_word(gg::g_difficultyLevel));
      gg_set_word(gg::g_dialogMenuMode, 0xFFFF);
      break;
    case 1:
      rt_call_caller_pops(rt16::strcpy, from, message, gg_addr(gg::g_strSetupNationsTitle));
      // Item 0 offers 7 nations and item 4 offers 3, so the item number is 7 minus the nations, or
      // 6 minus the opponents. The loop ends at 2, before the unsigned counter could wrap.
      for (uint16_t k = 7; k >= 3; --k) {
        s.append(gg::g_strSetupNationsBefore);
        rt_call_caller_pops(rt16::itoa, from, k, gg_addr(gg::g_numberTextBuffer), uint16_t{10});
        s.append(gg::g_numberTextBuffer);
        s.append(gg::g_strSetupNationsAfter);
      }
      // Turns the stored count back into its item: 6 opponents preselect item 0, 2 opponents item
      // 4.
      gg_set_word(gg::g_menuInitialSelection, u16(6 - s16(gg_word(gg::g_numAiOpponents))));
      gg_set_word(gg::g_dialogMenuMode, 1);
      break;
    case 2: {
      rt_call_caller_pops(rt16::strcpy, from, message, gg_addr(gg::g_strSetupNationTitle));
      s.append(gg::g_strSetupRandomNation);
      // The opponents plus the player. With 3 opponents, items 1 to 4 show list entries 1 to 4 and
      // items 5 to 8 show entries 9 to 12, after the random item 0. choose_nation undoes this
      // numbering, so the two must change together.
      const auto nations = s16(s16(gg_word(gg::g_numAiOpponents)) + 1);
      for (int16_t i = 1; i <= nations; ++i) {
        s.append(gg::g_strSetupFirstGroup);
        s.append(s.list_entry(kAdjectiveList, u16(i)));
      }
      for (int16_t i = 1; i <= nations; ++i) {
        s.append(gg::g_strSetupSecondGroup);
        s.append(s.list_entry(kAdjectiveList, u16(i + 8)));
      }
      // Starts at 0, the random nation; after a step back it is the item picked last time.
      gg_set_word(gg::g_menuInitialSelection, vm_read16(setup_local(s.bp, kPreviousChoice)));
      gg_set_word(gg::g_menuMinTitleWidth, 20);
      gg_set_word(gg::g_dialogMenuMode, 1);
      gg_set_word(gg::g_menuColumns, 2);
      break;
    }
    default: {
      const FarPtr prompt = setup_local(s.bp, kPrompt);
      // Page 3 asks for the plural name with string 3, page 4 for the leader's name with string 2.
      // PtoCstr then converts the prompt in place.
      rt_call_caller_pops(GetIndString, from, prompt, kPromptList, uint16_t{page == 3 ? uint16_t{3} : uint16_t{2}});
      rt_call_caller_pops(PtoCstr, from, prompt);
      const GameGlobal& names = page == 3 ? gg::g_qorPluralNames : gg::g_leaderNames;
      // The field starts with the name held for the player's slot, so g_humanPlayer must be
      // settled before page 3 or 4. choose_nation sees to that.
      rt_call_caller_pops(rt16::strcpy, from, setup_local(s.bp, kEdit), gg_addr(names, s.human()));
      break;
    }
  }
}

// Returns the menu item or the text dialog's result. Going back is reported separately through
// g_dialogHelpRequested, which the text branch sets itself; for a menu the flag stays as MenuZ
// leaves it.
uint16_t ask(const Setup& s, uint16_t page) {
  const uint32_t from = s.from;
  rt_call_caller_pops(SetQorFont, from, kMenuFont);
  if (page <= kNationPage)
    return static_cast<uint16_t>(rt_call_caller_pops(MenuZ, kMenuReturn, s.dialog(), gg_addr(gg::g_messageText),
                                                     uint16_t{0}, uint16_t{0}, uint16_t{gg_read8(gg::g_monoDrawColor)},
                                                     uint16_t{0}, s.setup()));
  const FarPtr r = setup_local(s.bp, kRect);
  rt_call_caller_pops(GetDItem, from, s.dialog(), kPromptItem, setup_local(s.bp, kSetupItemType), setup_local(s.bp, kSetupItemHandle), r,
                      uint16_t{0});
  auto word = [&](uint32_t i) { return s16(vm_read_word_at(r, i)); };
  // The first value goes into the low word: (14, 70) becomes 0x0046000E.
  auto pack = [](int16_t a, int16_t b) { return uint32_t{u16(a)} | uint32_t{u16(b)} << 16; };
  // Both boxes are placed relative to dialog item 103. Item words 10, 20, 110, 40 put the prompt
  // at (14, 70)-(114, 90) and the field at (14, 100)-(114, 130).
  const uint32_t prompt_lt = pack(s16(word(0) + 4), s16(word(1) + 50)), prompt_rb = pack(s16(word(2) + 4), s16(word(3) + 50));
  const uint32_t field_lt = pack(s16(word(0) + 4), s16(word(1) + 80)), field_rb = pack(s16(word(2) + 4), s16(word(3) + 90));
  const auto choice = static_cast<uint16_t>(rt_call_caller_pops(RunTextInputDialog, kTextInputReturn, s.dialog(),
                                                                setup_local(s.bp, kPrompt), setup_local(s.bp, kEdit), prompt_lt,
                                                                prompt_rb, field_lt, field_rb, s.setup()));
  // 0xFFFF is the text dialog's way of asking to go back; the flag lets the page loop treat it
  // like a menu. It is cleared otherwise, so that an old request is not taken for a new one.
  gg_set_word(gg::g_dialogHelpRequested, choice == 0xFFFF ? 1 : 0);
  return choice;
}

// The player's nation: the first item draws one of slots 1 to the computers' count and goes on to
// name it; any other names a nation of the list, and its name page is skipped.
uint16_t choose_nation(const Setup& s, uint16_t choice) {
  const uint32_t from = s.from;
  // Stands just while the slots below are reset; both branches replace it with the real slot
  // number.
  gg_set_word(gg::g_humanPlayer, choice);
  for (uint16_t slot = 0; slot < kSetupSlots; ++slot) {
    // Clearing all eight slots first means that a second choice, made after stepping back, leaves
    // no nation behind from the first.
    gg_write16(gg::g_playerQorId, slot, 0xFFFF);
    rt_call_caller_pops(ResetSpaceship, from, slot);
  }
  uint16_t page = kNationNamePage;
  const auto opponents = s16(gg_word(gg::g_numAiOpponents));
  if (choice == 0) {
    const auto human = u16(s16(rt_call_caller_pops(RandomBelow, from, u16(opponents))) + 1);
    gg_set_word(gg::g_humanPlayer, human);
    gg_write16(gg::g_playerQorId, human, human);
    copy_name(gg_addr(gg::g_leaderNames, human), s.list_entry(kLeaderList, human));
  } else {
    page = kNationNamePage + 1;
    const auto c = s16(choice);
    // Reverses the menu's two groups. With 3 opponents, item 4 is nation 4, item 5 is 5 - 3 - 1 +
    // 8 = 9 and item 8 is nation 12.
    const auto nation = u16(c <= opponents + 1 ? c : c - opponents - 1 + 8);
    // Nations 1 to 7 and 9 to 15 share slots 1 to 7, so nation 9 plays in slot 1 and nation 12 in
    // slot 4. The menu yields no nation 8, which keeps the player out of slot 0.
    const uint16_t human = nation & 7u;
    gg_set_word(gg::g_humanPlayer, human);
    gg_write16(gg::g_playerQorId, human, nation);
    copy_name(gg_addr(gg::g_leaderNames, human), s.list_entry(kLeaderList, nation));
    copy_name(gg_addr(gg::g_qorAdjectives, human), s.list_entry(kAdjectiveList, nation));
    copy_name(setup_local(s.bp, kPlural), s.list_entry(kPluralList, nation));
    // Drawn here because the jump to page 4 passes by the switch case that otherwise draws the
    // name.
    s.draw_plural_name();
  }
  vm_write16(setup_local(s.bp, kPreviousChoice), choice);
  return page;
}

// The game's starting state once the player's names are known.
void finish(const Setup& s) {
  const uint32_t from = s.from;
  const uint16_t human = s.human();
  const FarPtr plural = setup_local(s.bp, kPlural);
  copy_name(gg_addr(gg::g_qorPluralNames, human), plural);
  const auto length = static_cast<uint16_t>(rt_call_caller_pops(rt16::strlen, from, plural));
  // A final lower-case s is dropped to make the adjective, so "Zulus" gives "Zulu". The global
  // plural was copied beforehand and keeps its s. The length test stops an empty name from
  // reaching the byte before the buffer.
  if (length != 0 && vm_read8(vm_far_add(plural, length - 1u)) == 's') vm_write8(vm_far_add(plural, length - 1u), 0);
  copy_name(gg_addr(gg::g_qorAdjectives, human), plural);
  vm_write8(vm_far_add(gg_addr(gg::g_qorAdjectives, human), kNameBytes - 1), 0);

  // Stored as the word 61536, which gives -4000 only when read as signed.
  gg_set_word(gg::g_gameYear, u16(-4000));
  gg_set_word(gg::g_gameRuleFlags, 15);
  for (uint32_t c = 0; c < kCitySlots; ++c) {
    city_record(c).set_status(255);
    city_record(c).set_name_index(255);
  }
  for (uint32_t i = 0; i < gg::g_cityNameSiteX.count; ++i) gg_write8(gg::g_cityNameSiteX, i, 255);
  for (uint32_t a = 0; a < kAdvances; ++a) gg_write16(gg::g_advanceFirstDiscoverer, a, 0);
  for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
  for (uint32_t i = 0; i < gg::g_tileVisibility.count; ++i) gg_write8(gg::g_tileVisibility, i, 0);
  // Or-ing sets bit 0 on the lowest difficulty and leaves the player's other options as they are.
  if (gg_word(gg::g_difficultyLevel) == 0) gg_set_word(gg::g_gameOptions, gg_word(gg::g_gameOptions) | 1u);
  gg_set_word(gg::g_researchTarget, 0xFFFF);
  const auto historian = static_cast<uint16_t>(rt_call_caller_pops(RandomBelow, from, uint16_t{50}));
  // Added to the value already there, not assigned, so the result depends on what the word held
  // before.
  gg_set_word(gg::g_nextHistorianTurn, u16(gg_word(gg::g_nextHistorianTurn) + historian));
  for (uint32_t k = 0; k < kPalaceSections; ++k) {
    gg_write16(gg::g_palaceSectionLevel, k, 0xFFFF);
    gg_write16(gg::g_palaceSectionVariant, k, 0);
  }
  // Has to follow the loop, which sets all twelve levels to 0xFFFF. Sections 0 to 2 and 6 to 8
  // keep that value.
  for (const uint32_t k : {3u, 4u, 5u, 9u, 10u, 11u}) gg_write16(gg::g_palaceSectionLevel, k, 0);
  for (uint16_t slot = 0; slot < kSetupSlots; ++slot) {
    rt_call_caller_pops(InitQorvania, from, slot);
    // The table is eight rows of eight in one array: slot 2 with j 5 is entry 21.
    for (uint32_t j = 0; j < kSetupSlots; ++j) gg_write16(gg::g_unitsDestroyedBy, slot * kSetupSlots + j, 0);
  }
  rt_call_caller_pops(BalanceStartPositions, from);
  // Read again so that all that follows uses g_humanPlayer as the calls above leave it.
  const uint16_t player = s.human();
  gg_set_word(gg::g_humanQorsMask, u16(1u << player));
  // The rates and the treasury are written after InitQorvania has run for this slot, so it cannot
  // overwrite them.
  gg_write16(gg::g_taxRate, player, 5);
  gg_write16(gg::g_scienceRate, player, 5);
  if (gg_word(gg::g_difficultyLevel) == 0) gg_write16(gg::g_treasury, player, 50);
  uint16_t alt = 0;
  for (uint16_t slot = 0; slot < kSetupSlots; ++slot)
    if (s16(gg_read16(gg::g_playerQorId, slot)) > 7) alt = u16(alt | 1u << slot);
  gg_set_word(gg::g_altQorSetMask, alt);
  // Replaces the list's leader name, which choose_nation stored and page 4 offered, with the text
  // the player entered.
  copy_name(gg_addr(gg::g_leaderNames, player), setup_local(s.bp, kLeader));
  copy_name(gg_addr(gg::g_textSubstParams, 3), gg_addr(gg::g_leaderNames, player));
  copy_name(gg_addr(gg::g_textSubstParams, 0), gg_addr(gg::g_qorPluralNames, player));

  // Page 2's menu text is still in this buffer, so it is emptied before the message is built.
  vm_write8(gg_addr(gg::g_messageText), 0);
  rt_call_caller_pops(LoadKingText, from, gg_addr(gg::g_strSetupKingText));
  for (uint16_t a = 0; a < kAdvances; ++a) {
    // Only advances the player already has are named; with none, the closing text follows
    // directly.
    if (static_cast<uint16_t>(rt_call_caller_pops(PlayerKnowsAdvance, from, player, a)) == 0) continue;
    s.append(s.list_entry(kAdvanceList, a));
    s.append(gg::g_strSetupAdvanceAfter);
  }
  s.append(gg::g_strSetupMessageEnd);
}

void closing_screen(const Setup& s) {
  const uint32_t from = s.from;
  rt_call_caller_pops(GR_DialogClose, from, s.dialog());
  // The new dialog goes into the slot of the one just closed, so pointers taken from the old one
  // must not be used from here on. The picture port stays open, since the portrait is copied from
  // it below.
  rt_call_caller_pops(GR_DialogOpen, kClosingOpenReturn, kClosingTemplate, kCentredShown, setup_local(s.bp, kDialog));
  const FarPtr dialog = s.dialog();
  const auto window = static_cast<uint16_t>(vm_read16(dialog));
  // The client rectangle is written into the dialog's own record, at byte 10, and not into the
  // frame.
  const FarPtr client = vm_far_add(dialog, kPortRect);
  GetClientRect(window, client);
  rt_call_caller_pops(SetCurrentPort, from, dialog);
  FillRect(s.dialog_dc(), client, gg_word(gg::g_hWhiteBrush));
  const uint16_t level = gg_word(gg::g_difficultyLevel);
  const FarPtr source = setup_local(s.bp, kRect), destination = setup_local(s.bp, kRect2);
  SetRect(source, Setup::portrait_x(level), Setup::portrait_y(level), s16(Setup::portrait_x(level) + kPortraitWidth),
          s16(Setup::portrait_y(level) + kPortraitHeight));
  SetRect(destination, 213, 30, s16(213 + kPortraitWidth), s16(30 + kPortraitHeight));
  rt_call_caller_pops(CopyPortToWindow, from, s.picture(), dialog, source, destination);
  rt_call_caller_pops(SetQorFont, from, kClosingFont);
  const FarPtr box = setup_local(s.bp, kRect);
  // Reuses the slot of the portrait's source rectangle, which is free once the copy is done.
  SetRect(box, 120, 140, 392, 300);
  const auto dc = static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_graf), kPortDc)));
  SetBkColor(dc, 0xFFFFFF);
  SetTextColor(dc, 0);
  const auto text_box = static_cast<uint16_t>(
      rt_call_caller_pops(TextBoxSetup, from, gg_addr(gg::g_messageText), box, setup_local(s.bp, kScratch)));
  rt_call_caller_pops(TextBoxDrawAndClose, from, text_box, uint16_t{2});
  const uint16_t nation = gg_read16(gg::g_playerQorId, s.human());
  // The mask limits the index to 0 to 15, even for a slot still at 0xFFFF.
  const uint16_t sound = vm_read16(vm_far_add(gg_addr(gg::g_qorAttributes, nation & 15u), kSoundWord));
  rt_call_caller_pops(PlaySoundEffect, from, sound, uint16_t{3});
  // Captures the mouse so that clicks outside the window reach it too during the wait;
  // ReleaseCapture must follow.
  SetCapture(window);
  // The presentations tell this wait from the game's others by where it is called from.
  rt_call_caller_pops(WaitForKeyOrClick, kClosingWaitReturn);
  ReleaseCapture();
  rt_call_caller_pops(PlaySoundEffect, from, kSetupStopSound, kSetupStopSound);
  rt_call_caller_pops(GR_PortClose, from, s.setup());
  rt_call_caller_pops(GR_PortClose, from, s.picture());
  rt_call_caller_pops(GR_DialogClose, from, dialog);
  rt_call_caller_pops(LoadAdvisors, from);
}

}  // namespace

uint32_t RunNewGameSetup(uint32_t ret) {
  return fr_framed(VM_FN(RunNewGameSetup), ret, [&](uint16_t bp) {
    const Setup s{VM_FROM(RunNewGameSetup), bp};
    const uint32_t from = s.from;
    rt_call_caller_pops(InitGameColorTables, from);
    uint16_t page = 0;
    gg_set_word(gg::g_difficultyLevel, 0);
    gg_set_word(gg::g_numAiOpponents, 6);
    // The fixed size of 512 by 320 is set before GR_DialogOpen, so that it is in place when the
    // dialog is made.
    gg_set_word(gg::g_dialogFixedSizeRequest, 1);
    gg_set_word(gg::g_dialogFixedWidth, 512);
    gg_set_word(gg::g_dialogFixedHeight, 320);
    if (static_cast<uint8_t>(rt_call_caller_pops(GR_DialogOpen, kSetupOpenReturn, kSetupTemplate, kCentred,
                                                  setup_local(bp, kDialog))) != 0)
      return;
    const FarPtr dialog = s.dialog();
    const auto window = static_cast<uint16_t>(vm_read16(dialog));
    SetBkColor(s.dialog_dc(), 0);
    const FarPtr client = setup_local(bp, kClient);
    GetClientRect(window, client);
    GetTextMetrics(s.dialog_dc(), setup_local(bp, kMetrics));
    rt_call_caller_pops(SetQorFont, from, kMenuFont);
    gg_set_word(gg::g_radioFontDefault, gg_read16(gg::g_qorFonts, kDialogFontEntry));
    gg_set_word(gg::g_staticFontDefault, gg_read16(gg::g_qorFonts, kDialogFontEntry));
    // Both port records are zeroed before they are opened, as the frame may hold leftover bytes.
    for (uint32_t i = 0; i < gr_port::kBytes; ++i) {
      vm_write8(vm_far_add(s.setup(), i), 0);
      vm_write8(vm_far_add(s.picture(), i), 0);
    }
    rt_call_caller_pops(GR_PortOpen, from, s.setup(), client, gg_word(gg::g_hGodPalette), uint32_t{0});
    rt_call_caller_pops(LoadPictureToPortBitmap, from, kPicture, kPictureFirstIndex, s.picture());
    rt_call_caller_pops(SelectWindow, from, dialog);
    rt_call_caller_pops(SetCurrentPort, from, dialog);
    // Start 16 and count 224 cover entries 16 to 239, leaving the 16 at each end of the palette
    // alone. The picture is loaded from index 16 to match.
    rt_call_caller_pops(AnimatePaletteFromGrPort, kPaletteReturn, dialog, s.picture(), kPaletteFirst, kPaletteCount);
    for (const FarPtr port : {s.picture(), s.setup()})
      SetRect(vm_far_add(port, gr_port::kBounds), 0, 0, s16(vm_read16(vm_far_add(port, gr_port::kWidth))),
              s16(vm_read16(vm_far_add(port, gr_port::kHeight))));
    rt_call_caller_pops(BlitDCRect, from, Setup::dc_of_port(s.picture()), Setup::dc_of_port(s.setup()),
                        vm_far_add(s.picture(), gr_port::kBounds), vm_far_add(s.setup(), gr_port::kBounds));
    vm_write16(setup_local(bp, kPreviousChoice), 0);

    while (page < kPages) {
      prepare_page(s, page);
      const uint16_t choice = ask(s, page);
      vm_write16(setup_local(bp, kChoice), choice);
      // Restores this part of the setup port from the picture, which is not drawn on, so that the
      // next page starts from a fresh background.
      s.picture_to_setup(254, 30, 460, 280, 254, 30);
      rt_call_caller_pops(SetCurrentPort, from, dialog);
      const bool back = gg_word(gg::g_dialogHelpRequested) != 0;
      if (back) {
        if (page != 0) --page;
        // Going back from the leader's name skips the nation-name page. Stopping on 3 would run
        // choose_nation below with the 0xFFFF of the text dialog as its choice.
        if (page == kNationNamePage) page = kNationPage;
      } else {
        ++page;
      }
      // The page number has already moved, so case n handles the answer to page n - 1. After a
      // step back, choice does not belong to that page, hence the tests of back; cases 3, 4 and 5
      // are reached only going forward.
      switch (page) {
        case 0: s.picture_to_setup(0, 0, 240, 320, 0, 0); break;
        case 1:
          if (!back) gg_set_word(gg::g_difficultyLevel, choice);
          s.black_out(0, 0, 240, 320);
          s.portrait_to_setup(32, 160);
          break;
        case 2: {
          if (!back) {
            // Item 0 gives 6 opponents and item 4 gives 2; the clamp holds any other value within
            // that range.
            gg_set_word(gg::g_numAiOpponents,
                        static_cast<uint16_t>(rt_call_caller_pops(ClampInt, from, u16(6 - s16(choice)), uint16_t{2}, uint16_t{6})));
            // Leaves opponents + 2 low bits set, for slot 0, the player and the computers: 6
            // opponents give 255, 3 give 31.
            gg_set_word(gg::g_aliveQorsMask, u16(255u >> (6 - s16(gg_word(gg::g_numAiOpponents)))));
          }
          s.black_out(0, 0, 240, 320);
          // One portrait for each nation, the farthest first, so that nearer ones overlap it. With
          // 6 opponents they run from (50, 184) to (32, 160).
          for (auto k = s16(gg_word(gg::g_numAiOpponents)); k >= 0; --k) s.portrait_to_setup(s16(32 + 3 * k), s16(160 + 4 * k));
          break;
        }
        case kNationNamePage: page = choose_nation(s, choice); break;
        case 4:
          copy_name(setup_local(bp, kPlural), setup_local(bp, kEdit));
          s.black_out(0, 130, 200, 159);
          s.draw_plural_name();
          break;
        // Reached with page 5, which ends the loop. The name waits in the frame until finish
        // copies it.
        default: copy_name(setup_local(bp, kLeader), setup_local(bp, kEdit)); break;
      }
    }
    finish(s);
    closing_screen(s);
  });
}
