// Walking graphics-mod folders: a listing bounded in entries and depth that never follows a link,
// the probe that picks the shallowest Modern pack manifest whatever order the listing gives, the
// scan of a classic mod folder, the manifest search in a ZIP and the check that hashes every file
// a manifest names, and where a Modern pack lies, chosen or in GameData.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host_api.h"
#include "host/host_find.h"
#include "host/host_sha256.h"
#include "modern/modern_routines.h"
#include "startup/intake/intake.h"
#include "startup/intake/intake_mods.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

// Each folder level gets one record on the stack, and list_folder hands every entry of that folder
// to a small adapter that runs the step function and keeps its answer in the record. Subfolders
// recurse through the public function, so the entry counter is shared by pointer across all levels
// and a nonzero answer climbs out through each of them. The manifest check turns the control
// round: the manifest walk calls back into the hashing routine once per named file, and since that
// callback returns nothing, failures travel in the context's error text.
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
  // Folders and links count as well as files, but "." and ".." do not. The counter rises before
  // the test, so entry 1000000 still passes and the next one ends the walk.
  if (++*walk.counter > kIntakeWalkEntryLimit)
    return intake_path_message(walk.msg, walk.msg_size, "The folder %s holds too many files to be a graphics mod.",
                               walk.folder.c_str(), nullptr);
  const std::u16string path = walk.folder + u"\\" + name;
  // 259 units plus the terminator fill a 260-unit path buffer. One longer path ends the whole walk
  // with a message, even if the entry is a link.
  if (path.size() >= 260)
    return intake_path_message(walk.msg, walk.msg_size, "A file in %s has too long a name.", walk.folder.c_str(),
                               nullptr);
  if (kind == 1) return walk.routine(walk.context, path.c_str(), name, walk.msg, walk.msg_size);
  // Too deep is not an error: a folder at depth 7 still has its subfolders listed at depth 8,
  // while those found at depth 8 are passed over with 0.
  if (kind != 2 || walk.depth >= kIntakeWalkDepthLimit) return 0;  // links are never entered
  return intake_walk_folder(path.c_str(), walk.depth + 1, walk.counter, walk.routine, walk.context, walk.msg,
                            walk.msg_size);
}

// The answer is stored as well as returned because intake_walk_folder ignores what list_folder
// gives back and reads only the record.
int32_t walk_entry(void* context, const char16_t* name, int32_t kind) {
  WalkListing& walk = *static_cast<WalkListing*>(context);
  walk.result = walk_step(context, name, kind);
  return walk.result;
}

// The counterpart of WalkListing for classic mods: files go straight into set instead of to a
// routine, and count runs against the lower kIntakeModScanLimit.
struct ScanListing {
  std::u16string folder;  // without trailing separators
  uint32_t depth;
  uint32_t* count;
  ModSet* set;
  char* msg;
  uint32_t msg_size;
  int32_t result;
};

// A classic mod file's name: under 13 characters, all printable ASCII without spaces.
bool plain_short_name(const char16_t* name) {
  size_t n = 0;
  // With twelve characters, index 12 is the terminator and the name passes; a thirteenth makes n
  // reach 12 inside the loop and fails it. scan_step's narrow buffer depends on this bound.
  for (; name[n] != 0; ++n)
    if (name[n] < 33 || name[n] > 126 || n >= 12) return false;
  return n > 0;
}

int32_t scan_step(ScanListing& scan, const char16_t* name, int32_t kind) {
  if (startup_u16_equal(name, u".") || startup_u16_equal(name, u"..")) return 0;
  if (++*scan.count > kIntakeModScanLimit)
    return intake_path_message(scan.msg, scan.msg_size, "The folder %s holds too many files to be a graphics mod.",
                               scan.folder.c_str(), nullptr);
  const std::u16string path = scan.folder + u"\\" + name;
  if (kind == 2) {
    // Unlike walk_step, a folder whose path is too long is skipped here rather than ending the
    // scan.
    if (scan.depth >= kIntakeWalkDepthLimit || path.size() >= 260) return 0;
    return intake_scan_mod_folder(path.c_str(), scan.depth + 1, scan.count, scan.set, scan.msg, scan.msg_size);
  }
  if (kind != 1) return 0;  // links are never entered
  char narrow[16];
  int32_t index = -1;
  if (!plain_short_name(name)) {
    // Files that are no part of a classic mod are counted and do not fail the scan, so a readme
    // beside the mod does no harm.
    ++scan.set->ignored;
    return 0;
  }
  // The loop runs through the terminator, at most 13 bytes into 16. The casts lose nothing because
  // plain_short_name let only printable ASCII through.
  for (size_t i = 0; i <= startup_u16_length(name); ++i) narrow[i] = static_cast<char>(name[i]);
  if (options_routines.mod_file_kind(narrow, &index) == 0) {
    ++scan.set->ignored;
    return 0;
  }
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  // The length is tested first so that an overlong path is never opened. Here a recognised mod
  // file that cannot be read, or is larger than kModFileLimit, ends the scan, since a set lacking
  // it would be incomplete.
  if (path.size() >= 260 || intake_read_whole_file(path.c_str(), kModFileLimit, &bytes, &size) != 0)
    return intake_path_message(scan.msg, scan.msg_size, "%s cannot be read.", path.c_str(), nullptr);
  const int32_t added = options_routines.mod_add_file(scan.set, narrow, bytes, size, scan.msg, scan.msg_size);
  // Freed before the answer is looked at, so success and failure both release the buffer.
  host_free(bytes);
  return added;
}

int32_t scan_entry(void* context, const char16_t* name, int32_t kind) {
  ScanListing& scan = *static_cast<ScanListing*>(context);
  scan.result = scan_step(scan, name, kind);
  return scan.result;
}

// A manifest name that stays inside its pack: no empty, "." or ".." segment, no leading
// separator, no ":". The manifest walk promises as much; this keeps the promise here too.
bool stays_in_pack(const char* name) {
  if (name[0] == 0) return false;
  const char* segment = name;
  for (const char* c = name;; ++c) {
    if (*c == ':') return false;
    // The terminator closes a segment like a separator does, so the last segment is checked too.
    // "a/../b" fails at its second slash, where the segment is ".."; "a//b" and "a/" fail on an
    // empty segment; "a/...b" passes.
    if (*c == '/' || *c == '\\' || *c == 0) {
      const size_t n = static_cast<size_t>(c - segment);
      if (n == 0 || (n == 1 && segment[0] == '.') || (n == 2 && segment[0] == '.' && segment[1] == '.')) return false;
      if (*c == 0) return true;
      segment = c + 1;
    }
  }
}

void pack_file_failed(IntakePackContext& pack, const char* name) {
  std::snprintf(pack.error, sizeof pack.error, "A file of the Modern pack cannot be read: %s", name);
}

// A plain byte search without parsing: the marker counts wherever it stands in the file. Adding to
// at, rather than subtracting from size, keeps the unsigned arithmetic right when the file is
// shorter than the marker.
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
  // Trailing separators were stripped first, so "D:\mods\" and "D:\mods" both give "D:\mods\*" and
  // the joined paths never hold a doubled backslash at that point.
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
  // An unreadable or oversized manifest only drops out as a candidate; a nonzero return would end
  // the search before others are seen.
  if (intake_read_whole_file(path, kIntakeManifestLimit, &bytes, &size) != 0) return 0;
  if (holds_marker(bytes, size)) {
    uint32_t depth = 0;
    // The depth is counted over the full path. That is enough for comparing, because all
    // candidates of a walk share the same top folder: "D:\m\manifest.json" gives 2 and
    // "D:\m\a\manifest.json" gives 3.
    for (const char16_t* c = path; *c != 0; ++c) depth += *c == u'\\' ? 1 : 0;
    // The strict comparison keeps the first manifest met among equals in depth. The depth is
    // updated only once the path has been copied, so the two fields stay in step.
    if (depth < probe.best_depth && startup_u16_copy(probe.best_path, 260, path) == 0) probe.best_depth = depth;
  }
  host_free(bytes);
  return 0;
}

int32_t intake_mod_path(const char16_t* path, char16_t out[260]) {
  out[0] = 0;
  if (path == nullptr || path[0] == 0 || startup_u16_length(path) >= 260) return -1;
  const int32_t kind = startup_system().path_kind(path);
  // A ZIP is taken by its extension alone; its contents are not looked at here.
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
  // The walk's result is not used. The probe itself always returns 0, so only a limit can end the
  // walk early, and a manifest found before that still counts.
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
  // The ZIP is asked for first, so it wins when both it and the folder exist.
  if (host_find_file(gamedata, "qor-modern.zip", 0, out, 260) == 1) return 1;
  if (host_find_file(gamedata, "qor-modern", 1, out, 260) == 1) return 1;
  // The failed searches were given out as their buffer, so it is emptied again for the caller.
  out[0] = 0;
  return 0;
}

int32_t intake_scan_mod_folder(const char16_t* folder, uint32_t depth, uint32_t* count, ModSet* set, char* msg,
                               uint32_t msg_size) {
  ScanListing scan{folder, depth, count, set, msg, msg_size, 0};
  while (!scan.folder.empty() && (scan.folder.back() == u'\\' || scan.folder.back() == u'/')) scan.folder.pop_back();
  const std::u16string pattern = scan.folder + u"\\*";
  if (pattern.size() >= 260) return intake_path_message(msg, msg_size, "The folder %s has too long a name.", folder,
                                                        nullptr);
  startup_system().list_folder(pattern.c_str(), scan_entry, &scan);  // one that cannot start holds nothing
  return scan.result;
}

int32_t intake_hash_update(void* context, const uint8_t* bytes, uint64_t length) {
  sha256_update(static_cast<Sha256Context*>(context), bytes, length);
  return 0;
}

void intake_hash_pack_file(void* context, const char* name) {
  IntakePackContext& pack = *static_cast<IntakePackContext*>(context);
  // The manifest walk cannot be stopped from here, so after the first failure the remaining names
  // fall through and the first error text survives.
  if (pack.error[0] != 0 || !stays_in_pack(name)) return;
  Sha256Context sha;
  sha256_init(&sha);
  if (pack.archive != nullptr) {
    // Names are relative to the manifest: with the prefix "hd/", the name "tex/a.png" is looked up
    // as "hd/tex/a.png".
    const std::string entry = std::string(pack.prefix) + name;
    const int64_t index = zipf_find(pack.archive, entry.c_str());
    // A named file that is absent adds no digest and raises no error; the folder branch treats a
    // missing file the same way. Only a file that exists but fails to read is an error.
    if (index < 0) return;
    if (zipf_read_to(pack.archive, static_cast<uint64_t>(index), intake_hash_update, &sha, pack.error,
                     sizeof pack.error) != 0)
      return;
  } else {
    char16_t relative[261];
    const int32_t units = startup_utf8_decode(reinterpret_cast<const uint8_t*>(name), std::strlen(name), relative, 259);
    if (units < 0) return;
    relative[units] = 0;
    std::u16string path = pack.folder;
    while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
    path += u'\\';
    for (int32_t i = 0; i < units; ++i) path += relative[i] == u'/' ? u'\\' : relative[i];
    if (path.size() > 259 || startup_system().path_kind(path.c_str()) != 1) return;
    const StartupSystemOps& ops = startup_system();
    const intptr_t file = ops.open_read(path.c_str());
    if (file == -1) return pack_file_failed(pack, name);
    auto* piece = static_cast<uint8_t*>(host_calloc(kIntakePackPiece));
    for (;;) {
      const int32_t got = ops.read_piece(file, piece, kIntakePackPiece);
      if (got < 0) pack_file_failed(pack, name);
      // Both the end of the file and an error leave through here, so the piece is freed and the
      // file closed before the error is examined.
      if (got <= 0) break;
      sha256_update(&sha, piece, static_cast<uint64_t>(got));
    }
    host_free(piece);
    ops.close_file(file);
    if (pack.error[0] != 0) return;
  }
  uint8_t digest[32];
  sha256_final(&sha, digest);
  // The digest is filed under the manifest's own spelling of the name, not the disk path or
  // archive entry, so a pack gives the same entries as a folder and as a ZIP.
  options_routines.mod_identity_add_digest(pack.identity, name, digest);
}

int32_t intake_check_manifest(IntakePackContext* context, const uint8_t* bytes, uint64_t size, char* msg,
                              uint32_t msg_size) {
  options_routines.mod_identity_add_file(context->identity, "manifest.json", bytes, size);
  // Must be empty before the walk, since intake_hash_pack_file does nothing while an error is set.
  context->error[0] = 0;
  if (modern_routines.pack_manifest_walk(bytes, size, intake_hash_pack_file, context) < 0)
    return intake_message(msg, msg_size, "The Modern pack's manifest.json is not valid JSON.");
  if (context->error[0] != 0) return intake_message(msg, msg_size, context->error);
  return 0;
}

int32_t intake_find_pack_in_zip(const char16_t* path, ModIdentity* identity, char* msg, uint32_t msg_size) {
  char ansi[780];
  // The converted name is not used afterwards. The call only turns away paths that have no ANSI
  // form, not even through their short path.
  if (intake_ansi_path(path, ansi, sizeof ansi) != 0)
    return intake_path_message(msg, msg_size, "The graphics mod %s has a name this program cannot open.", path,
                               nullptr);
  ZipFile archive{};
  char reason[600];
  if (zipf_open(&archive, path, reason, sizeof reason) != 0) return intake_message(msg, msg_size, reason);
  uint8_t* best = nullptr;
  uint64_t best_size = 0;
  uint64_t best_index = 0;
  uint32_t best_depth = UINT32_MAX;
  for (uint64_t i = 0; i < archive.count; ++i) {
    const ZipFileEntry& entry = archive.entries[i];
    if (entry.is_directory) continue;
    const size_t length = std::strlen(entry.name);
    static constexpr char kManifest[] = "/manifest.json";
    const char* tail = length >= 13 ? entry.name + length - 13 : nullptr;
    // The tail is the last 13 characters, the length of "manifest.json". The character before it
    // must be a slash, or "oldmanifest.json" would match too.
    if (tail == nullptr || !intake_equal_nocase(std::u16string(tail, tail + 13).c_str(), kManifest + 1) ||
        (length > 13 && entry.name[length - 14] != '/'))
      continue;
    uint32_t depth = 0;
    for (size_t c = 0; c < length; ++c) depth += entry.name[c] == '/' ? 1 : 0;
    // Tested before reading, so entries that could not win are never unpacked; at equal depth the
    // earlier entry stays.
    if (depth >= best_depth) continue;
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    // An entry declaring more than the folder path's cap is a read failure, never an allocation.
    if (zipf_read(&archive, i, kIntakeManifestLimit, &bytes, &size, reason, sizeof reason) != 0) continue;
    if (holds_marker(bytes, static_cast<uint32_t>(size))) {
      // best owns the leading candidate's bytes, so the one it replaces is released here and the
      // last one after the check.
      host_free(best);
      best = bytes;
      best_size = size;
      best_index = i;
      best_depth = depth;
    } else {
      host_free(bytes);
    }
  }
  int32_t result = 0;
  if (best != nullptr) {
    auto* pack = static_cast<IntakePackContext*>(host_calloc(sizeof(IntakePackContext)));
    pack->identity = identity;
    pack->archive = &archive;
    const char* name = archive.entries[best_index].name;
    const size_t prefix = std::strlen(name) - 13;
    // The context came zeroed and at most 779 bytes are copied, so the prefix is always
    // terminated. "hd/manifest.json" has 16 characters and leaves "hd/"; a manifest at the root
    // leaves it empty.
    std::memcpy(pack->prefix, name, prefix < sizeof pack->prefix ? prefix : sizeof pack->prefix - 1);
    result = intake_check_manifest(pack, best, best_size, msg, msg_size) != 0 ? -1 : 1;
    host_free(pack);
    host_free(best);
  }
  // Closed only after the check, because intake_hash_pack_file reads the named files through this
  // archive.
  zipf_close(&archive);
  return result;
}
