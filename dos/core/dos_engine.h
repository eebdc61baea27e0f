// DosEngine: one instance of the DOS engine (0 DOS VGA, 1 DOS EGA, 2 PC-98), the record holding
// every module's state of that instance, and DosInstanceStyle, the constants that make it one of
// the three. The three instances are three records of this one design: every operation takes
// its record first and keeps nothing of an instance anywhere else.
#pragma once
#include <cstdint>

#include "dos/core/dos_screen_stack.h"
#include "dos/core/seq/dos_seq.h"
#include "dos/core/seq/dos_timing.h"
#include "dos/core/seq/dos_unit_blink.h"
#include "dos/core/draw/dos_draw_state.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_palette.h"
// Input on DOS screens: the press records, the click points, the core watch, the modules' answers.
#include "dos/core/dos_corewatch.h"
#include "dos/core/draw/dos_click_point.h"
#include "dos/core/input/dos_input_context.h"
#include "dos/core/input/dos_input_script.h"
#include "dos/core/dos_part_listener.h"
#include "dos/dos_module_answers.h"
#include "dos/menus/dos_bar.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_covers.h"
#include "dos/menus/dos_descriptions.h"
#include "dos/menus/dos_screen_replay.h"
#include "dos/menus/dos_rdlg.h"
#include "dos/core/seq/dos_elements.h"
// The drawing room's palettes: the return fade, blink and named counters; the random numbers.
#include "dos/draw/dos_fade.h"
#include "dos/leader/dos_leader_module.h"
// The saves module: the saved-game picker.
#include "dos/play/dos_saves.h"
// The title module: the game from its intro to play.
#include "dos/play/dos_title_module.h"
// The setup pages and the new-game text box.
#include "dos/play/dos_setup.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_pointer.h"
#include "dos/draw/dos_style_sheets.h"
// The play screen module: the small map, the status panel, the blink and the blast.
#include "dos/play/dos_play_overlays.h"
// The Qorlexicon module: its readers and data context.
#include "dos/reports/dos_lexo.h"
#include "dos/reports/dos_report.h"
#include "dos/reports/dos_fame.h"
#include "dos/leader/dos_custom.h"
#include "dos/leader/dos_news.h"
// The city screen replica and the palace module's reads.
#include "dos/city/dos_city_screen.h"
#include "dos/city/dos_cityview.h"
#include "dos/city/dos_palace.h"
// The spaceship screen and its arrival.
#include "dos/leader/dos_space_module.h"

struct DosEntries;

inline constexpr int32_t kDosInstances = 3;

// The reset reads the values of the look the instance's flags name (DosEngine::look: instance 0
// takes the EGA or PC-98 row when start-up sets those flags); what the instance is stays its own row
// (DosEngine::style: its index, whether it follows the setters, its lazy sheets and count hook).
struct DosInstanceStyle {
  int32_t index;              // 0 DOS VGA, 1 DOS EGA, 2 PC-98
  int32_t refresh_ticks;      // display refresh in PIT ticks of 1,193,182 Hz
  int32_t tick_stretch;
  uint8_t style_settable;     // the EGA and PC-98 flags follow start-up's setters
  uint8_t ega_style;          // the flags an instance starts with (fixed unless settable)
  uint8_t pc98_style;
  uint8_t sixteen_colours;
  uint8_t double_front;       // the front screen is 640 x 400
  uint8_t base_pictures;      // BASE.PIC pieces cut from the PC-98 set at reset
  uint8_t lazy_ega_sheets;    // the EGA style sheets built at reset when not built yet
  uint8_t count_hook;         // files counted problems under this instance's screen ids
};

// 70.09, 60.00 and 56.42 frames a second.
inline constexpr DosInstanceStyle kDosInstanceStyles[kDosInstances] = {
    {0, 17024, 7, 1, 0, 0, 0, 0, 0, 0, 1},
    {1, 19886, 7, 0, 1, 0, 1, 0, 0, 1, 0},
    {2, 21147, 0, 0, 0, 1, 1, 1, 1, 1, 0},
};

// What the screen stack asks of the probes, replaceable so tests can leave hooks unreported.
struct DosProbeQueries {
  uint16_t (*hook_flags)(uint16_t hook);  // bit 0 reported on entry, bit 1 on exit
  int16_t (*find_callsite)(uint16_t hook, uint32_t return_address);  // call-site record or -1
};
// The probe tables' answers.
uint16_t dos_probe_hook_flags(uint16_t hook);
int16_t dos_probe_find_callsite(uint16_t hook, uint32_t return_address);

// What the entries' watches keep between events (all cleared by the reset but stack_serial_seen).
struct DosWatchState {
  uint8_t frame_held;          // the replica stays presented though the top screen has none yet
  uint8_t hold_armed;          // a replica's window went away, or the title menu loads a game
  uint8_t await_map;           // a new game or a load began; the map is not ready yet
  uint8_t hold_through_setup;  // keeps hold_armed through title state 8
  uint8_t panels_drawn;        // bit 0 the small map, bit 1 the status panel
  uint32_t map_view_serial;    // the zoom view's serial when await_map was set
  uint16_t lost_window;        // the last replica's core window that was destroyed
  uint8_t top_not_replica;     // the windows watch's last finding
  uint32_t stack_serial_seen;  // the screen stack's serial at the last windows watch
  uint8_t pointer_valid;       // pointer_generation holds the last image handed out
  uint32_t pointer_generation;
};

struct DosEngine {
  const DosInstanceStyle* style;  // the instance's own row
  const DosInstanceStyle* look;   // the row of the look its EGA and PC-98 flags name
  const DosEntries* entries;  // what the multiplexer hands each event on to (dos_instance.h)
  DosWatchState watch;
  DosElements elements;
  uint8_t ega_style;
  uint8_t pc98_style;
  DosProbeQueries probes;
  DosDrawState draw;
  DosFrameState frame;
  DosScreenStack screens;
  // Time: the frame clock, the sequencer's shared fade buffer and observer, the unit blink.
  DosTiming timing;
  DosSeqShared seq;
  DosUnitBlink blink;
  // The text, box and menu layer: the drop-down text builder and the menus' help footer.
  DosCoreDrawState core_draw;
  // Input on DOS screens: the press records and input serial, the click points' region and
  // rectangles and the core watch's font slots.
  DosInputState input;
  DosClickState click;
  DosCoreWatch corewatch;
  // The routing's tests' scripted answers of the screen modules and their record of the calls; none in
  // the program, which answers "nothing shows" (dos/dos_module_answers.h).
  DosModuleAnswers* answers;
  // Who hears the parts the entries hand their events to: none in the program (dos_part_listener.h).
  DosPartListener parts_heard;
  DosCoverState covers;  // the menu-bar and box module's covers and boxes
  DosBoxState boxes;
  DosBarState bar;  // the DOS menu bar (dos/menus/dos_bar.h)
  DosDescriptionState descriptions;
  DosReplayState replay;  // the screen replay (dos/menus/dos_screen_replay.h)
  DosRdlgState rdlg;      // the replica dialogs (dos/menus/dos_rdlg.h)
  DosInputCoreQueries input_core;
  // The expected-input script of the action plans; it and its counters outlive the engine reset.
  DosScript script;
  // The drawing room's return-to-map fade with the named counters, and the random numbers' calls.
  DosFadeState fade;
  uint32_t random_calls;
  // The bitmap cache: entries, providers, rules and overlays (dos/draw/dos_bitmaps.h).
  DosBitmapCache bitmaps;
  // The saved-game picker (dos/play/dos_saves.h).
  DosSavesState saves;
  DosTitleModule title;
  DosSetupModule setup;
  // The style picture sheets: the VGA and EGA sets, the override and their generation.
  DosStyleSheets sheets;
  // The PC-98 pieces cut from the PC-98 set's sprite sheets, and the piece lists.
  DosBasePieces base;
  // The pointer image and its cache.
  DosPointerState pointer;
  // The Qorlexicon module (dos/reports/dos_lexo.h).
  DosLexoModule lexo;
  // The report screens (dos/reports/dos_report.h).
  DosReportModule report;
  // The Hall of Fame (dos/reports/dos_fame.h) and the custom world with its help page
  // (dos/leader/dos_custom.h), both driven by the title module.
  DosFameState fame;
  DosCustomState custom;
  // The leader audience: court, animation and claims (dos/leader/dos_leader_module.h).
  DosLeaderState leader;
  // The newspaper, cabinet and discovery page (dos/leader/dos_news.h).
  DosNewsModule news;
  // The city screen replica: visit, snapshot, reads, map source, markers (dos/city/dos_city_screen.h);
  // the palace module's reads.
  DosCityModule city;
  DosPalaceSource palace_source;
  // The city view: its readers, state, marker, player and sheet cache (dos/city/dos_cityview.h).
  DosCityViewModule cityview;
  // The palace: its visit, reveal player, observer, cached sprite set and PC-98 kinds (dos/city/dos_palace.h).
  DosPalaceModule palace;
  // The play screen module (dos/play/dos_play_overlays.h).
  DosAplayModule aplay;
  // The spaceship screen (dos/leader/dos_space_module.h).
  DosSpaceModule space;
};

// The row of kDosInstanceStyles whose look the two flags name: PC-98 over EGA over VGA.
inline const DosInstanceStyle* dos_look_style(int32_t ega, int32_t pc98) {
  return &kDosInstanceStyles[pc98 ? 2 : ega ? 1 : 0];
}

// A record in its state at program start: all zero but its style and the probes.
void dos_engine_init(DosEngine* engine, int32_t index);
// Instance 0 stores flag != 0; the others keep their fixed style.
void dos_set_ega_style(DosEngine* engine, int32_t flag);
void dos_set_pc98_style(DosEngine* engine, int32_t flag);
// The part of the instance's reset that shapes its screens: the surface module's reset, then the
// front screen at double size and the screens in sixteen colours as the style says.
void dos_engine_reset_screens(DosEngine* engine);
// The instance with the problem-count hook installs it; the others leave it alone.
void dos_engine_install_count_hook(DosEngine* engine);
// A record about to go away takes its hook with it.
void dos_engine_release_count_hook(DosEngine* engine);
