// A synthetic rule set for the game's tests: one data-segment builder per segment that the game's
// globals use, each as long as its last global, holding the rule tables, the neighbourhood rings,
// the name lists and the texts the game's code reads. Every table is a region named after its
// global, so two fixtures that claim the same bytes fail the test. The values are our own, chosen
// to be coherent with one another (a sea unit has a sea domain, an air unit fuel, a transport its
// capacity); the player's game brings its own. The synthetic edition carries the same segments.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_globals.h"
#include "support/dgroup_builder.h"

// Field offsets of the rule records (the unit and city records have theirs in game_globals.h).
namespace rule_field {
// A unit type: 11 words.
inline constexpr uint32_t kUnitObsolete = 0, kUnitDomain = 2, kUnitMoves = 4, kUnitTurns = 6, kUnitAttack = 8,
                          kUnitDefence = 10, kUnitCost = 12, kUnitSight = 14, kUnitCapacity = 16, kUnitRole = 18,
                          kUnitRequired = 20;
// An improvement: 3 words.
inline constexpr uint32_t kImprovementCost = 0, kImprovementUpkeep = 2, kImprovementAdvance = 4;
// A terrain type: 8 bytes, the last three unread.
inline constexpr uint32_t kTerrainMoveCost = 0, kTerrainDefence = 1, kTerrainFood = 2, kTerrainShields = 3,
                          kTerrainTrade = 4;
// A terrain's improvement rule: 6 words.
inline constexpr uint32_t kRuleIrrigate = 0, kRuleIrrigateTurns = 2, kRuleMine = 4, kRuleMineTurns = 6,
                          kRuleAiPlain = 8, kRuleAiAdvanced = 10;
}  // namespace rule_field

inline constexpr int16_t kDomainLand = 0, kDomainAir = 1, kDomainSea = 2;
inline constexpr uint16_t kTerrainOcean = 10;
inline constexpr uint32_t kTerrainKinds = 12;
// A terrain sketch spells terrain type t with character t of this text: '.' is ocean.
inline constexpr char kTerrainSketch[] = "0123456789.+";

// The rule values a test may want to name, as the builders write them.
struct UnitTypeRules {
  int16_t obsolete, domain, moves, turns, attack, defence, cost, sight, capacity, role, required;
};
struct ImprovementRules {
  int16_t cost, upkeep, advance;
};
struct TerrainRules {
  int8_t move_cost, defence, food, shields, trade;
};
struct TerrainImprovementRules {
  int16_t irrigate, irrigate_turns, mine, mine_turns, ai_plain, ai_advanced;
};

// The terrain pieces of install_terrain_pieces(): each a solid colour of its own with the key colour
// around it, so that a pixel of a drawn square tells which piece lies on top there. Every overlay
// covers only its own spot of the square, away from the roads' rays out of the centre.
namespace piece {
inline constexpr uint8_t kKey = 9;  // g_shapeTransparentColor
inline constexpr uint8_t terrain(uint32_t t) { return static_cast<uint8_t>(16 + 2 * t); }
inline constexpr uint8_t terrain_side(uint32_t t) { return static_cast<uint8_t>(17 + 2 * t); }  // same-terrain sides
inline constexpr uint8_t whole(uint32_t s) { return static_cast<uint8_t>(40 + s); }
inline constexpr uint8_t coast(uint32_t pattern) { return static_cast<uint8_t>(52 + pattern); }
inline constexpr uint8_t river_mouth(uint32_t j) { return static_cast<uint8_t>(60 + j); }
inline constexpr uint8_t kRiver = 64, kRiverMarked = 65, kRoad = 70, kRailroad = 71, kGrassland = 72;
inline constexpr uint8_t kIrrigation = 74, kPollution = 75, kMine = 76, kHut = 77, kFortress = 78;
inline constexpr uint8_t special(uint32_t t) { return static_cast<uint8_t>(80 + t); }
inline constexpr uint8_t kCity = 92, kFortified = 93;  // map sprites 28 and 29
inline constexpr uint8_t dark_edge(uint32_t j) { return static_cast<uint8_t>(96 + j); }
inline constexpr uint8_t kDisorder = 100, kCitizen = 101;
inline constexpr uint8_t kUnitType = 120;  // a bar of type + 1 pixels above the figure
// The city screen's icons (map sprites 8-14, the city icon shapes 0-2, the pollution shape): 8 x 8
// blocks of a colour each, the key colour round a 6 x 6 inside.
inline constexpr uint8_t city_icon(uint32_t i) { return static_cast<uint8_t>(200 + i); }
// Where a probe finds each piece in a 32 x 32 square.
struct Probe {
  int16_t x, y;
};
inline constexpr Probe kBase{6, 4}, kQuarters[4] = {{6, 4}, {26, 4}, {26, 28}, {6, 28}};
inline constexpr Probe kSide[4] = {{10, 1}, {30, 10}, {10, 30}, {1, 10}};        // directions 1, 3, 5, 7
inline constexpr Probe kRiverMouth[4] = {{14, 1}, {30, 14}, {14, 30}, {1, 14}};  // directions 1, 3, 5, 7
inline constexpr Probe kDarkEdge[4] = {{20, 0}, {31, 20}, {20, 31}, {0, 20}};
inline constexpr Probe kIrrigationAt{5, 12}, kPollutionAt{26, 12}, kMineAt{5, 19}, kSpecialAt{26, 19},
    kHutAt{11, 26}, kFortressAt{20, 26}, kGrasslandAt{12, 14}, kRiverAt{13, 13}, kDotAt{16, 16};
// Direction i's road ray: from the centre (16, 16) by (dx, dy) per step, two pixels thick (the second
// one row lower); its probe eight steps out.
inline constexpr Probe kRoadStep[9] = {{0, 0}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
inline constexpr Probe road_probe(uint32_t i) {
  return Probe{static_cast<int16_t>(16 + 8 * kRoadStep[i].x), static_cast<int16_t>(16 + 8 * kRoadStep[i].y)};
}
// A nation's unit figure: light inside, dark outline, x 8 to 23, y 6 to 25; the type bar in row 4.
inline constexpr uint8_t unit_light(uint32_t n) { return static_cast<uint8_t>(104 + 2 * n); }
inline constexpr uint8_t unit_dark(uint32_t n) { return static_cast<uint8_t>(105 + 2 * n); }
inline constexpr Probe kUnitInside{12, 12}, kUnitOutline{8, 12};
// Map sprites 28 (the city) and 29 (fortification, improvement 8): 28 x 28, drawn two pixels in.
inline constexpr Probe kCityAt{4, 19}, kFortifiedAt{21, 4};
// The status window's pieces: the pattern, the icons and the mini palace's style, size and piece.
inline constexpr uint8_t kStatusPattern = 130, kPatternDot = 131;
inline constexpr uint8_t status_icon(uint32_t i) { return static_cast<uint8_t>(132 + i); }
inline constexpr uint8_t palace_piece(uint32_t style, uint32_t size, uint32_t p) {
  return static_cast<uint8_t>(140 + (style * 4 + size) * 5 + p);
}
}  // namespace piece

class GameRules {
 public:
  static const std::array<UnitTypeRules, 28> kUnitTypes;
  static const std::array<ImprovementRules, 46> kImprovements;
  static const std::array<TerrainRules, 24> kTerrain;  // 12 plain, then 12 with a special resource
  static const std::array<TerrainImprovementRules, 12> kTerrainImprovement;
  static const std::array<uint8_t, 12> kTerrainColor;  // the map colour of each terrain type
  static const std::array<int8_t, 144> kAdvancePrerequisites;
  static const std::array<int16_t, 22> kWonderObsoleteAdvance;  // 127: never obsolete
  // Per advance: the base weight and the multiplier of the science bias, signed bytes.
  struct AdvanceWeight {
    int8_t base, multiplier;
  };
  static const std::array<AdvanceWeight, 72> kAdvanceAIWeights;
  // Per people: five words, word 2 the science bias and word 3 the discovery's sound effect.
  static const std::array<std::array<int16_t, 5>, 16> kQorAttributes;
  // The rings: entry 0 the square, 1-8 north clockwise, 9-20 two steps but the corners, 21-24 the
  // corners of that ring, 25-48 three steps; the first 21 are the city radius.
  static const std::array<int8_t, 49> kDirDX, kDirDY;
  static constexpr uint32_t kCityRadius = 21;
  // The five tokens of the message texts, in token order.
  static const std::array<const char*, 5> kTokens;
  // The texts of the data segment.
  static constexpr const char* kCityAtError = "No city here";  // 12 characters and the NUL
  static constexpr const char* kGlobalWarmingNews = "The ice melts: coasts flood and the land dries.";
  static constexpr const char* kComma = ".";
  static constexpr const char* kZero = "0";
  static constexpr const char* kZeroThousands = "0.000";
  static constexpr const char* kTextResType = "QTXT";
  static constexpr const char* kPictureResType = "QrPc";      // the pictures' and the string lists' types
  static constexpr const char* kStringListResType = "STR#";
  // The window class of the list the three-column list dialogs (the Qorlexicon's) make themselves.
  static constexpr const char* kListboxClass = "LISTBOX";
  static constexpr const char* kUnderscore = "_";
  // The leader screen: the attendants' slots (320-wide units), each people's leader font, the
  // animation script and its face frames (-1 none), and the types of the two offset resources.
  static const std::array<int16_t, 4> kAttendantSlotX;
  static const std::array<uint8_t, 18> kLeaderAnimScript;
  static const std::array<int8_t, 18> kLeaderUpperFaces, kLeaderLowerFaces;
  static constexpr const char* kAttendantOffsetsType = "ATTN";
  static constexpr const char* kFaceOffsetsType = "LEAD";
  // The emissary's texts: the question (its lines Receive, Refuse and the dossier), the greeting's
  // pieces as markers, and the treaty speech's king text.
  static constexpr const char* kAudienceAsk = "<ask:", *kAudienceAskMid = ":emissary>", *kAudienceChoices = "_Receive_Refuse",
                               *kAudienceDossier = "_Dossier", *kGreetingGrievance = "<grievance>", *kGreetingPlain = "<greet>",
                               *kTreatyText = "TREATY";
  static constexpr const char* kKingTextPrefix = "KGT";
  // The audience's king texts: each name the game holds, and the speech the synthetic edition
  // gives it (a speech with nothing to show would leave the leader's menu waiting for ever).
  struct AudienceKingText {
    const GameGlobal* global;
    const char* name;
    const char* speech;
  };
  static const std::array<AudienceKingText, 24> kAudienceKingTexts;
  static constexpr const char* kAdviceNoUnits = "FIRSTUNIT";  // advice names, 10 characters at most
  static constexpr const char* kAdviceOneUnit = "NEXTUNIT";
  static constexpr const char* kUnitLimitText = "UMAX";     // a king's text name, 4 characters
  // The notes: the three kinds' name prefixes and two titles, the settler advice's text names, the
  // key word a text names and the one shown (8 characters each); the government's newspaper pieces.
  static constexpr const char* kHelpPrefix = "HLP";
  static constexpr const char* kAdvicePrefix = "ADV";
  static constexpr const char* kErrorPrefix = "ERR";
  static constexpr const char* kAdviceTitle = "Qorvanian Advice";
  static constexpr const char* kErrorTitle = "Qorvanian Notice";
  static constexpr const char* kAdviceBuildCity = "BUILDCITY";
  static constexpr const char* kAdviceMining = "MINING";
  static constexpr const char* kAdviceIrrigate = "IRRIGATE";
  static constexpr const char* kAdviceRoad = "ROAD";
  static constexpr const char* kMacCommandKey = "Command-";
  static constexpr const char* kPcControlKey = "Control-";
  static constexpr const char* kGovernmentNews1 = " people choose ";
  static constexpr const char* kGovernmentNews2 = " as their rule.";
  // The cities' and advances' message texts are markers of their address, so one compare shows a
  // message's pieces and order; the three one-character texts are single marks.
  static constexpr const char* kNoCity = "<NC>";
  static constexpr const char* kCaptureHead = "[06EA]";
  static constexpr const char* kCapturePlunder = "::";
  static constexpr const char* kCaptureTail = "[06F7]";
  static constexpr const char* kCaptureNewsHead = "[070F]";
  static constexpr const char* kCaptureNewsTaken = "[071E]";
  static constexpr const char* kCaptureNewsRazed = "[072C]";
  static constexpr const char* kCaptureNewsCity = "[073A]";
  static constexpr const char* kCaptureNewsEnd = "!";
  static constexpr const char* kSpaceshipLost = "[0746]";
  static constexpr const char* kSpaceshipLostLaunched = "[0752]";
  static constexpr const char* kSpaceshipLostBuilding = "[0764]";
  static constexpr const char* kTakeAdvanceHead = "[077C]";
  static constexpr const char* kTakeAdvanceItem = "_";  // each advance a line of the menu
  static constexpr const char* kTakeAdvanceTaken = "[078C]";
  static constexpr const char* kTakeAdvanceEnd = "~";
  static constexpr const char* kTradeRouteHead = "[079A]";
  static constexpr const char* kTradeRouteTo = "[07A9]";
  static constexpr const char* kTradeRouteRevenue = "[07B6]";
  static constexpr const char* kTradeRouteEnd = "=";  // 1420:07DA
  static constexpr const char* kCivilWarHumanText = "SPLIT";  // king's text names
  static constexpr const char* kCivilWarText = "REBELS";
  static constexpr const char* kAdvanceLearnt = "[371F]";
  static constexpr const char* kAdvanceAcquired = "[3729]";
  static constexpr const char* kAdvanceFrom = "[3733]";
  static constexpr const char* kAdvanceFromWonder = "[373E]";
  static constexpr const char* kAdvanceEnd = "|";               // 1420:374C
  static constexpr const char* kAdvanceImprovementItem = "+";   // 1420:374E
  static constexpr const char* kAdvanceUnitItem = "^";          // 1420:3750
  static constexpr const char* kAdvanceBoastText = "BRAG";      // a king's text name
  static constexpr const char* kAdviceAdvance5 = "[3757]";
  static constexpr const char* kImprovement2LostHead = "[3786]";
  static constexpr const char* kImprovement2LostTail = "[3796]";
  static constexpr const char* kWonderObsoleteMiddle = "[37B9]";
  static constexpr const char* kWonderObsoleteTail = "[37D1]";
  // Founding's and the disasters' texts: the advice and king's text names, and markers of their
  // address like the advances'; the one-character texts are single marks.
  static constexpr const char* kAdviceFirstCity = "FIRSTCITY";
  static constexpr const char* kNoCitySlotKingText = "NOCT";
  static constexpr const char* kDisasterHillsHead = "[07F0]";
  static constexpr const char* kDisasterHillsMiddle = "~";
  static constexpr const char* kDisasterHillsTail = "[0802]";
  static constexpr std::array<const char*, 6> kDisasterKingTexts = {"D1", "D2", "D3", "D4", "D5", "D6"};
  static constexpr const char* kDisasterFoodLost = "[081A]";
  static constexpr std::array<const char*, 3> kRiotOpenings = {"[0839]", "[0845]", "[0854]"};
  static constexpr const char* kRiotMiddle = "[0860]";
  static constexpr const char* kRiotWants4 = "[0873]";
  static constexpr const char* kRiotWants7 = "[087A]";
  static constexpr const char* kRiotWants5 = "[0885]";
  static constexpr const char* kRiotWants11 = "[0891]";
  static constexpr const char* kRiotWantsMore = "[089B]";
  static constexpr const char* kDefectionHead = "[08A8]";
  static constexpr const char* kDefectionMiddle = "[08B6]";
  static constexpr const char* kDefectionTail = "=";
  // The diplomats' and revolts' texts, markers of their address like the advances'; "_" opens a
  // choice, so the menu's seven missions and the offers' items (item 0 empty) count as the game's do.
  static constexpr const char* kDiplomatArrives = "[3FF6]";
  static constexpr const char* kDiplomatMenu = "_E_I_S_B_R_K_N";
  static constexpr const char* kStoleAdvance = "[4081]";
  static constexpr const char* kStoleAdvanceEnd = "|";
  static constexpr const char* kNothingToSteal = "[408B]";
  static constexpr const char* kSabotagedImprovement = "[40A4]";
  static constexpr const char* kSabotagedProduction = "[40B0]";
  static constexpr const char* kSabotageCity = "@";
  static constexpr const char* kSabotageEnd = "#";
  static constexpr const char* kInciteHead = "[40CD]";
  static constexpr const char* kInciteCost = "[40DC]";
  static constexpr const char* kInciteRefuse = "_";
  static constexpr const char* kInciteAccept = "_[40F1]";
  static constexpr const char* kInciteAcceptDouble = "_[410B]";
  static constexpr const char* kBribeHead = "=";
  static constexpr const char* kBribeCost = "[4121]";
  static constexpr const char* kBribeTreasury = "[4133]";
  static constexpr const char* kBribeTreasuryEnd = "_";
  static constexpr const char* kBribeAccept = "_[4143]";
  static constexpr const char* kBribedHead = "=";
  static constexpr const char* kBribedBy = "[4155]";
  static constexpr const char* kBribedEnd = "|";
  static constexpr const char* kRevoltDestroyed = "[4168]";
  static constexpr const char* kRevoltJoins = "[4182]";
  static constexpr const char* kRevoltOwner = "+";
  static constexpr const char* kRevoltOwnerEnd = "[419A]";
  // The Qorlexicon: its list's message, the terrain picture slots (the types in an order of their
  // own, ocean last), the page's three colours (red, green, blue bytes and a flag byte), the terrain
  // page's gap factor; the fact sheets' texts are marks of their address, "[1023]" where the text
  // has the room and a short mark where it does not (lexicon_marks()).
  static constexpr const char* kLexoNoMemory = "!No room for the Qorlexicon's names.";
  static constexpr std::array<int8_t, 12> kLexoTerrainPicOrder = {1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 11, 10};
  static constexpr std::array<uint8_t, 12> kLexoColors = {200, 40, 40, 0, 40, 200, 40, 0, 40, 40, 200, 0};
  static constexpr float kLexoGapLineFactor = 1.5f;
  struct TextMark {
    const GameGlobal* global;
    const char* mark;
  };
  static const std::vector<TextMark>& lexicon_marks();
  // The report screens' texts, marks of their address ("[0132]") where the text has the room, else
  // marks of letters or one sign, so that a line's numbers are only the report's.
  static const std::vector<TextMark>& report_marks();
  // The end of a game's and the ranking reports' texts, marked the same way, and the names behind the
  // historian's three pointer tables; the Hall of Fame's file is kFameFileName for both ways.
  static const std::vector<TextMark>& world_report_marks();
  static constexpr const char* kFameFileName = "QORFAME.DAT";
  // A Hall of Fame file as the game writes it (six 78-byte entries, best first): the entries given
  // first, their names cut to 31 bytes and NUL-ended, every other entry empty (score -1).
  struct FameFileEntry {
    int16_t score, level, year, population;
    std::string leader, nation;
  };
  static std::vector<uint8_t> fame_file(const std::vector<FameFileEntry>& entries);
  static std::string historian_name(uint32_t i) { return "Hist" + std::to_string(i); }
  static std::string rank_adjective(uint32_t i) { return "Adj" + std::to_string(i); }
  static std::string category_name(uint32_t i) { return "Cat" + std::to_string(i); }
  static std::string fame_rank_title(uint32_t rank) { return "Rank" + std::to_string(rank); }
  static std::string fame_heading(uint32_t i) { return "Head" + std::to_string(i); }
  // Research completion's texts: the discovery, the advisor's recommendation and the choice of the
  // next research ("_" before each choice, as the text dialog splits its choices).
  static constexpr const char* kDiscoveryKnows20 = "[3643]";
  static constexpr const char* kDiscoveryLacks20 = "[364F]";
  static constexpr const char* kDiscoveryMiddle = "[3659]";
  static constexpr const char* kDiscoveryCountLead = "#";  // 1420:3672
  static constexpr const char* kDiscoveryEnd = "=";        // 1420:3674
  static constexpr const char* kAdviceFirstAdvance = "NEXTTECH";
  static constexpr const char* kRecommendHead = "[367F]";
  static constexpr const char* kRecommendEnables = "[3697]";
  static constexpr const char* kRecommendUnitItem = "[36A9]";
  static constexpr const char* kRecommendImprovementItem = "[36B0]";
  static constexpr const char* kRecommendNothing = "~";  // 1420:36B7
  static constexpr const char* kResearchHead = "[36B9]";
  static constexpr const char* kResearchKnows20 = "[36D5]";
  static constexpr const char* kResearchLacks20 = "[36E0]";
  static constexpr const char* kResearchTail = "[36E9]";
  static constexpr const char* kResearchItem = "_";  // 1420:3709
  static constexpr const char* kResearchNothingLeft = "[370B]";
  // The production choice's texts: one-character marks where the game's text is one character,
  // markers of their address where it has the room; the recommendations' keys name texts.
  static constexpr const char* kProductionTitleTail = ":";       // 1420:35BE
  static constexpr const char* kProductionUnitTurns = "[35C0]";
  static constexpr const char* kProductionUnitAttack = "/";      // 1420:35C7
  static constexpr const char* kProductionUnitDefence = "/";     // 1420:35C9
  static constexpr const char* kProductionUnitEnd = ")";         // 1420:35CB
  static constexpr const char* kProductionImprovementEnd = "]";  // 1420:35CD
  static constexpr const char* kProductionWonderObsolete = "*";  // 1420:35CF
  static constexpr const char* kProductionWonderEnd = "}";       // 1420:35D1
  static constexpr const char* kProductionMilitaryHead = "[35D3]";
  static constexpr const char* kProductionMilitaryKey = "MIL";
  static constexpr const char* kProductionOtherHead = "[35EB]";
  static constexpr const char* kProductionOtherKey = "OTH";
  static constexpr const char* kProductionMilitaryHeadAgain = "[3603]";
  static constexpr const char* kProductionMilitaryKeyAgain = "MLA";
  static constexpr const char* kProductionOtherHeadAgain = "[361B]";
  static constexpr const char* kProductionOtherKeyAgain = "OTA";
  static constexpr const char* kTurnsHead = "(";           // 1420:3633
  static constexpr const char* kTurnsPlural = "[3636]";
  static constexpr const char* kTurnsSingular = "[T1]";  // 1420:363D
  static constexpr const char* kSpecialistSizeMessage = "[0671]";
  static constexpr const char* kCityStarvesNews = "[0391]";  // the city turn's famine, growth and worker texts
  static constexpr const char* kSettlerStarves = "[03AC]";
  static constexpr const char* kCityShrinks = "[03BE]";
  static constexpr const char* kCitySizeCapped = "[03CF]";
  static constexpr const char* kTooManyWorkersHead = "[03F9]";
  static constexpr const char* kTooManyWorkersTail = ".";  // 1420:0411
  static constexpr const char* kProductionMenuSuffix = "@";  // 1420:0413, the city screen's menu item
  // The production completion's texts; the two-byte tails are one character each.
  static constexpr const char* kUnitBuiltHead = "[0416]";
  static constexpr const char* kUnitBuiltTail = "!";  // 1420:041F
  static constexpr const char* kWonder17NewsHead = "[0421]";
  static constexpr const char* kWonder17NewsTail = "~";  // 1420:044D
  static constexpr const char* kImprovementBuiltHead = "[044F]";
  static constexpr const char* kImprovementBuiltTail = "^";  // 1420:0458
  static constexpr const char* kPalaceMovedOther = "[045A]";
  static constexpr const char* kPalaceMovedMiddle = "[046C]";
  static constexpr const char* kPalaceMovedTail = "$";  // 1420:047F
  static constexpr const char* kCityWondersRow = "[0481]";  // the city screen's texts
  static constexpr const char* kUnitDisbandedHead = "[0489]";
  static constexpr const char* kUnitDisbandedTail = "[0499]";
  static constexpr const char* kCityProductionBlocked = "[04AB]";
  static constexpr const char* kCityFoodLabel = "[04BD]";
  static constexpr const char* kCityRouteLineHead = ":";  // 1420:04CA
  static constexpr const char* kCityRouteLineTail = ")";  // 1420:04CE
  static constexpr const char* kCityProductionBlink = "[04D1]";
  static constexpr const char* kBuyOfferHead = "[04E3]";  // the purchase and sale offers
  static constexpr const char* kBuyOfferPrice = "[P]";     // 1420:04F5
  static constexpr const char* kBuyOfferTreasury = "[04F9]";
  static constexpr const char* kBuyOfferTail = "!";  // 1420:0506
  static constexpr const char* kBuyOfferDisorder = "[0508]_Xa_Yb";  // with the choices, initials x and y
  static constexpr const char* kBuyOfferChoices = "_Xa_Yb";
  static constexpr const char* kSellOfferHead = "[0520]";
  static constexpr const char* kSellOfferPrice = "[53A]";  // 1420:053A
  static constexpr const char* kSellOfferTail = "~_Xa_Yb";  // 1420:0540
  static constexpr const char* kScoreHeader = "[08D3]";  // the score screen
  static constexpr const char* kScoreEndedNotice = "[08E6]";
  static constexpr const char* kScoreCitizensMiddle = "[08F8]";
  static constexpr const char* kScoreCitizensTail = "c";  // 1420:0904
  static constexpr const char* kScoreWondersMiddle = "[0906]";
  static constexpr const char* kScoreWondersTail = "w";  // 1420:0916
  static constexpr const char* kScoreSpaceshipHead = "[0918]";
  static constexpr const char* kScoreSpaceshipNotYet = "[0925]";
  static constexpr const char* kScoreSpaceshipTail = "s";  // 1420:092F
  static constexpr const char* kScorePollutionHead = "[0931]";
  static constexpr const char* kScorePollutionTail = "p;";  // 1420:093E
  static constexpr const char* kScorePeaceHead = "[0941]";
  static constexpr const char* kScorePeaceTail = "q;";  // 1420:094B
  static constexpr const char* kScoreFutureHead = "[094E]";
  static constexpr const char* kScoreFutureTail = "f";  // 1420:095E
  static constexpr const char* kScoreTotal = "[0960]";
  static constexpr const char* kScoreConquestTotal = "[096E]";
  static constexpr const char* kScoreHeaderAgain = "[097C]";
  static constexpr const char* kDisorderHead = "[054A]";  // disorder, order and celebration; the two-byte tails
  static constexpr const char* kDisorderTail = "[055D]";  // are single marks
  static constexpr const char* kDisorderAdvice = "[0575]";
  static constexpr const char* kAnarchyHead = "[057E]";
  static constexpr const char* kAnarchyTail = "[0598]";
  static constexpr const char* kOrderHead = "[05B7]";
  static constexpr const char* kOrderTail = "|";  // 1420:05CA
  static constexpr const char* kCelebrationHead = "[05CC]";
  static constexpr const char* kCelebrationTitleEnd = "[05DA]";
  static constexpr const char* kCelebrationTail = "~";  // 1420:05EF
  static constexpr const char* kCelebrationEndHead = "[05F1]";
  static constexpr const char* kCelebrationEndTitleEnd = "[05FF]";
  static constexpr const char* kCelebrationEndTail = "^";  // 1420:061A
  static constexpr const char* kPollutionHead = "[061C]";
  static constexpr const char* kPollutionTail = "#";  // 1420:062C
  static constexpr const char* kMeltdownHead = "[062E]";
  static constexpr const char* kMeltdownTail = "[0646]";
  static constexpr const char* kUpkeepSoldHead = "[065E]";
  static constexpr const char* kUpkeepSoldTail = "%";  // 1420:066F
  static constexpr const char* kPrefsFileName = "qor.prf";  // read and written under the same name
  static constexpr const char* kQorFontPrefix = "Qor";      // the game's font faces begin so
  static constexpr const char* kCityTitlePopulationHead = " (";  // the city screen's title: name, this, figure,
  static constexpr const char* kCityTitlePopulationTail = ")";   // then this
  static constexpr const char* kSuperimposeNoPixels = "[06C2]";
  static constexpr const char* kButtonClass = "button";
  static constexpr const char* kCityExitLabel = "[E4]";  // four characters
  // The window classes' names: the main one through the pointer g_lpszMainWndClass.
  static constexpr const char* kMainWndClass = "QOR";
  static constexpr const char* kWdwSmMapClass = "WdwSmMap";
  static constexpr const char* kWdwStatusClass = "WdwStatus";
  static constexpr const char* kQorDialogClass = "QORDIALOG";
  // The map window's title, and the note when its revealing redraw finds no memory.
  static constexpr const char* kMapWindowTitle = "QOR";
  static constexpr const char* kMapOrderNoMemory = "!No memory to reveal the map";
  // The small map's title and its titles by scale, the status window's title.
  static constexpr const char* kSmMapTitle = "[4923]";
  static constexpr const char* kSmMapTitleScale1 = "[1]";
  static constexpr const char* kSmMapTitleScale2 = "[4931]";
  static constexpr const char* kStatusTitle = "[498E]";
  // The status window's texts: the information lines' pieces, the population news, the year's
  // eras, the end-of-turn prompt and the unit panel's pieces.
  static constexpr const char* kPopulationSuffix = "p";
  static constexpr const char* kTreasurySuffix = "g";
  static constexpr const char* kTreasuryRates = " ";
  static constexpr const char* kLuxurySuffix = "/";
  static constexpr const char* kTaxSuffix = "/";
  static constexpr const char* kPopulationNewsHead = "[16F4]";
  static constexpr const char* kPopulationNewsMiddle = "[1713]";
  static constexpr const char* kPopulationHundreds = "00";
  static constexpr const char* kPopulationNewsTail = "[172B]";
  // The saved games' file dialogs: the filters (a description, then its pattern, each ended by a
  // zero; a zero more ends the list), the open dialog's title and the default extensions, and the
  // last letter of a proposed file name by the year's sign.
  static constexpr std::string_view kOpenFileFilter{"Qorvania games (*.SAV)\0*.SAV\0", 29};
  static constexpr std::string_view kSaveFileFilter = kOpenFileFilter;
  static constexpr const char* kOpenDialogTitle = "Open a game";
  static constexpr const char* kSavedGameExtension = "SAV";
  static constexpr const char* kNegativeYearLetter = "B";
  static constexpr const char* kYearLetter = "A";
  static constexpr const char* kYearEraNegative = " BT";
  static constexpr const char* kYearEraPositive = " AT";
  static constexpr const char* kEndOfTurn1 = "[47DD]";
  static constexpr const char* kEndOfTurn2 = "[47E9]";
  static constexpr const char* kEndOfTurn3 = "[47F6]";
  static constexpr const char* kTextVeteran = "[4803]";
  static constexpr const char* kMovesHead = "M:";
  static constexpr const char* kMovesThirds = "+";
  static constexpr const char* kRangeHead = "(";
  static constexpr const char* kRangeTail = ")";
  static constexpr const char* kTerrainHead = "<";
  static constexpr const char* kTerrainTail = ">";
  static constexpr const char* kTextRailroad = "[481D]";
  static constexpr const char* kTextRoad = "[4828]";
  static constexpr const char* kTextIrrigation = "[482F]";
  static constexpr const char* kTextMine = "[483C]";
  static constexpr const char* kTextPollution = "[4845]";
  // The active-unit loop's advice names, notes, dialog pieces and blinking prompt.
  static constexpr const char* kAdviceTurn20 = "ADV20";
  static constexpr const char* kAdviceTurn40 = "ADV40";
  static constexpr const char* kAdviceFirstTurn = "ADVFIRST";
  static constexpr const char* kNoPillageHere = "[4606]";
  // The settlers' work notes; the one at 4629 holds five characters only.
  static constexpr const char* kOnlySettlersClean = "[460E]";
  static constexpr const char* kOnlySettlersRoad = "[4617]";
  static constexpr const char* kOnlySettlersIrrigate = "[4620]";
  static constexpr const char* kNoIrrigationHere = "4629";
  static constexpr const char* kNoIrrigationWater = "[462F]";
  static constexpr const char* kOnlySettlersMine = "[4637]";
  static constexpr const char* kNoMineHere = "[4640]";
  static constexpr const char* kOnlySettlersBuild = "[4647]";
  static constexpr const char* kCityTooBigToJoin = "[4650]";
  // The moves' texts; the questions' tails hold their choices: 0 refuses, 1 goes on (the caravan:
  // 0 enters, 1 the trade route, 2 the wonder).
  static constexpr const char* kZocRefused = "ZOC";
  static constexpr const char* kCaravanChoice = "[465C]_Enter_Trade_Help";
  static constexpr const char* kCaravanWonder = "[4688]";
  static constexpr const char* kNoAttackFromShip = "[469C]";
  static constexpr const char* kOnlyFightersHitAir = "[46A3]";
  static constexpr const char* kShortMovesHead = "[46AB]";
  static constexpr const char* kShortMovesTail = "[46B6]_No_Yes";
  static constexpr const char* kNoForeignCityLanding = "[46D1]";
  // Combat's and the strikes' texts, the huts' messages.
  static constexpr const char* kSurpriseAttackHead = "[09D4]";
  static constexpr const char* kSurpriseAttackTail = "[09E5]";
  static constexpr const char* kTreatyEndedMiddle = "[09EE]";
  static constexpr const char* kTreatyEndedTail = "}";
  static constexpr const char* kRansomKingText = "RANSOM";
  static constexpr const char* kUnitsDestroyed = "[0A12]";
  static constexpr const char* kBreakTreatyHead = "[0A24]";
  static constexpr const char* kBreakTreatyTail = "[0A4C]_Keep_Break";
  static constexpr const char* kTreatyUnbreakable = "[0A6B]";
  static constexpr const char* kNuclearAttackBy = "[0A95]";
  static constexpr const char* kShelterHead = "[0AAB]";
  static constexpr const char* kShelterTail = "!!";
  static constexpr const char* kHutCity = "[41F1]";
  static constexpr const char* kHutAdvance = "[4218]";
  static constexpr const char* kHutGold = "[4248]";
  static constexpr const char* kHutBarbarians = "[427F]";
  static constexpr const char* kHutUnit = "[42AA]";
  // The barbarians' landing warning, before and after the city's name.
  static constexpr const char* kBarbarianLanding = "[14AA]";
  static constexpr const char* kBarbarianLandingEnd = "[14CE]";
  static constexpr const char* kRevolutionKingText = "REV";
  static constexpr const char* kRevolutionNewsHead = "The ";
  static constexpr const char* kRevolutionNewsTail = " revolt[46E1]";
  static constexpr const char* kTaxDialogHead = "Tax rate:";
  static constexpr const char* kRateLineHead = "_";
  static constexpr const char* kTaxLineMiddle = "% tax ";
  static constexpr const char* kRateLineTail = "% sci";
  static constexpr const char* kLuxuryDialogHead = "Luxury rate:";
  static constexpr const char* kLuxuryLineMiddle = "% lux ";
  static constexpr const char* kNewAttitudes = "[476B]";
  static constexpr const char* kOptionHead = "[477F]";
  static constexpr const char* kOptionOn = "on";
  static constexpr const char* kOptionOff = "off";
  static constexpr const char* kHiddenNote1 = "N478E";
  static constexpr const char* kHiddenNote2 = "N4794";
  static constexpr const char* kLoopQuitQuestion = "[479A]_No_Yes";
  static constexpr const char* kOutOfFuel = "FUEL";
  static constexpr const char* kLostAtSea = "[47D5]";
  static constexpr const char* kEndOfTurnBlinkOn = "[41BE]";
  static constexpr const char* kEndOfTurnBlinkOff = "[41CA]";
  static constexpr const char* kStackVeteran = " (V)";
  // The 16-colour conversion: the marker file, a converted picture's name ("P", id, ".q16"), the
  // two questions in their pieces and their captions.
  static constexpr const char* kArtworkMarker = "qor16.ok";
  static constexpr const char* kPicCachePrefix = "P";
  static constexpr const char* kPicCacheSuffix = ".q16";
  static const std::array<const char*, 8> kConvertQuestion;
  static constexpr const char* kConvertCaption = "Artwork";
  static const std::array<const char*, 11> kDiskSpaceQuestion;
  static constexpr const char* kDiskSpaceCaption = "Disk space";
  // The resource manager's and the sound effects' data: the five file names, the stream mode, the
  // out-of-memory texts, and the file name of each of the 23 effect numbers with one.
  static const std::array<const char*, 5> kResFileNames;
  static constexpr const char* kResFileMode = "rb";
  static constexpr const char* kRllEncodeNoMemory = "!Not enough memory to pack the data.";
  static constexpr const char* kRllDecodeNoMemory = "!Not enough memory to unpack the data.";
  static constexpr const char* kRestoMemNoMemory = "!Not enough memory for a resource.";
  // The shell's texts: the refused timer's message, the font file added at start and removed at the
  // end, the help file closed at the end.
  static constexpr const char* kNoTimers = "No timer is free.";
  static constexpr const char* kFontFile = "qorfonts.fon";
  static constexpr const char* kHelpFile = "qorwin.hlp";
  // The texts start-up publishes for a second copy (31 and 18 characters at most), and the defaults
  // of the preferences record: the map, small-map and status windows' rectangles and the options.
  // The dialogs' texts: the control classes' names (the menu's title and choices use the static
  // text's and the radio button's; the radio button's as the player's program names it, since the Modern
  // chrome finds the game's radio buttons by that class), the menu's refused timer, the start-up refusal and the two
  // low-resources warnings with their captions.
  static constexpr const char* kRadioClass = "RanDoMRadio";
  static constexpr const char* kStaticClass = "GameStaticTx";
  static constexpr const char* kUserClass = "RandomUser";
  static constexpr const char* kRegionClass = "GameRg";
  static constexpr const char* kMenuNoTimer = "!The menu has no timer.";
  // The menu bar's quit question (a MenuZ text: the title, then the choices), its help file, the
  // text input dialog's field class and the orders menu's label suffixes, first to last.
  static constexpr const char* kQuitQuestion = "Leave the game?_Keep playing_Quit";
  static constexpr const char* kMenuHelpFile = "qorgame.hlp";
  static constexpr const char* kEditClass = "EDIT";
  static constexpr std::array<const char*, 9> kOrderSuffixes = {"\tb", "\tr", "\tR", "\ti", "\tI",
                                                                "\tm", "\tM", "\tf", "\tF"};
  // The new game's texts: the set-up's menus and their pieces, its closing text's name and pieces,
  // and the customise dialog's help note names.
  static constexpr const char* kSetupDifficultyMenu = "Pick a level:_Novice_Easy_Middle_Hard_Master";
  static constexpr const char* kSetupNationsTitle = "How many nations?";
  static constexpr const char* kSetupNationsBefore = "_";
  static constexpr const char* kSetupNationsAfter = " nations";
  static constexpr const char* kSetupNationTitle = "Pick a nation:";
  static constexpr const char* kSetupRandomNation = "_Any";
  static constexpr const char* kSetupGroupBefore = "_";
  static constexpr const char* kSetupKingText = "HAIL";
  static constexpr const char* kSetupAdvanceAfter = ", ";
  static constexpr const char* kSetupMessageEnd = "known.";
  static constexpr const char* kHelpNames[4] = {"LAND", "WARMTH", "CLIMATE", "AGE"};
  static constexpr const char* kStartupRefusal = "Too little memory for the test game.";
  static constexpr const char* kStartupRefusalCaption = "Memory";
  static constexpr const char* kLowMemWarning = "Memory runs low.";
  static constexpr const char* kLowMemWarningCaption = "Low";
  static constexpr const char* kLowMemFinalWarning = "Memory is almost gone.";
  static constexpr const char* kLowMemFinalWarningCaption = "Lower";
  static constexpr const char* kAlreadyRunning = "The test game already runs.";
  static constexpr const char* kAlreadyRunningCaption = "Test Game";
  static constexpr DgroupBuilder::PositionRect kMapWindowRect = {165, 0, 640, 480};
  static constexpr DgroupBuilder::PositionRect kSmallMapWindowRect = {0, 0, 166, 127};
  static constexpr DgroupBuilder::PositionRect kStatusWindowRect = {0, 126, 166, 458};
  static constexpr uint16_t kGameOptions = 0x0000;
  // The 16-colour path's data: the comparators of the colour matching's tree by axis, the candidate
  // count that splits a cell, the 16 colours, and the dithering's kernels (the second set mirrors
  // each tap's dx), settings and the legend row of picture 200.
  static constexpr uint32_t kKdAxisComparators[3] = {0x10C00A71, 0x10C00AD9, 0x10C00B45};
  static constexpr int16_t kColorCellSplitThreshold = 6;
  static const std::array<std::array<uint8_t, 3>, 16> kVga16Palette;
  struct DitherTap {
    int16_t weight, dx, dy;
  };
  struct DitherKernel {
    int16_t rows, divisor;
    std::vector<DitherTap> taps;  // at most 12
  };
  static const std::array<DitherKernel, 7> kDitherKernels;
  static constexpr uint16_t kDitherKernelIndex = 0, kDitherSerpentine = 1, kDitherDiffusion = 1;
  static const std::array<uint8_t, 21> kPic200LegendRow;
  // The spaceships: the layout's slots {x, y, subkind} in order (the front section 0-32: a row of
  // structure at y 5 with components above it and modules below, then more components and a
  // column of structure at x 14; the back section from 33: structure at y 9, components at y 8,
  // modules at y 10), closed by x 255; per subkind its mass in tenths and its rectangle in picture
  // 5581 (left, top, right, height); the screen's texts.
  struct ShipSlot {
    uint8_t x, y, subkind;
  };
  static const std::vector<ShipSlot>& spaceship_layout();  // without the closing entry
  static constexpr std::array<std::array<int16_t, 5>, 10> kSpaceshipParts = {{{10, 0, 0, 24, 24},
                                                                              {10, 24, 0, 48, 24},
                                                                              {10, 48, 0, 72, 24},
                                                                              {40, 72, 0, 120, 24},
                                                                              {20, 120, 0, 144, 24},
                                                                              {0, 144, 0, 168, 48},
                                                                              {40, 168, 0, 216, 48},
                                                                              {30, 216, 0, 264, 48},
                                                                              {20, 264, 0, 312, 48},
                                                                              {0, 312, 0, 336, 24}}};
  static constexpr const char* kSpaceshipTitleMiddle = "[130E]#123456";  // '#' is 7 from the end
  static constexpr const char* kSpaceshipComponentMenu = "[1416]_Cmp3_Cmp4";
  static constexpr const char* kSpaceshipModuleMenu = "[142C]_Mod6_Mod7_Mod8";
  static constexpr const char* kSpaceshipLaunchAskTail = "[13D2]_No_Yes";
  // The tile sprites' messages: a port without pixels or a block that cannot be locked to cut
  // from, no tile or no pixels to draw into.
  static constexpr const char* kTileExtractNoPixels = "!No pixels to cut a tile from";
  static constexpr const char* kTileExtractNoLock = "!The pixels cannot be locked";
  static constexpr const char* kTileDrawNoTile = "!No tile";
  static constexpr const char* kTileDrawNoPixels = "!No pixels to draw into";
  // The letters of a fortifying unit and of a unit with a goto order.
  static constexpr const char* kFortifyLetter = "F";
  static constexpr const char* kGotoLetter = "G";
  static constexpr std::array<uint8_t, 16> kEgaToSystemColor = {0,   4,   2,   6,   1,   5,   3,   7,
                                                                248, 252, 250, 254, 249, 253, 251, 255};
  // The 16-colour display's colours by number, as 0xRRGGBB: the interface colours' targets, and the
  // edition's sprite sheet carries each of them.
  static constexpr std::array<uint32_t, 16> kEgaRgb = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                       0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                       0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  struct SoundFile {
    uint16_t number;
    const GameGlobal* global;
    std::string name;
  };
  static const std::vector<SoundFile>& sound_files();
  // The name lists.
  static std::string city_name(uint32_t index);  // 256 names
  static const std::array<const char*, 8> kLeaderNames, kPluralNames, kAdjectives;
  static const std::array<const char*, 13> kLeaderTitles;
  // The movies: script entries (kind, rectangle, first and last tick, four parameters) and the
  // fixed colours the scripts copy into palette units. The intro's callback entries name the title
  // menu (2), the placed picture (3) and the notice text (4) in their first parameter; the intro
  // and the About box play pictures 137 and 200 (the intro's picture placed at 1164 is the
  // movie's size, as the game's are) and the texts of string list 130.
  struct MovieEntry {
    int16_t kind;
    std::array<int16_t, 4> rect;
    int32_t start, end;
    std::array<int16_t, 4> param;
  };
  static const std::vector<MovieEntry> kIntroMovie, kBirthMovie, kAboutMovie;
  // A script of the Birth's shape from first_frame on (78 entries): LoadClut 129 and SetFont 8 at
  // size 18, then eight scenes of 60 frames, scene s (0 to 7) at b = first_frame + 60 s: LoadPicture
  // 128 + s at b (palette base 0, as the store decodes), SwapAndShow at b + 1 (entries 0 to 31, the
  // picture's colours, set in the game palette), FadeIn of 8 steps over b + 1 to b + 9 of those
  // entries, its captions (six in scenes 0 to 3, five after) 5 frames long every 7 from b + 10, in
  // list 139's order (rows 84 to 124 over the picture, alignment centred, a shadow on the even ones, colour 200), and FadeOut of 8
  // steps over b + 51 to b + 59. kBirthMovie is this script from frame 1000.
  static std::vector<MovieEntry> birth_shape(int32_t first_frame);
  static const std::array<uint32_t, 5> kClut129Colors, kClut130Colors, kClut133Colors;
  // The title menu: its title, then the six choices, "_" before each.
  static constexpr const char* kTitleMenu = "Test Game_New world_Load a game_The Earth_Custom world_Hall of Fame_Quit";
  // Writes the entries and a closing entry of kind 0 into a script global.
  GameRules& put_movie(const GameGlobal& script, const std::vector<MovieEntry>& entries);

  // Every segment a global lies in, with every table filled: a copy of the rule set built once a process
  // (a test's changes stay its own), and what failed when it was built fails each test that takes one.
  GameRules();

  // The builder of a segment that a global lies in; any other selector fails the test and gives
  // the main data segment's.
  DgroupBuilder& segment(uint16_t selector);
  const DgroupBuilder& segment(uint16_t selector) const;
  std::vector<DgroupBuilder>& segments() { return segments_; }
  const std::vector<DgroupBuilder>& segments() const { return segments_; }

  // Claims a global's bytes under its name in its segment.
  DgroupBuilder& claim(const GameGlobal& g);
  // Element i of a table of bytes, words or doublewords (its width from the descriptor): an index
  // past the table, or a record table, fails the test.
  GameRules& put(const GameGlobal& g, uint32_t i, uint32_t value);
  // A field of width 1, 2 or 4 bytes inside element i of a record table.
  GameRules& put_field(const GameGlobal& g, uint32_t i, uint32_t field, uint32_t width, uint32_t value);
  // A NUL-terminated text in element i of a text table (or the global itself): a text that does not
  // fit with its NUL fails the test.
  GameRules& put_text(const GameGlobal& g, uint32_t i, const std::string& text);
  // Claims a text global and puts the text in it.
  GameRules& claim_text(const GameGlobal& g, const std::string& text);
  // Whether the text and its NUL fit element i of a text table; a misfit fails the test.
  static bool text_fits(const GameGlobal& g, uint32_t i, const std::string& text);

  // Into the machine: a missing selector is defined as a data segment of the builder's size; a
  // defined one (the main data segment) receives only the bytes that were put.
  void install() const;
  // Into the machine after install(): the pieces the map's squares are drawn from (the terrain,
  // whole-square, coast, river and road pieces, the grassland mark, the map sprites of the layers,
  // the cities and every nation's units, the dark edges and the citizens), as tiles in global
  // blocks, and their key colour.
  static void install_terrain_pieces();
  // Into the machine after install(): the status window's pieces, each a solid colour of its own
  // with the key colour around it: the background pattern (whole-square tile 9, when not yet
  // given), the four research and four warming icons (12 x 10) and the mini palace's 60 pieces
  // (14 x 24, their colour from their style, size and piece).
  static void install_status_pieces();
  // Into the machine after install(): the city screen's icons, city_icon(0-6) for map sprites 8-14
  // (food, shield, trade, gold, science, unhappy face, luxury), city_icon(7) for pollution and
  // city_icon(8 + i) for city icon shape i (0 missing food, 1 missing shield, 2 corruption, 3-5 a
  // square's yields, 8 a square yielding nothing).
  static void install_city_screen_pieces();

  // The size each segment gets: the end of its last global (the main data segment keeps 64 KiB).
  static uint32_t segment_size(uint16_t selector);
  static std::vector<uint16_t> segment_selectors();

 private:
  void unit_types();
  void improvements();
  void terrain();
  void advances();
  void rings();
  void names();
  void texts();
  void sixteen_colours();
  void resources();
  void shell();
  void dialogs();
  void tiles();
  void movies();
  void lexicon();
  void reports();
  void world_reports();
  void leaders();
  void spaceships();

  struct Build {};
  explicit GameRules(Build);
  static const GameRules& built();

  std::vector<DgroupBuilder> segments_;
};
