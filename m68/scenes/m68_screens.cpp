// The screens the core drives, by scene number; each record lies in its module's own file. The
// null rows are the core's own: the game's screen, the title menu over the intro's canvas and a
// game window over a frozen picture.
#include "m68/core/m68_core.h"
#include "m68/dialogs/m68_advisors.h"
#include "m68/dialogs/m68_common.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "m68/dialogs/m68_diplomacy.h"
#include "m68/dialogs/m68_lexicon.h"
#include "m68/scenes/m68_spaceship.h"
#include "m68/dialogs/m68_world.h"
#include "m68/scenes/m68_aerial.h"
#include "m68/scenes/m68_birth.h"
#include "m68/scenes/m68_briefing.h"
#include "m68/scenes/m68_city.h"
#include "m68/scenes/m68_endings.h"
#include "m68/scenes/m68_intro.h"
#include "m68/scenes/m68_map.h"
#include "m68/scenes/m68_palace.h"
#include "m68/scenes/m68_production.h"
#include "m68/scenes/m68_saves.h"
#include "m68/scenes/m68_setup.h"

const M68SceneTable kM68Scenes = {{
    nullptr,                   // 0 the game's own screen
    &kM68IntroScreen,          // 1 intro
    nullptr,                   // 2 title menu
    &kM68BirthScreen,          // 3 Birth images
    &kM68SetupScreen,          // 4 setup
    &kM68MapScreen,            // 5 main map
    &kM68BriefingScreen,       // 6 briefing
    &kM68CityScreen,           // 7 city screen
    &kM68CommonDialogsScreen,  // 8 common dialogs
    &kM68ProductionScreen,     // 9 production menu
    &kM68AerialScreen,         // 10 aerial city view
    &kM68LexiconScreen,        // 11 Qorlexicon
    &kM68AdvisorsScreen,       // 12 advisor reports
    &kM68SpaceshipScreen,      // 13 spaceship
    &kM68PalaceScreen,         // 14 palace
    &kM68DiplomacyScreen,      // 15 diplomatic audiences
    &kM68EndingsScreen,        // 16 endings and newspaper
    &kM68WorldScreen,          // 17 World reports
    &kM68DialogReplicaScreen,  // 18 the dialog replica
    &kM68SavesScreen,          // 19 save and load menus
    nullptr,                   // 20 a game window over a frozen picture
}};
