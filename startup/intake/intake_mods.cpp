// Graphics mods as the intake sees them: a mod's identity (the files by which two copies are
// known to be the same mod), loading a classic mod into a set, copying a mod into GameData as
// one ZIP that is read back and compared before it takes a name nothing else holds, and the
// list file graphics-mods.cfg with the move of the old single-mod setting into it.
#include <cstring>
#include <string>

#include "host/host_api.h"
#include "host/host_find.h"
#include "startup/intake/intake.h"
#include "startup/intake/intake_mods.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

// The copy grows under this one fixed name and gets its real name after it has been read back, so
// an interrupted import never looks like a finished mod.
constexpr char kPartialName[] = "qor64-import-partial.zip";
constexpr char kListName[] = "graphics-mods.cfg";
constexpr uint32_t kListLimit = 67108864;  // 64 MiB

// Each byte becomes one UTF-16 unit, which is right for ASCII text alone; paths and mod names must
// not go through here.
std::u16string wide(const char* ascii) { return std::u16string(ascii, ascii + std::strlen(ascii)); }

// Removes all trailing separators, so a backslash can be added without doubling it. A drive root
// such as "D:\" comes back as "D:".
std::u16string trimmed(const char16_t* path) {
  std::u16string text(path);
  while (!text.empty() && (text.back() == u'\\' || text.back() == u'/')) text.pop_back();
  return text;
}

bool copy_out(const std::u16string& text, char16_t out[260]) {
  return startup_u16_copy(out, 260, text.c_str()) == 0;
}

// The length test refuses a bare ".zip", and path_kind must report a file, so a folder named like
// an archive is handled as a folder.
bool is_zip_file(const char16_t* path) {
  return startup_u16_length(path) > 4 && intake_has_extension(path, ".zip") && startup_system().path_kind(path) == 1;
}

// The folder a file stands for; false when the path has no "\".
bool folder_of(const char16_t* path, std::u16string* out) {
  *out = path;
  // On false, out still holds the whole path; copy_base_name relies on this when it ignores the
  // result.
  const size_t cut = out->rfind(u'\\');
  if (cut == std::u16string::npos) return false;
  out->resize(cut);
  return true;
}

// The question is put in both directions and both must agree, so a match that holds one way alone
// does not make two mods the same.
bool identities_equal(const ModIdentity* a, const ModIdentity* b) {
  return options_routines.mod_identity_equal(a, b) && options_routines.mod_identity_equal(b, a);
}

// The mod's identity read from path is non-empty and equals identity.
bool holds_mod(const char16_t* path, const ModIdentity* identity) {
  ModIdentity held;
  options_routines.mod_identity_init(&held);
  char ignored[256];
  // An empty identity proves nothing: without the count test, two mods in which no files were
  // recognised could pass for the same one.
  const bool same = intake_read_mod(path, &held, ignored, sizeof ignored) == 0 && held.count > 0 &&
                    identities_equal(identity, &held);
  options_routines.mod_identity_free(&held);
  return same;
}

// "Mod-<name>" from the mod's folder or ZIP name, or "Qor-Modern" for a pack.
std::u16string copy_base_name(const char16_t* path, const ModIdentity* identity) {
  if (options_routines.mod_files_kind(identity) & kModKindPack) return u"Qor-Modern";
  std::u16string source = path;
  // A loose file stands for the folder it lies in. "D:\Mods\Trees\oak.png" and "D:\Mods\Trees.zip"
  // both lead to "Mod-Trees".
  if (!is_zip_file(path) && startup_system().path_kind(path) == 1) folder_of(path, &source);
  source = trimmed(source.c_str());
  const size_t slash = source.find_last_of(u"\\/");
  std::u16string name = slash == std::u16string::npos ? source : source.substr(slash + 1);
  if (name.size() > 4 && intake_has_extension(name.c_str(), ".zip")) name.resize(name.size() - 4);
  // The limit leaves room in a 260-unit path for the folder, the "Mod-" prefix, a number and the
  // extension. If the cut falls inside a surrogate pair, the leading half is dropped as well.
  if (name.size() > 80) {
    name.resize(80);
    if (name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();  // never half a character
  }
  // Characters that Windows forbids in file names become underscores. For a mod at the root of a
  // drive the name is "D:", which gives "Mod-D_".
  for (char16_t& c : name)
    if (c < 32 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos) c = u'_';
  if (name.empty()) name = u"mod";
  return u"Mod-" + name;
}

// Copies the file at from onto a new file to; 0 or -1.
int32_t copy_whole_file(const char16_t* from, const char16_t* to) {
  const StartupSystemOps& ops = startup_system();
  const intptr_t source = ops.open_read(from);
  if (source == -1) return -1;
  const intptr_t target = ops.create_file(to);
  if (target == -1) {
    ops.close_file(source);
    return -1;
  }
  // One buffer serves the whole copy, so memory use does not grow with the size of the file.
  auto* piece = static_cast<uint8_t*>(host_calloc(kImportCopyBufferBytes));
  int32_t result = 0;
  for (;;) {
    const int32_t got = ops.read_piece(source, piece, kImportCopyBufferBytes);
    // Zero bytes read is the normal end and a negative count is an error. A write that takes fewer
    // bytes than were read also counts as failure, as on a full disk.
    if (got < 0 || (got > 0 && ops.write_file(target, piece, static_cast<uint32_t>(got)) != got)) result = -1;
    if (got <= 0 || result != 0) break;
  }
  // Flushing comes before success is reported, since a write error may show up only at this point.
  // After a failure the unfinished target is left for the caller to delete.
  if (result == 0 && ops.flush_file(target) != 0) result = -1;
  host_free(piece);
  ops.close_file(target);
  ops.close_file(source);
  return result;
}

// Writes a folder mod as a new ZIP at partial: 0, 1 when the file cannot be made, 2 too large, -1
// another failure (the partial file deleted in both).
int32_t write_folder_zip(const char16_t* path, const ModIdentity* identity, const char16_t* partial) {
  const StartupSystemOps& ops = startup_system();
  ImportZipWriter writer{};
  writer.file = ops.create_file(partial);
  // Nothing has been allocated or created yet, so this path has nothing to clean up; the caller
  // likewise deletes nothing on 1.
  if (writer.file == -1) return 1;
  writer.copy_buffer = static_cast<uint8_t*>(host_calloc(kImportCopyBufferBytes));
  // A pack is copied file by file from its folder. A classic mod is first loaded through
  // intake_load_mod, so its ZIP holds the merged set under the set's own names, not an image of
  // the folder.
  if (options_routines.mod_files_kind(identity) & kModKindPack) {
    char16_t pack[260];
    if (intake_mod_path(path, pack) != 0) {
      writer.failed = 1;
    } else {
      // prefix_units is the part of each full path to skip, counting the separator. For "D:\Pack"
      // it is 7 + 1 = 8, so "D:\Pack\img\a.png" is stored from "img\a.png" on.
      IntakePackZip context{&writer, static_cast<uint32_t>(trimmed(pack).size() + 1)};
      uint32_t counter = 0;
      char ignored[600];
      if (intake_walk_folder(pack, 0, &counter, intake_zip_add_pack_file, &context, ignored, sizeof ignored) != 0)
        writer.failed = 1;
    }
  } else {
    auto* set = static_cast<ModSet*>(host_calloc(sizeof(ModSet)));
    char ignored[600];
    if (intake_load_mod(path, set, ignored, sizeof ignored) != 0) writer.failed = 1;
    for (int32_t i = 0; i < set->count && !writer.failed; ++i)
      intake_zip_add(&writer, set->files[i].name, set->files[i].data, set->files[i].size, nullptr);
    options_routines.mod_set_free(set);
    host_free(set);
  }
  // Called after a failure too; writer.failed carries the outcome through to the end, so the
  // clean-up below is the same for both cases.
  intake_zip_finish(&writer);
  if (!writer.failed && ops.flush_file(writer.file) != 0) writer.failed = 1;
  // The file has to be closed before delete_file is called on it, because Windows does not
  // normally delete a file through its name while a handle without delete sharing is open.
  ops.close_file(writer.file);
  host_free(writer.copy_buffer);
  host_free(writer.directory);
  if (!writer.failed) return 0;
  ops.delete_file(partial);
  // too_large has its own result because the user can act on it by making a ZIP by hand, whereas
  // -1 is reported as a probable full disk.
  return writer.too_large ? 2 : -1;
}

int32_t list_path(const char16_t* gamedata_folder, std::u16string* out) {
  if (gamedata_folder == nullptr || gamedata_folder[0] == 0) return -1;
  *out = trimmed(gamedata_folder) + u"\\" + wide(kListName);
  return out->size() <= 259 ? 0 : -1;
}

}  // namespace

// The identity must have been initialised, as it is freed before anything else. A manifest, in a
// ZIP or a folder, makes the mod a pack; when none is found the path is loaded as a classic mod.
// Returns 0 with the identity filled, or non-zero with a message.
int32_t intake_read_mod(const char16_t* path, ModIdentity* identity, char* msg, uint32_t msg_size) {
  options_routines.mod_identity_free(identity);
  if (path == nullptr || path[0] == 0 || startup_u16_length(path) >= 260)
    return intake_message(msg, msg_size, "The graphics mod's name is empty or too long.");
  const int32_t kind = startup_system().path_kind(path);
  if (kind == 1 && intake_has_extension(path, ".zip")) {
    // Three outcomes: negative is an error, positive a pack whose identity is now filled, and 0 a
    // ZIP without a pack, which falls through to the classic mod below.
    const int32_t found = intake_find_pack_in_zip(path, identity, msg, msg_size);
    if (found < 0) {
      options_routines.mod_identity_free(identity);
      return -1;
    }
    if (found > 0) {
      options_routines.mod_identity_sort(identity);
      return 0;
    }
  } else {
    std::u16string folder = path;
    if (kind == 0 || (kind == 1 && !folder_of(path, &folder)))
      return intake_path_message(msg, msg_size, "The graphics mod %s cannot be found.", path, nullptr);
    IntakeProbeState probe{};
    // Starting at the largest value lets a manifest at any depth beat it.
    probe.best_depth = UINT32_MAX;
    uint32_t counter = 0;
    if (intake_walk_folder(folder.c_str(), 0, &counter, intake_manifest_probe, &probe, msg, msg_size) != 0) return -1;
    // An empty best_path means that the walk met no manifest; that is no error, and control goes
    // on to the classic mod.
    if (probe.best_path[0] != 0) {
      uint8_t* bytes = nullptr;
      uint32_t size = 0;
      if (intake_read_whole_file(probe.best_path, kIntakeManifestLimit, &bytes, &size) != 0)
        return intake_path_message(msg, msg_size, "%s cannot be read.", probe.best_path, nullptr);
      auto* pack = static_cast<IntakePackContext*>(host_calloc(sizeof(IntakePackContext)));
      // The context borrows the caller's identity, so the check fills it directly, and freeing the
      // context afterwards leaves the identity alone.
      pack->identity = identity;
      std::u16string pack_folder;
      folder_of(probe.best_path, &pack_folder);
      copy_out(pack_folder, pack->folder);
      const int32_t checked = intake_check_manifest(pack, bytes, size, msg, msg_size);
      host_free(pack);
      host_free(bytes);
      if (checked != 0) {
        // A check that fails midway may have added some files; they are freed so that no partial
        // identity can be compared later.
        options_routines.mod_identity_free(identity);
        return -1;
      }
      // Sorting removes the order in which the files were met, which need not be the same for two
      // copies of one mod.
      options_routines.mod_identity_sort(identity);
      return 0;
    }
  }
  // A classic mod: loading it must not leave its remarks in the notes of the mod in use.
  const std::string notes = options_routines.mod_notes();
  auto* set = static_cast<ModSet*>(host_calloc(sizeof(ModSet)));
  const int32_t loaded = intake_load_mod(path, set, msg, msg_size);
  if (loaded == 0) options_routines.mod_identity_from_set(identity, set);
  // After a failed load, intake_load_mod may already have freed the set, so mod_set_free must
  // accept one that is empty.
  options_routines.mod_set_free(set);
  host_free(set);
  // Put back after a failure as well as after a success.
  options_routines.mod_notes_set(notes.c_str());
  return loaded;
}

// The set must be zeroed or hold an earlier result, since it is cleared first. Reading collects
// the files from the ZIP or the folder, and the merge then runs over the complete set. Any failure
// returns non-zero and leaves no files for the caller to use.
int32_t intake_load_mod(const char16_t* path, ModSet* set, char* msg, uint32_t msg_size) {
  options_routines.mod_set_clear(set);
  if (path == nullptr || path[0] == 0 || startup_u16_length(path) >= 260)
    return intake_message(msg, msg_size, "The graphics mod's name is empty or too long.");
  const int32_t kind = startup_system().path_kind(path);
  int32_t result = 0;
  if (kind == 1 && intake_has_extension(path, ".zip")) {
    uint8_t* image = nullptr;
    uint32_t size = 0;
    if (intake_read_whole_file(path, kIntakeModZipLimit, &image, &size) != 0) {
      result = intake_path_message(msg, msg_size, "The graphics mod %s cannot be read.", path, nullptr);
    } else {
      result = options_routines.mod_read_zip(set, image, size, msg, msg_size);
      // The image goes as soon as the ZIP has been read, so the set must not keep pointers into
      // it.
      host_free(image);
    }
  } else {
    std::u16string folder = path;
    if (kind == 0 || (kind == 1 && !folder_of(path, &folder)))
      return intake_path_message(msg, msg_size, "The graphics mod %s cannot be found.", path, nullptr);
    uint32_t count = 0;
    result = intake_scan_mod_folder(folder.c_str(), 0, &count, set, msg, msg_size);
  }
  if (result == 0) result = options_routines.mod_merge(set, msg, msg_size);
  if (result != 0) options_routines.mod_set_free(set);
  return result;
}

// The callback that write_folder_zip hands to intake_walk_folder; context must be an IntakePackZip
// whose prefix fits the folder being walked.
int32_t intake_zip_add_pack_file(void* context, const char16_t* path, const char16_t*, char* msg, uint32_t msg_size) {
  IntakePackZip& pack = *static_cast<IntakePackZip*>(context);
  // 780 bytes are 260 UTF-16 units at up to three UTF-8 bytes each; a surrogate pair takes four
  // bytes for two units and so needs less.
  char name[780];
  if (intake_to_utf8(path + pack.prefix_units, name, sizeof name) != 0)
    return intake_path_message(msg, msg_size, "%s has a name that cannot be stored.", path, nullptr);
  // Names inside a ZIP use forward slashes, whereas the walk gives Windows paths.
  for (char* c = name; *c != 0; ++c)
    if (*c == '\\') *c = '/';
  // No data is passed, just the path, so the writer takes the contents from the file and a large
  // pack need not be held in memory.
  intake_zip_add(pack.writer, name, nullptr, 0, path);
  return pack.writer->failed ? -1 : 0;
}

// Returns 0 with the full path, the path for the list and whether a new file was made. The
// identity must be the one read from path, because both the search for an existing copy and the
// final check compare against it.
int32_t intake_import_mod(const char16_t* program_folder, const char16_t* path, const ModIdentity* identity,
                          char16_t out_copy_path[260], char16_t out_list_path[260], int32_t* out_copied, char* msg,
                          uint32_t msg_size) {
  out_copy_path[0] = 0;
  out_list_path[0] = 0;
  *out_copied = 0;
  if (path == nullptr || path[0] == 0 || startup_u16_length(path) >= 260)
    return intake_message(msg, msg_size, "The graphics mod's name is empty or too long.");
  const bool zip = is_zip_file(path);
  const StartupSystemOps& ops = startup_system();

  char16_t found[260];
  std::u16string gamedata;
  // An existing folder keeps the spelling it has on disk; the name GameData is used when none is
  // found.
  if (host_find_file(program_folder, "gamedata", 1, found, 260) == 1) {
    gamedata = found;
  } else {
    // "\GameData" is 9 units and the terminating zero one more. A program folder of 250 units just
    // fits in 260, and one of 251 is refused.
    if (startup_u16_length(program_folder) + 10 > 260)
      return intake_path_message(msg, msg_size, "The folder %s has too long a name.", program_folder, nullptr);
    gamedata = trimmed(program_folder) + u"\\GameData";
  }
  if (host_original_dir_test(program_folder) || !intake_write_check(gamedata.c_str()))
    return intake_path_message(msg, msg_size,
                               "The mod could not be copied: the GameData folder in %s cannot be written. Move qor64 "
                               "to a folder you can write to, or copy the mod there yourself.",
                               program_folder, nullptr);
  const std::u16string folder = trimmed(gamedata.c_str());

  // A ZIP already lying in GameData is listed where it is.
  char16_t final_zip[260], final_gamedata[260];
  if (zip && intake_final_path(path, final_zip) == 0 && intake_final_path(gamedata.c_str(), final_gamedata) == 0) {
    // The backslash at the end keeps a neighbour such as "GameData2" from matching.
    const std::u16string inner = trimmed(final_gamedata) + u"\\";
    const std::u16string candidate = final_zip;
    bool inside = candidate.size() > inner.size();
    for (size_t i = 0; inside && i < inner.size(); ++i) {
      const char16_t a = candidate[i] >= u'A' && candidate[i] <= u'Z' ? candidate[i] + 32 : candidate[i];
      const char16_t b = inner[i] >= u'A' && inner[i] <= u'Z' ? inner[i] + 32 : inner[i];
      inside = a == b;
    }
    // With inner "C:\Qor\GameData\", 16 units, the file "C:\Qor\GAMEDATA\Trees.zip" is listed as
    // "GameData\Trees.zip". A further backslash would mean a subfolder, and such a ZIP is copied
    // like one from elsewhere.
    if (inside && candidate.find(u'\\', inner.size()) == std::u16string::npos) {
      startup_u16_copy(out_copy_path, 260, path);
      copy_out(u"GameData\\" + candidate.substr(inner.size()), out_list_path);
      return 0;
    }
  }

  const std::u16string base = copy_base_name(path, identity);
  // The first try has no number, so the names run "Mod-Trees.zip", "Mod-Trees (2).zip" and so on
  // up to 99.
  for (int32_t n = 1; n <= 99; ++n) {
    std::u16string name = base;
    if (n > 1) name += u" (" + wide(std::to_string(n).c_str()) + u")";
    name += u".zip";
    const std::u16string candidate = folder + u"\\" + name;
    if (candidate.size() > 259)
      return intake_path_message(msg, msg_size, "The folder %s has too long a name.", gamedata.c_str(), nullptr);
    const int32_t kind = ops.path_kind(candidate.c_str());
    // The same mod under this name is reused, with out_copied left at 0, so adding a mod twice
    // makes no second copy.
    if (kind == 1 && holds_mod(candidate.c_str(), identity)) {
      copy_out(candidate, out_copy_path);
      copy_out(u"GameData\\" + name, out_list_path);
      return 0;
    }
    // The name is held by a different mod or by something that is not a file; it is left untouched
    // and the next number is tried.
    if (kind != 0) continue;

    // The partial file lies in the same folder as the final one, so giving it its name is a rename
    // and not another copy.
    const std::u16string partial = folder + u"\\" + wide(kPartialName);
    if (partial.size() > 259)
      return intake_path_message(msg, msg_size, "The folder %s has too long a name.", gamedata.c_str(), nullptr);
    ops.delete_file(partial.c_str());  // what an interrupted copy left
    // A ZIP is copied byte for byte, while a folder is packed anew.
    if (zip) {
      if (copy_whole_file(path, partial.c_str()) != 0) {
        ops.delete_file(partial.c_str());
        return intake_path_message(msg, msg_size,
                                   "The mod could not be copied into GameData in %s (the disk may be full).",
                                   program_folder, nullptr);
      }
    } else {
      const int32_t written = write_folder_zip(path, identity, partial.c_str());
      if (written == 1)
        return intake_path_message(msg, msg_size, "A file cannot be made in GameData in %s.", program_folder, nullptr);
      if (written == 2)
        return intake_message(msg, msg_size,
                              "The mod is too large to be put into one archive by qor64 (more than 4 GB or 65,535 "
                              "files). Make a ZIP of it yourself and add that ZIP.");
      if (written != 0)
        return intake_path_message(msg, msg_size,
                                   "The mod could not be copied into GameData in %s (the disk may be full).",
                                   program_folder, nullptr);
    }
    // The finished file is read back as a mod, which also catches a copy that was written without
    // an error but does not give the same identity.
    if (!holds_mod(partial.c_str(), identity)) {
      ops.delete_file(partial.c_str());
      return intake_path_message(msg, msg_size,
                                 "The copy of the mod in GameData in %s does not match the mod; nothing was added.",
                                 program_folder, nullptr);
    }
    // Another program may have taken the name since path_kind was asked, so the move can fail; the
    // partial file is then removed and nothing is listed.
    if (intake_mod_ops().move_new(partial.c_str(), candidate.c_str()) != 0) {
      ops.delete_file(partial.c_str());
      return intake_path_message(msg, msg_size, "The copy of the mod could not be named in GameData in %s.",
                                 program_folder, nullptr);
    }
    copy_out(candidate, out_copy_path);
    copy_out(u"GameData\\" + name, out_list_path);
    *out_copied = 1;
    return 0;
  }
  return intake_path_message(msg, msg_size, "GameData in %s holds too many copies of this mod's name.",
                             program_folder, nullptr);
}

// Returns 1 when a list was read, 0 when there is none and -1 when the file exists but cannot be
// read. The list is emptied first in all three cases.
int32_t intake_read_mod_list(const char16_t* gamedata_folder, ModList* list) {
  options_routines.mod_list_free(list);
  std::u16string path;
  if (list_path(gamedata_folder, &path) != 0 || startup_system().path_kind(path.c_str()) != 1) return 0;
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  if (intake_read_whole_file(path.c_str(), kListLimit, &bytes, &size) != 0) return -1;
  options_routines.mod_list_read(list, bytes, size);
  host_free(bytes);
  return 1;
}

// The text goes to a temporary file that replaces the list after it has been written, flushed and
// closed. A failure before that leaves the previous list in place.
int32_t intake_write_mod_list(const char16_t* gamedata_folder, const ModList* list) {
  std::u16string path;
  if (list_path(gamedata_folder, &path) != 0) return -1;
  const StartupSystemOps& ops = startup_system();
  if (ops.create_folder(gamedata_folder) < 0) return -1;
  uint32_t length = 0;
  char* text = options_routines.mod_list_write(list, &length);
  if (text == nullptr) return -1;
  const std::u16string temporary = path + u".tmp";
  const intptr_t file = ops.create_file(temporary.c_str());
  int32_t result = file == -1 ? -1 : 0;
  if (result == 0) {
    // An empty list skips the write and still produces a file, of zero length. That matters to
    // intake_migrate_graphics_mod, which acts when there is no list file.
    if ((length > 0 && ops.write_file(file, reinterpret_cast<const uint8_t*>(text), length) !=
                           static_cast<int32_t>(length)) ||
        ops.flush_file(file) != 0)
      result = -1;
    ops.close_file(file);
    if (result == 0 && ops.move_replace(temporary.c_str(), path.c_str()) != 0) result = -1;
    if (result != 0) ops.delete_file(temporary.c_str());
  }
  host_free(text);
  return result;
}

// Returns 1 when the old setting was added to the list, otherwise 0.
int32_t intake_migrate_graphics_mod(const char16_t* gamedata_folder, SettingsStore* settings, ModList* list) {
  // Both 1 and -1 end here: a list that exists has already taken over from the setting, and one
  // that cannot be read must not be replaced by a list of one mod.
  if (intake_read_mod_list(gamedata_folder, list) != 0) return 0;
  const char16_t* legacy = settings_lookup(settings, "graphics_mod");
  char utf8[780];
  if (legacy == nullptr || legacy[0] == 0 || intake_to_utf8(legacy, utf8, sizeof utf8) != 0) return 0;
  ModIdentity none;
  options_routines.mod_identity_init(&none);
  int32_t index = -1;
  if (options_routines.mod_list_add_legacy(list, &index, utf8, &none) != 1) return 0;
  // The setting is removed once the list is on disk. If the write fails, the mod is still in the
  // list in memory for this run, and the setting remains for another attempt.
  if (intake_write_mod_list(gamedata_folder, list) == 0) settings_remove(settings, "graphics_mod");
  return 1;
}
