// The intake's shared small services: edition names, path and text conversions, messages with
// a path in them, whole-file reads with a limit, the write check, final paths and the removal of
// legacy settings keys.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host_api.h"
#include "host/host_find.h"
#include "host/host_shell_state.h"
#include "startup/intake/intake.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

// Text is held as UTF-16 and converted at the edges: to code page 1252 for messages, to and from
// UTF-8, and to the ANSI code page for paths that need it. File system work goes through the
// startup_system() table and the host_ calls. Path results go into 260-unit buffers, which hold
// 259 units and a terminator, and a result that does not fit is refused rather than cut. The
// message builders always return -1, so a caller can report and fail in one return statement.
constexpr const char* kKindNames[kIntakeKindCount] = {"Windows", "DOS",   "Amiga", "Atari ST",
                                                      "PC-98",   "SNES",  "Custom music and sound"};
// Indexed by the same kind number as kKindNames, so both tables must keep the same order.
constexpr const char* kKindZips[kIntakeKindCount] = {"Qor-Windows.zip", "Qor-DOS.zip",  "Qor-Amiga.zip",
                                                     "Qor-AtariST.zip", "Qor-PC98.zip", "Qor-SNES.zip",
                                                     "CustomMusicSfx.zip"};

// Folds A-Z only; accented letters compare exactly as they are.
char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool copy_out(const std::u16string& text, char16_t* out, size_t units) {
  // units includes the terminator, so 260 accepts at most 259 characters. Too long a text leaves
  // out empty, never cut short.
  if (text.size() + 1 > units) {
    out[0] = 0;
    return false;
  }
  std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
  out[text.size()] = 0;
  return true;
}

std::u16string without_trailing_separators(const char16_t* path) {
  std::u16string text(path);
  while (!text.empty() && (text.back() == u'\\' || text.back() == u'/')) text.pop_back();
  return text;
}

// The code page 1252 byte of a unit, or 0 when it has none.
uint8_t cp1252_byte(char16_t unit) {
  // Outside 0x80 to 0x9F the code page agrees with Unicode, so the unit is the byte. Within that
  // range the table is searched backwards: the euro sign, U+20AC, is found at 0x80.
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<uint8_t>(unit);
  for (uint32_t b = 0x80; b < 0xA0; ++b)
    if (startup_cp1252_unit(static_cast<uint8_t>(b)) == unit) return static_cast<uint8_t>(b);
  return 0;
}

}  // namespace

const char* intake_kind_name(uint32_t kind) { return kind < kIntakeKindCount ? kKindNames[kind] : nullptr; }
const char* intake_kind_zip_name(uint32_t kind) { return kind < kIntakeKindCount ? kKindZips[kind] : nullptr; }

int32_t intake_equal_nocase(const char16_t* wide, const char* ascii) {
  for (size_t i = 0;; ++i) {
    const char16_t a = fold(wide[i]);
    // The step through uint8_t keeps bytes above 0x7F from being sign-extended where char is
    // signed. Strings of different length differ at the shorter one's terminator, so neither is
    // read past its end.
    const char16_t b = fold(static_cast<char16_t>(static_cast<uint8_t>(ascii[i])));
    if (a != b) return 0;
    if (a == 0) return 1;
  }
}

int32_t intake_has_extension(const char16_t* path, const char* ext) {
  const size_t units = startup_u16_length(path);
  const size_t ext_units = std::strlen(ext);
  // The path must be longer than the extension: "a.zip" is compared from index 1, while a bare
  // ".zip" does not match.
  return units > ext_units && intake_equal_nocase(path + units - ext_units, ext) ? 1 : 0;
}

void intake_cp1252(const char16_t* path, char out[520]) {
  size_t n = 0;
  // A null path gives an empty string. A character outside the code page becomes "?", and one
  // stored as a surrogate pair becomes two.
  for (; path != nullptr && *path != 0 && n < 519; ++path) {
    const uint8_t byte = cp1252_byte(*path);
    out[n++] = byte != 0 ? static_cast<char>(byte) : '?';
  }
  out[n] = 0;
}

int32_t intake_message(char* msg, uint32_t msg_size, const char* text) {
  if (msg != nullptr && msg_size != 0) std::snprintf(msg, msg_size, "%s", text);
  return -1;
}

// The format must take the path as its first %s, and a second %s is allowed only when text is
// given, because the compiler's format check is switched off here.
int32_t intake_path_message(char* msg, uint32_t msg_size, const char* format, const char16_t* path,
                            const char* text) {
  if (msg == nullptr || msg_size == 0) return -1;
  char converted[520];
  intake_cp1252(path, converted);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  if (text != nullptr)
    std::snprintf(msg, msg_size, format, converted, text);
  else
    std::snprintf(msg, msg_size, format, converted);
#pragma GCC diagnostic pop
  return -1;
}

int32_t intake_kind_message(char* msg, uint32_t msg_size, const char* format, uint32_t kind, const char16_t* path) {
  if (msg == nullptr || msg_size == 0) return -1;
  char converted[520];
  intake_cp1252(path, converted);
  const char* name = intake_kind_name(kind);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // The kind's name comes before the path in the format; an unknown kind prints as nothing.
  std::snprintf(msg, msg_size, format, name != nullptr ? name : "", converted);
#pragma GCC diagnostic pop
  return -1;
}

int32_t intake_utf8_path(const char* utf8, const char16_t* program_folder, char16_t out[260]) {
  out[0] = 0;
  char16_t decoded[261];
  const int32_t n = startup_utf8_decode(reinterpret_cast<const uint8_t*>(utf8), std::strlen(utf8), decoded, 260);
  if (n < 0) return -1;
  decoded[n] = 0;
  // Empty, rooted and drive-letter paths are kept as they stand. Anything else is taken from the
  // program folder: "mods\a" under "C:\Qor" becomes "C:\Qor\mods\a".
  if (n == 0 || decoded[0] == u'\\' || decoded[0] == u'/' || (n >= 2 && decoded[1] == u':')) {
    if (n >= 260) return -1;
    return copy_out(decoded, out, 260) ? 0 : -1;
  }
  const std::u16string whole = without_trailing_separators(program_folder) + u"\\" + decoded;
  return whole.size() <= 259 && copy_out(whole, out, 260) ? 0 : -1;
}

int32_t intake_to_utf8(const char16_t* wide, char* out, uint64_t out_size) {
  // The upper bound keeps the encoded length within the int32_t that the encoder returns.
  if (out_size == 0 || out_size > 0x7FFFFFFFu) return -1;
  const int32_t n = startup_utf8_encode(wide, startup_u16_length(wide), reinterpret_cast<uint8_t*>(out),
                                        static_cast<size_t>(out_size - 1));
  if (n < 0) {
    out[0] = 0;
    return -1;
  }
  out[n] = 0;
  return 0;
}

int32_t intake_ansi_path(const char16_t* wide, char* out, uint64_t out_size) {
  if (out_size == 0 || out_size > 0x7FFFFFFFu) return -1;
  out[0] = 0;
  std::string ansi;
  if (startup_system().to_ansi(wide, &ansi) != 0) {
    // A name the ANSI code page cannot express may still have a short form that it can, so that is
    // tried before giving up.
    std::u16string short_form;
    if (startup_system().short_path(wide, &short_form) != 0 || short_form.size() > 259 ||
        startup_system().to_ansi(short_form.c_str(), &ansi) != 0)
      return -1;
  }
  if (ansi.size() + 1 > out_size) return -1;
  std::memcpy(out, ansi.c_str(), ansi.size() + 1);
  return 0;
}

int32_t intake_program_folder(char16_t out[260]) {
  out[0] = 0;
  char16_t name[261];
  const uint32_t n = startup_system().module_file_name(name, 260);
  // A count that fills the buffer does not show that the path is whole, so it is refused along
  // with 0.
  if (n == 0 || n >= 260) return -1;
  std::u16string text(name, n);
  const size_t cut = text.rfind(u'\\');
  if (cut == std::u16string::npos) return -1;
  text.resize(cut);
  return copy_out(text, out, 260) ? 0 : -1;
}

int32_t intake_gamedata_folder(const char16_t* program_folder, int32_t create, char16_t out[260]) {
  // An existing folder is found first in whatever letter case it has; "GameData" is made only when
  // there is none and create is set.
  if (host_find_file(program_folder, "gamedata", 1, out, 260) == 1) return 0;
  if (!create) return -1;
  const std::u16string made = without_trailing_separators(program_folder) + u"\\GameData";
  if (!copy_out(made, out, 260) || startup_system().create_folder(out) < 0) {
    out[0] = 0;
    return -1;
  }
  return 0;
}

int32_t intake_find_in_gamedata(const char16_t* program_folder, const char* file_name, char16_t out[260]) {
  char16_t folder[260];
  // Looking never creates the folder; a missing GameData simply means the file is not found.
  if (intake_gamedata_folder(program_folder, 0, folder) != 0) return 0;
  return host_find_file(folder, file_name, 0, out, 260) == 1 ? 1 : 0;
}

int32_t intake_read_whole_file(const char16_t* path, uint64_t limit, uint8_t** out_data, uint32_t* out_size) {
  *out_data = nullptr;
  *out_size = 0;
  const StartupSystemOps& ops = startup_system();
  const int32_t kind = ops.path_kind(path);
  if (kind != 1) return -1;
  const int64_t size = ops.file_size(path);
  // -2 tells a file over the limit, or one whose size cannot be had, from the other failures,
  // which give -1. The second bound leaves room for the extra byte within 32 bits.
  if (size < 0 || static_cast<uint64_t>(size) > limit || size > 0xFFFFFFFELL) return -2;
  uint8_t* data = static_cast<uint8_t*>(host_calloc(static_cast<size_t>(size) + 1));
  if (data == nullptr) return -1;
  uint32_t got = 0;
  // A short read counts as a failure, so a file that shrank after its size was taken is not handed
  // on with a zero-filled tail.
  if (ops.read_file(path, data, static_cast<uint32_t>(size), &got) != kStartupReadOk ||
      got != static_cast<uint64_t>(size)) {
    host_free(data);
    return -1;
  }
  // The extra byte ends the data with a zero that out_size does not count, so text can be scanned
  // as a string. The caller frees the buffer with host_free.
  data[size] = 0;
  *out_data = data;
  *out_size = got;
  return 0;
}

int32_t intake_write_check(const char16_t* folder) {
  const StartupSystemOps& ops = startup_system();
  // A missing folder is created by the check itself and stays afterwards.
  if (ops.create_folder(folder) < 0 || ops.path_kind(folder) != 2) return 0;
  const std::u16string base = without_trailing_separators(folder);
  // The backslash and probe name take 22 units and the terminator one, so a base of 237 units is
  // the longest accepted.
  if (base.size() + 23 > 260) return 0;
  const std::u16string probe = base + u"\\qor64-write-check.tmp";
  return ops.write_probe(probe.c_str()) == 0 ? 1 : 0;
}

int32_t intake_final_path(const char16_t* path, char16_t out[260]) {
  out[0] = 0;
  std::u16string final_path;
  if (startup_system().final_path(path, &final_path) != 0 || final_path.size() > 259) return -1;
  return copy_out(final_path, out, 260) ? 0 : -1;
}

int32_t intake_drop_keys(SettingsStore* store, const char* const* keys) {
  // Keys are removed from a copy, and the store is committed only when at least one was really
  // there, so a call with nothing to drop leaves it alone.
  SettingsStore copy = *store;
  int32_t removed = 0;
  for (; *keys != nullptr; ++keys)
    if (settings_remove(&copy, *keys) > 0) ++removed;
  if (removed == 0) return 0;
  return settings_commit(store, &copy) < 0 ? -1 : 0;
}

void intake_show_message(const char* text, uint32_t flags) {
  std::u16string wide;
  // Turns the code page 1252 bytes that the message builders produce back into UTF-16; text beyond
  // 1199 characters is cut.
  for (const char* c = text; *c != 0 && wide.size() < 1199; ++c)
    wide.push_back(startup_cp1252_unit(static_cast<uint8_t>(*c)));
  std::u16string caption;
  for (const char* c = kIntakeCaption; *c != 0; ++c) caption.push_back(static_cast<char16_t>(*c));
  host_message_box(nullptr, wide.c_str(), caption.c_str(), flags);
}
