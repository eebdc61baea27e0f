// The start-up side of the Modern mod kit: the files the kit writer asks for, remembering the kit's
// folder in the settings, and the report of what was written. The page, the pictures and the
// screen capture are the kit writer's (options/).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "startup/intake/intake.h"
#include "startup/settings_store.h"
#include "startup/startup_mods.h"
#include "startup/startup_mods_detail.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

// The largest int32_t, because startup_kit_write compares the written count with the size as
// int32_t.
constexpr uint64_t kKitFileLimit = 2147483647;

// Widens byte by byte, so it is right for ASCII only; names that may hold UTF-8 go through
// startup_kit_path.
std::u16string u16_of(const char* ascii) { return std::u16string(ascii, ascii + std::strlen(ascii)); }
std::u16string number(int64_t n) { return u16_of(std::to_string(n).c_str()); }

// This and kit_exists_routine are the callbacks placed in KitWriterContext, so the kit writer
// reaches the disk only through the path rules below.
int32_t kit_write_routine(const char16_t* folder, const char* name, const uint8_t* bytes, uint64_t size) {
  return startup_kit_write(folder, name, bytes, size);
}
int32_t kit_exists_routine(const char16_t* folder, const char* name) { return startup_kit_exists(folder, name); }

// full stands for a page written in this run, shot for a captured screen. With both, the first
// part ends in a blank line and the second follows it; without a shot, that place explains how to
// get one.
std::u16string report_text(const char16_t* folder, bool full, bool shot, const KitWriterStats& stats) {
  std::u16string report;
  if (full) {
    report = u"The Modern mod kit is in " + std::u16string(folder) +
             u".\n\nOpen index.html in a web browser: it lists the " + number(stats.listed) +
             u" pictures, tiles, fonts and colours a Modern pack can supply, with the Windows picture of each (" +
             number(stats.cut) + u" cut from your game files" +
             (stats.unreadable > 0 ? u"; some could not be read" : u"") +
             u") and a check for a pack you make.\n\n" +
             (shot ? u""
                   : u"Pictures of where each item is used need the Modern graphics prepared from the start: restart "
                     u"qor64 (it remembers the kit), then use \u201cAdd screen to mod kit\u201d.");
  }
  if (shot) {
    report += u"This screen shows " + number(stats.seen) + u" of the items; " + number(stats.new_context) +
              u" new pictures of where they are used were added (" + number(stats.with_context) +
              u" items have one now).  Go to other screens and choose \u201cAdd screen to mod kit\u201d in the window "
              u"menu (Alt+Space) to add theirs.";
  }
  if (stats.write_failures > 0) report += u"\n\nSome files could not be written.";
  // Keeps the box text to 2,047 units, however long the folder's path makes it.
  if (report.size() > 2047) report.resize(2047);
  return report;
}

}  // namespace

int32_t startup_kit_path(const char16_t* folder, const char* name, char16_t out[260]) {
  out[0] = 0;
  char16_t wide[260];
  // Decodes at most 259 units and adds no zero, so the copy loop below counts to n. A name that is
  // not valid or is too long gives -1 with out empty.
  const int32_t n = startup_utf8_decode(reinterpret_cast<const uint8_t*>(name), std::strlen(name), wide, 259);
  if (n < 0) return -1;
  std::u16string path(folder);
  // Folder, backslash and name must fit in 259 units plus the zero: a folder of 200 units takes a
  // name of 58 (200 + 1 + 58 = 259), while one of 59 is refused.
  if (path.size() + 1 + static_cast<size_t>(n) > 259) return -1;
  path += u'\\';
  for (int32_t i = 0; i < n; ++i) path += wide[i] == u'/' ? u'\\' : wide[i];
  return startup_u16_copy(out, 260, path.c_str());
}

int32_t startup_kit_exists(const char16_t* folder, const char* name) {
  char16_t path[260];
  // Only path kind 1 counts as present; a path that cannot be built counts as absent.
  return startup_kit_path(folder, name, path) == 0 && startup_system().path_kind(path) == 1 ? 1 : 0;
}

int32_t startup_kit_write(const char16_t* folder, const char* name, const uint8_t* bytes, uint64_t size) {
  char16_t path[260];
  if (size > kKitFileLimit || startup_kit_path(folder, name, path) != 0) return -1;
  if (std::strchr(name, '/') != nullptr) {
    // For "pics/a.png" in "D:\kit" the path is "D:\kit\pics\a.png", and cutting it at the last
    // backslash gives the folder to create, "D:\kit\pics".
    std::u16string level(path);
    level.resize(level.rfind(u'\\'));
    startup_system().create_folder(level.c_str());  // a failure shows in the file's own create
  }
  const intptr_t file = startup_system().create_file(path);
  if (file == -1) return -1;
  // An empty file needs no write: written stays 0, equals size and counts as success. The handle
  // is closed before the count is judged, so a short write does not leave it open.
  const int32_t written = size == 0 ? 0 : startup_system().write_file(file, bytes, static_cast<uint32_t>(size));
  startup_system().close_file(file);
  return written == static_cast<int32_t>(size) ? 0 : -1;
}

void startup_remember_kit(const char16_t* folder) {
  // The folder is remembered for this run first, whether or not the setting can be stored.
  mods_detail::set_u16(mod_selection.kit_folder, 260, folder);
  SettingsStore& store = settings_store();
  // The key is set in a copy, so a refused value leaves the live store as it was; only a good copy
  // is committed.
  auto copy = std::make_unique<SettingsStore>(store);
  if (settings_set(copy.get(), "mod_kit", folder) == 0) settings_commit(&store, copy.get());
}

// Returns 0 only when the folder, or for a full kit the page, cannot be made. Single files that
// fail are counted in stats and reported, and the result is still 1.
int32_t startup_write_mod_kit(void* owner, const char16_t* folder, int32_t full) {
  KitWriterContext context{folder, kit_write_routine, kit_exists_routine};
  KitWriterStats stats{};
  if (startup_system().create_folder(folder) < 0) {
    mods_detail::box(owner, u"The mod kit's folder cannot be created.", kModBoxError);
    return 0;
  }
  bool written_full = false;
  if (full) {
    if (options_routines.kit_write_index(&context, &stats) != 0) {
      mods_detail::box(owner, u"The mod kit's page cannot be written in that folder.", kModBoxError);
      return 0;
    }
    options_routines.kit_write_pictures(&context, &stats);
    written_full = true;
  } else if (!startup_kit_exists(folder, "index.html")) {
    options_routines.kit_write_index(&context, &stats);
    options_routines.kit_write_pictures(&context, &stats);
    written_full = true;
  }
  KitScreenCapture capture{};
  // The capture is freed only when it succeeded. Without one, the context pictures are skipped and
  // the report says so.
  const bool shot = options_routines.kit_screen_capture(&capture) == 0;
  if (shot) {
    options_routines.kit_write_context_pictures(&context, &capture, &stats);
    options_routines.kit_screen_free(&capture);
  }
  // Comes after the early returns, so a folder that could not be used does not replace the
  // remembered one.
  startup_remember_kit(folder);

  // In console mode the counts go to stderr as one line in place of the box, so nothing waits for
  // a click.
  if (mod_selection.kit_console) {
    std::fprintf(stderr, "mod kit: page %d refs %d ref_fail %d seen %d new %d have %d write_fail %d shot %d\n",
                 written_full ? 1 : 0, static_cast<int>(stats.cut), static_cast<int>(stats.unreadable),
                 static_cast<int>(stats.seen), static_cast<int>(stats.new_context),
                 static_cast<int>(stats.with_context), static_cast<int>(stats.write_failures), shot ? 1 : 0);
    std::fflush(stderr);
  } else {
    mods_detail::box(owner, report_text(folder, written_full, shot, stats), kModBoxInformation);
  }
  return 1;
}
