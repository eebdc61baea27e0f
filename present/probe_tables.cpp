// The hook and call-site tables, transcribed once from the function-table rows of the watched
// functions (the hooks' rows are in probe_hooks.def), and their searches. The one row that names no
// function (147) holds 0: it is neither installed nor found.
#include "present/probe_tables.h"

#include <algorithm>
#include <array>

// clang-format off
const ProbeHook kProbeHooks[kProbeHookCount] = {
#define PROBE_HOOK(number, function, address, flags) {address, 0, #function, flags},
#define PROBE_HOOK_UNUSED(number) {0, 0, nullptr, 0},
#include "present/probe_hooks.def"
#undef PROBE_HOOK
#undef PROBE_HOOK_UNUSED
};

namespace {
// The rows' own numbers, so that a row moved or dropped in the list stops the build.
constexpr uint16_t kProbeHookRowNumbers[] = {
#define PROBE_HOOK(number, function, address, flags) number,
#define PROBE_HOOK_UNUSED(number) number,
#include "present/probe_hooks.def"
#undef PROBE_HOOK
#undef PROBE_HOOK_UNUSED
};
constexpr bool probe_hook_rows_in_order() {
  for (uint16_t i = 0; i < kProbeHookCount; ++i)
    if (kProbeHookRowNumbers[i] != i) return false;
  return true;
}
static_assert(sizeof(kProbeHookRowNumbers) / sizeof(kProbeHookRowNumbers[0]) == kProbeHookCount);
static_assert(probe_hook_rows_in_order());
static_assert(kHookShowHallOfFame != kProbeUnusedHook);
}  // namespace


// A label names the call instruction. Most are 5-byte far calls; records 1, 12, 50, 58, 91 and 92
// call a far function of their own segment by pushing CS and a 3-byte near call, so they return
// to the call + 3.
const ProbeCallSite kProbeCallSites[kProbeCallSiteCount] = {
    {0x10280000, 0x11080216, 1, "GenerateWorldMap@1108:0211"},  // 0
    {0x10800119, 0x108006E5, 1, "ShowHallOfFame@1080:06E2"},  // 1
    {0x10800119, 0x11E00847, 1, "ShowHallOfFame@11E0:0842"},  // 2
    {0x10900376, 0x10680768, 1, "SetGodPaletteEntries@1068:0763"},  // 3
    {0x10900376, 0x11D8032A, 1, "SetGodPaletteEntries@11D8:0325"},  // 4
    {0x10900376, 0x11D80A87, 1, "SetGodPaletteEntries@11D8:0A82"},  // 5
    {0x10900376, 0x11E0006A, 1, "SetGodPaletteEntries@11E0:0065"},  // 6
    {0x1098096C, 0x11E008D7, 1, "SetGameCursor@11E0:08D2"},  // 7
    {0x1098096C, 0x11E0094E, 1, "SetGameCursor@11E0:0949"},  // 8
    {0x1098124F, 0x10100029, 1, "GR_DialogOpen@1010:0024"},  // 9
    {0x1098124F, 0x10200045, 1, "GR_DialogOpen@1020:0040"},  // 10
    {0x1098124F, 0x103000F8, 1, "GR_DialogOpen@1030:00F3"},  // 11
    {0x1098124F, 0x10981934, 1, "GR_DialogOpen@1098:1931"},  // 12
    {0x1098124F, 0x10B8011A, 1, "GR_DialogOpen@10B8:0115"},  // 13
    {0x1098124F, 0x10E003C7, 1, "GR_DialogOpen@10E0:03C2"},  // 14
    {0x1098124F, 0x10E80067, 1, "GR_DialogOpen@10E8:0062"},  // 15
    {0x1098124F, 0x10E810BE, 1, "GR_DialogOpen@10E8:10B9"},  // 16
    {0x1098124F, 0x10F00083, 1, "GR_DialogOpen@10F0:007E"},  // 17
    {0x1098124F, 0x11080290, 1, "GR_DialogOpen@1108:028B"},  // 18
    {0x1098124F, 0x11602256, 1, "GR_DialogOpen@1160:2251"},  // 19
    {0x1098124F, 0x11700656, 1, "GR_DialogOpen@1170:0651"},  // 20
    {0x1098124F, 0x11702472, 1, "GR_DialogOpen@1170:246D"},  // 21
    {0, 0, 0, nullptr},  // 22: not used
    {0x1098124F, 0x11C030C0, 1, "GR_DialogOpen@11C0:30BB"},  // 23
    {0x1098124F, 0x11E00044, 1, "GR_DialogOpen@11E0:003F"},  // 24
    {0x1098124F, 0x11E006C5, 1, "GR_DialogOpen@11E0:06C0"},  // 25
    {0x1098124F, 0x12200102, 1, "GR_DialogOpen@1220:00FD"},  // 26
    {0x10981612, 0x11E00217, 1, "GR_DialogClose@11E0:0212"},  // 27
    {0x109818F6, 0x10680188, 1, "RunListBoxDialog@1068:0183"},  // 28
    {0x109818F6, 0x10680549, 1, "RunListBoxDialog@1068:0544"},  // 29
    {0x10982538, 0x118000AC, 1, "ShowSaveFileDialog@1180:00A7"},  // 30
    {0x10982538, 0x1198017D, 1, "ShowSaveFileDialog@1198:0178"},  // 31
    {0x109828E4, 0x1220022A, 1, "ShowErrorMessage@1220:0225"},  // 32
    {0x10B00040, 0x11E001AA, 1, "SeekSequence@11E0:01A5"},  // 33
    {0x10B00040, 0x11E00889, 1, "SeekSequence@11E0:0884"},  // 34
    {0x10B00040, 0x11E00912, 1, "SeekSequence@11E0:090D"},  // 35
    {0x10B00080, 0x11E000A5, 1, "CreateSequencePlayer@11E0:00A0"},  // 36
    {0x10B00200, 0x11E00114, 1, "DestroySequencePlayer@11E0:010F"},  // 37
    {0x10B00200, 0x11E001E8, 1, "DestroySequencePlayer@11E0:01E3"},  // 38
    {0x10B8079D, 0x1028009B, 1, "GR_PicRead@1028:0096"},  // 39
    {0x10E80000, 0x11E0020A, 1, "RunNewGameSetup@11E0:0205"},  // 40
    {0x10F00000, 0x10305F84, 1, "PromptCityName@1030:5F7F"},  // 41
    {0x10F00000, 0x10400104, 1, "PromptCityName@1040:00FF"},  // 42
    {0x11080000, 0x10181646, 1, "PollMouseClick@1018:1641"},  // 43
    {0x11080000, 0x11800DCD, 1, "PollMouseClick@1180:0DC8"},  // 44
    {0x11080000, 0x11C011A7, 1, "PollMouseClick@11C0:11A2"},  // 45
    {0x11080000, 0x11D807E0, 1, "PollMouseClick@11D8:07DB"},  // 46
    {0x11080000, 0x11D80C01, 1, "PollMouseClick@11D8:0BFC"},  // 47
    {0x110801BC, 0x11E001B2, 1, "BeginWorldCreation@11E0:01AD"},  // 48
    {0x11080243, 0x11E00826, 1, "CustomizeWorldDialog@11E0:0821"},  // 49
    {0x111004D0, 0x111004AE, 1, "DrawMapTile@1110:04AB"},  // 50
    {0x111004D0, 0x1188047F, 1, "DrawMapTile@1188:047A"},  // 51
    {0x11101461, 0x12081B45, 1, "RedrawMapSquare@1208:1B40"},  // 52
    {0x11101461, 0x12081C64, 1, "RedrawMapSquare@1208:1C5F"},  // 53
    {0x1130000E, 0x11E00807, 1, "LoadGameFromFileDialog@11E0:0802"},  // 54
    {0x11380000, 0x10E83363, 1, "ShowNewspaper@10E8:335E"},  // 55
    {0x11A80CB1, 0x10500AEF, 1, "DrawTile@1050:0AEA"},  // 56
    {0x11C03023, 0x11F00BFF, 1, "ShowUnitStackDialog@11F0:0BFA"},  // 57
    {0x11C03407, 0x11C0334F, 1, "DrawUnitStackList@11C0:334C"},  // 58
    {0x11C8003D, 0x113801BD, 1, "RandomBelow@1138:01B8"},  // 59
    {0x11C8003D, 0x113803C7, 1, "RandomBelow@1138:03C2"},  // 60
    {0x11D8087F, 0x1088018E, 1, "ShowQorvaniaDestroyed@1088:0189"},  // 61
    {0x11E802FB, 0x12200AA5, 1, "IsKeyPending@1220:0AA0"},  // 62
    {0x11F04EA0, 0x10380C3D, 1, "FlushInputEvents@1038:0C38"},  // 63
    {0x12000116, 0x10182519, 1, "AnimatePaletteFromGrPort@1018:2514"},  // 64
    {0x12000116, 0x10680679, 1, "AnimatePaletteFromGrPort@1068:0674"},  // 65
    {0x12000116, 0x1068119E, 1, "AnimatePaletteFromGrPort@1068:1199"},  // 66
    {0x12000116, 0x10700127, 1, "AnimatePaletteFromGrPort@1070:0122"},  // 67
    {0x12000116, 0x10800192, 1, "AnimatePaletteFromGrPort@1080:018D"},  // 68
    {0x12000116, 0x10E80159, 1, "AnimatePaletteFromGrPort@10E8:0154"},  // 69
    {0x12000116, 0x11080307, 1, "AnimatePaletteFromGrPort@1108:0302"},  // 70
    {0x12000116, 0x11580A86, 1, "AnimatePaletteFromGrPort@1158:0A81"},  // 71
    {0x12000116, 0x11580B53, 1, "AnimatePaletteFromGrPort@1158:0B4E"},  // 72
    {0x12000116, 0x11602C5D, 1, "AnimatePaletteFromGrPort@1160:2C58"},  // 73
    {0x12000116, 0x117024A7, 1, "AnimatePaletteFromGrPort@1170:24A2"},  // 74
    {0x12000116, 0x117025C0, 1, "AnimatePaletteFromGrPort@1170:25BB"},  // 75
    {0, 0, 0, nullptr},  // 76: not used
    {0x12000116, 0x11801663, 1, "AnimatePaletteFromGrPort@1180:165E"},  // 77
    {0x12000116, 0x11801850, 1, "AnimatePaletteFromGrPort@1180:184B"},  // 78
    {0x12000116, 0x11B00ACF, 1, "AnimatePaletteFromGrPort@11B0:0ACA"},  // 79
    {0x12000116, 0x11B01352, 1, "AnimatePaletteFromGrPort@11B0:134D"},  // 80
    {0x12000116, 0x11B01D64, 1, "AnimatePaletteFromGrPort@11B0:1D5F"},  // 81
    {0x12000116, 0x11B02119, 1, "AnimatePaletteFromGrPort@11B0:2114"},  // 82
    {0x12000116, 0x11B02442, 1, "AnimatePaletteFromGrPort@11B0:243D"},  // 83
    {0x12000116, 0x11B80C90, 1, "AnimatePaletteFromGrPort@11B8:0C8B"},  // 84
    {0x12000116, 0x11B815A7, 1, "AnimatePaletteFromGrPort@11B8:15A2"},  // 85
    {0x12000116, 0x11D80114, 1, "AnimatePaletteFromGrPort@11D8:010F"},  // 86
    {0x12000116, 0x11D80649, 1, "AnimatePaletteFromGrPort@11D8:0644"},  // 87
    {0x12000116, 0x11D80915, 1, "AnimatePaletteFromGrPort@11D8:0910"},  // 88
    {0x12000116, 0x12200B44, 1, "AnimatePaletteFromGrPort@1220:0B3F"},  // 89
    {0x120814D5, 0x109816DB, 1, "RestoreMapAfterDialog@1098:16D6"},  // 90
    {0x12081F64, 0x12081B69, 1, "DrawCityLabels@1208:1B66"},  // 91
    {0x12081F64, 0x12081CAB, 1, "DrawCityLabels@1208:1CA8"},  // 92
    {0x122000D2, 0x1048027D, 1, "ShowTextDialog@1048:0278"},  // 93
    {0x122000D2, 0x10881A00, 1, "ShowTextDialog@1088:19FB"},  // 94
    {0x122000D2, 0x11702874, 1, "ShowTextDialog@1170:286F"},  // 95
    {0x122000D2, 0x117029F1, 1, "ShowTextDialog@1170:29EC"},  // 96
    {0x122000D2, 0x11F03B8A, 1, "ShowTextDialog@11F0:3B85"},  // 97
    {0x122000D2, 0x11F03D01, 1, "ShowTextDialog@11F0:3CFC"},  // 98
    {0x122000D2, 0x11F03E4F, 1, "ShowTextDialog@11F0:3E4A"},  // 99
    {0x122000D2, 0x11F0401F, 1, "ShowTextDialog@11F0:401A"},  // 100
    {0x12200156, 0x10E80528, 1, "MenuZ@10E8:0523"},  // 101
    {0x12200156, 0x11E00729, 1, "MenuZ@11E0:0724"},  // 102
    {0x122016FD, 0x10E8056F, 1, "RunTextInputDialog@10E8:056A"},  // 103
};
// clang-format on

namespace {
// The used hooks with an address, in address (= hook) order, for the binary searches.
struct HookIndex {
  uint32_t count = 0;
  std::array<uint32_t, kProbeHookCount> address{};
  std::array<uint16_t, kProbeHookCount> flags{};
};

// The used call-site records with a callee, in table order, and their index in the table.
struct SiteIndex {
  uint32_t count = 0;
  std::array<uint32_t, kProbeCallSiteCount> callee{};
  std::array<int16_t, kProbeCallSiteCount> site{};
};

HookIndex make_hook_index() {
  HookIndex h;
  for (const ProbeHook& p : kProbeHooks) {
    if (p.address == 0) continue;
    h.address[h.count] = p.address;
    h.flags[h.count] = p.flags;
    ++h.count;
  }
  return h;
}

SiteIndex make_site_index() {
  SiteIndex s;
  for (uint32_t i = 0; i < kProbeCallSiteCount; ++i) {
    if (kProbeCallSites[i].callee == 0) continue;
    s.callee[s.count] = kProbeCallSites[i].callee;
    s.site[s.count] = static_cast<int16_t>(i);
    ++s.count;
  }
  return s;
}

const HookIndex g_hooks = make_hook_index();
const SiteIndex g_sites = make_site_index();
}  // namespace

uint16_t probe_hook_flags(uint32_t address) {
  const uint32_t* end = g_hooks.address.data() + g_hooks.count;
  const uint32_t* at = std::lower_bound(g_hooks.address.data(), end, address);
  if (at == end || *at != address) return 0;
  return g_hooks.flags[static_cast<size_t>(at - g_hooks.address.data())];
}

int16_t probe_find_callsite(uint32_t callee, uint32_t return_address) {
  const uint32_t* first = g_sites.callee.data();
  const uint32_t* end = first + g_sites.count;
  for (const uint32_t* at = std::lower_bound(first, end, callee); at != end && *at == callee; ++at) {
    const ProbeCallSite& s = kProbeCallSites[g_sites.site[static_cast<size_t>(at - first)]];
    const bool match = s.exact ? s.return_address == return_address
                               : (s.return_address & 0xFFFFu) == (return_address & 0xFFFFu);
    if (match) return g_sites.site[static_cast<size_t>(at - first)];
  }
  return -1;
}
