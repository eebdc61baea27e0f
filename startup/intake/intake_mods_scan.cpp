// Walking graphics-mod folders: a listing bounded in entries and depth that never follows a link,
// the probe that picks the shallowest Modern pack manifest whatever order the listing gives, and
// where a Modern pack lies, chosen or in GameData.
#include <climits>
#include <cstring>
#include <string>

#include "host/host_api.h"
#include "host/host_find.h"
#include "startup/intake/intake.h"
#include "startup/intake/intake_mods.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

struct WalkListing {
  std::u16string folder;  // without trailing separators
  uint32_t depth;
  uint32_t* counter;
  IntakeWalkRoutine routine;
  void* context;
  char* msg;
  uint32_t msg_size;
  int32_t result;  // what ended the walk, 0 while it goes on
};

int32_t walk_step(void* context, const char16_t* name, int32_t kind) {
  WalkListing& walk = *static_cast<WalkListing*>(context);
  if (startup_u16_equal(name, u".") || startup_u16_equal(name, u"..")) return 0;
  if (++*walk.counter > kIntakeWalkEntryLimit)
    return intake_path_message(walk.msg, walk.msg_size, "The folder %s holds too many files to be a graphics mod.",
                               walk.folder.c_str(), nullptr);
  const std::u16string path = walk.folder + u"\\" + name;
  if (path.size() >= 260)
    return intake_path_message(walk.msg, walk.msg_size, "A file in %s has too long a name.", walk.folder.c_str(),
                               nullptr);
  if (kind == 1) return walk.routine(walk.context, path.c_str(), name, walk.msg, walk.msg_size);
  if (kind != 2 || walk.depth >= kIntakeWalkDepthLimit) return 0;  // links are never entered
  return intake_walk_folder(path.c_str(), walk.depth + 1, walk.counter, walk.routine, walk.context, walk.msg,
                            walk.msg_size);
}

int32_t walk_entry(void* context, const char16_t* name, int32_t kind) {
  WalkListing& walk = *static_cast<WalkListing*>(context);
  walk.result = walk_step(context, name, kind);
  return walk.result;
}

bool holds_marker(const uint8_t* bytes, uint32_t size) {
  const uint32_t marker = sizeof kIntakePackMarker - 1;
  for (uint32_t at = 0; at + marker <= size; ++at)
    if (std::memcmp(bytes + at, kIntakePackMarker, marker) == 0) return true;
  return false;
}

}  // namespace

int32_t intake_walk_folder(const char16_t* folder, uint32_t depth, uint32_t* counter, IntakeWalkRoutine routine,
                           void* context, char* msg, uint32_t msg_size) {
  WalkListing walk{folder, depth, counter, routine, context, msg, msg_size, 0};
  while (!walk.folder.empty() && (walk.folder.back() == u'\\' || walk.folder.back() == u'/')) walk.folder.pop_back();
  const std::u16string pattern = walk.folder + u"\\*";
  if (pattern.size() >= 260) return intake_path_message(msg, msg_size, "The folder %s has too long a name.", folder,
                                                        nullptr);
  startup_system().list_folder(pattern.c_str(), walk_entry, &walk);  // one that cannot start holds nothing
  return walk.result;
}

int32_t intake_manifest_probe(void* context, const char16_t* path, const char16_t* name, char*, uint32_t) {
  IntakeProbeState& probe = *static_cast<IntakeProbeState*>(context);
  if (!intake_equal_nocase(name, "manifest.json")) return 0;
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  if (intake_read_whole_file(path, kIntakeManifestLimit, &bytes, &size) != 0) return 0;
  if (holds_marker(bytes, size)) {
    uint32_t depth = 0;
    for (const char16_t* c = path; *c != 0; ++c) depth += *c == u'\\' ? 1 : 0;
    if (depth < probe.best_depth && startup_u16_copy(probe.best_path, 260, path) == 0) probe.best_depth = depth;
  }
  host_free(bytes);
  return 0;
}

int32_t intake_mod_path(const char16_t* path, char16_t out[260]) {
  out[0] = 0;
  if (path == nullptr || path[0] == 0 || startup_u16_length(path) >= 260) return -1;
  const int32_t kind = startup_system().path_kind(path);
  if (kind == 1 && intake_has_extension(path, ".zip")) return startup_u16_copy(out, 260, path);
  std::u16string folder(path);
  if (kind == 1) {
    const size_t cut = folder.rfind(u'\\');
    if (cut == std::u16string::npos) return -1;
    folder.resize(cut);
  } else if (kind != 2) {
    return -1;
  }
  IntakeProbeState probe{};
  probe.best_depth = UINT32_MAX;
  uint32_t counter = 0;
  char discarded[600] = "";
  intake_walk_folder(folder.c_str(), 0, &counter, intake_manifest_probe, &probe, discarded, sizeof discarded);
  if (probe.best_path[0] == 0) return -1;
  std::u16string found(probe.best_path);
  found.resize(found.rfind(u'\\'));  // the walk joins every name with a backslash
  return startup_u16_copy(out, 260, found.c_str());
}

int32_t intake_find_modern_pack(const char16_t* program_folder, char16_t out[260]) {
  out[0] = 0;
  char16_t gamedata[260];
  if (host_find_file(program_folder, "gamedata", 1, gamedata, 260) != 1) return 0;
  if (host_find_file(gamedata, "qor-modern.zip", 0, out, 260) == 1) return 1;
  if (host_find_file(gamedata, "qor-modern", 1, out, 260) == 1) return 1;
  out[0] = 0;
  return 0;
}
