// The DOS data set: the opening sequence (every file read and checked, the program unpacked and
// its tables resolved, fonts, texts and pictures decoded, the style sheets built) and the
// accessors, which count a miss instead of failing.
#include "formats/dos/dosfmt_data.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "formats/dos/dosfmt_reason.h"
#include "host/host_api.h"
#include "host/host_bytes.h"
#include "host/host_data_source.h"
#include "host/host_pinned.h"
#include "host/host_sha256.h"

namespace {

constexpr const char* kNotFound =
    "Qorvania for DOS was not found (Qor-DOS.zip in the GameData folder beside qor64.exe, or --dos-data).";

// Indexed by counter number, so the order must follow the kDosCount constants. A name inserted in
// the middle would also shift the bare numbers in kIssueCounters, which refer to positions here:
// 11 is "unexplained", 19 is "font_unmapped".
constexpr const char* kCounterNames[kDosCounterCount] = {
    "dos_shape_uncut", "dos_shape_range", "dos_file",      "dos_table",       "dos_font",       "dos_text",
    "dos_closed",      "oob",             "loop_cap",      "no_memory",       "shadow_full",    "unexplained",
    "res_mismatch",    "macro_config",    "macro_full",    "bracket_deep",    "exit_orphan",    "scene_deep",
    "scene_config",    "font_unmapped",   "w_over_n",      "elem_full",       "seq",            "detached",
    "autocontinue",    "adapt",           "pend",          "pair",            "pend_cancel",    "n_clip",
    "setup_text_diff", "colour_nearest",  "prov_unknown"};
// Runs parallel to kIssueCounters: kind 1 is "w_over_n" here and counter 20 there, which carries
// the same name in kCounterNames. Reorder the two lists together.
constexpr const char* kIssueNames[kDosIssueKinds] = {"unexplained", "w_over_n", "font_unmapped", "colour_nearest",
                                                     "prov_unknown"};
// The counters that note an issue, by issue kind.
constexpr int32_t kIssueCounters[kDosIssueKinds] = {11, 20, 19, 31, 32};

// The position is the source number used by DosBinding::pictures and by a sheet's source field, so
// the order is fixed. The names must match the file list exactly, because bound_file compares them
// with strcmp.
constexpr const char* kBoundPictures[5] = {"SP299.PIC", "TER257.PIC", "SP257.PIC", "SPRITES.PIC", "TORCH.PIC"};

// Arrays of kDosFileCount are indexed by file number, and entries of a kind that does not use an
// array stay zero. The set owns file_data, pixels, the parsed texts and the image. The table_data
// pointers are merely cleared on close, never freed.
struct DosDataSet {
  bool open;
  int32_t status;
  int32_t failed_file;
  char message[kDosMessageBytes];
  uint8_t* file_data[kDosFileCount];
  uint32_t file_size[kDosFileCount];
  int32_t program_file;
  DosProgramImage image;
  DosPicture pictures[kDosFileCount];
  uint8_t* pixels[kDosFileCount];
  FontSet fonts;
  DosLineText line_texts[kDosFileCount];
  DosKeyedText keyed_texts[kDosFileCount];
  const uint8_t* table_data[kDosDataTableCount];
  uint32_t table_size[kDosDataTableCount];
};

// Counters, issues and the hook outlive opening and closing.
struct DosDiagnostics {
  // Indexed by counter number. The values are unsigned and wrap on overflow.
  uint32_t counters[kDosCounterCount];
  DosDataIssue issues[kDosIssueRecords];
  int32_t issue_count;
  DosCountHook hook;
};

// Default builders that build no sheets, so the set can open with none installed and callers need
// no null check on g_sheet_builders.
void no_sheets_reset() {}
// Serves as both the VGA and the EGA builder. It reports success and names no failing sheet.
int32_t no_sheets_build(const DosPicture* const*, const uint16_t*, const uint16_t*, int32_t* failing_sheet) {
  if (failing_sheet) *failing_sheet = -1;
  return 0;
}
const DosSheetSource* no_sheet_table(int32_t* count) {
  if (count) *count = 0;
  return nullptr;
}
constexpr DosSheetBuilders kNoSheetBuilders{no_sheets_reset, no_sheets_build, no_sheets_build, no_sheet_table};
const DosSheetBuilders* g_sheet_builders = &kNoSheetBuilders;

// Matches the state free_contents leaves: not open, status kDosNotFound and no failed file. The
// status accessors therefore answer sensibly before the first dos_data_open.
DosDataSet g_set{false, kDosNotFound, -1, {}, {}, {}, 0, {}, {}, {}, {}, {}, {}, {}, {}};
DosDiagnostics g_diag{};

const char* source_text() {
  const char* source = host_dos_data_path();
  return source ? source : "";
}

// Brings the set back to its closed state from any stage of opening, which is why fail can call it
// after a partial open. The sheets are reset first, while the pictures they were built from still
// exist.
void free_contents() {
  g_sheet_builders->reset();
  for (int32_t i = 0; i < kDosFileCount; ++i) {
    host_free(g_set.file_data[i]);
    host_free(g_set.pixels[i]);
    dos_line_text_free(&g_set.line_texts[i]);
    dos_keyed_text_free(&g_set.keyed_texts[i]);
  }
  dos_exe_free(&g_set.image);
  std::memset(&g_set, 0, sizeof(g_set));
  // The memset leaves status 0, which reads as kDosUsable, and file 0 as the failed one, so both
  // must be set again after it.
  g_set.status = kDosNotFound;
  g_set.failed_file = -1;
}

// Declared apart from its definition because GCC does not accept the attribute after the parameter
// list of a definition. The numbers 3 and 4 are the positions of the format and of its first
// argument, counted from 1.
int32_t fail(int32_t status, int32_t file, const char* format, ...) __attribute__((format(printf, 3, 4)));
int32_t fail(int32_t status, int32_t file, const char* format, ...) {
  // Clearing comes first because it also wipes the status, file and message written below. It runs
  // before the text is formatted, so no argument may point into memory the set owns.
  free_contents();
  g_set.status = status;
  g_set.failed_file = file;
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_set.message, sizeof(g_set.message), format, args);
  va_end(args);
  return status;
}

const char* file_name(int32_t n) { return dos_file_entry(n).name; }

int32_t fail_read(int32_t status, int32_t file) {
  const char* name = file_name(file);
  switch (status) {
    case kDosAbsent:
      return fail(status, file, "The DOS graphics profile needs %s, which %s does not hold.", name, source_text());
    case kDosOtherSize:
    case kDosOtherDigest:
      return fail(status, file, "%s in %s is not the file qor64 knows (its size or SHA-256 differs).", name,
                  source_text());
    case kDosUnreadable:
      return fail(status, file, "%s in %s cannot be read.", name, source_text());
    default:
      // Taken when the data source as a whole is missing. The text then says where the data are
      // looked for instead of naming a single file.
      return fail(kDosNotFound, file, "%s", kNotFound);
  }
}

int32_t fail_decode(int32_t file, const char* reason) {
  return fail(kDosUndecodable, file, "%s in %s cannot be decoded (%s).", file_name(file), source_text(), reason);
}

// Reads file n into the set: 0, or the failure status it stands for.
int32_t read_file(int32_t n) {
  const DosFileEntry e = dos_file_entry(n);
  // The buffer belongs to this function until it is stored in g_set. Each failure before that
  // point must free it here, since free_contents cannot see it.
  auto* data = static_cast<uint8_t*>(host_calloc(e.size));
  const int32_t host = host_read_data_file(e.name, data, e.size);
  int32_t status = kDosUsable;
  if (host == 0) {
    // The host has already matched the size, so the digest decides whether this is the expected
    // file.
    status = pinned_match(e.pinned, data, e.size) == 0 ? kDosUsable : kDosOtherDigest;
  } else {
    status = host == 1 ? kDosNotFound : host == 2 ? kDosAbsent : host == 3 ? kDosOtherSize : kDosUnreadable;
  }
  if (status != kDosUsable) {
    host_free(data);
    return status;
  }
  uint32_t size = e.size;
  // Runs after the digest check, so the pinned digest applies to the file as read and a
  // replacement picture or palette may differ from it. Data and size can both change, hence the
  // local size rather than e.size.
  if (e.kind == kDosKindPicture || e.kind == kDosKindPalette) dos_mod_replace(n, e.name, &data, &size);
  g_set.file_data[n] = data;
  g_set.file_size[n] = size;
  return kDosUsable;
}

// Reads the files marked as required and stops at the first failure. Other entries are skipped, so
// their file_data stays null.
int32_t open_files() {
  for (int32_t n = 0; n < kDosFileCount; ++n) {
    if (dos_file_entry(n).membership != kDosRequired) continue;
    int32_t status = read_file(n);
    // Only an absent packed program leads to the unpacked one. A packed program with the wrong
    // size or digest is an error in its own right. If both are absent, the message names the
    // packed file.
    if (n == kDosProgramFile && status == kDosAbsent) {
      status = read_file(kDosUnpackedFile);
      if (status == kDosAbsent) return fail_read(kDosAbsent, kDosProgramFile);
      if (status != kDosUsable) return fail_read(status, kDosUnpackedFile);
      // Tells open_image to load the file directly instead of unpacking it, and makes later
      // messages name the file actually used.
      g_set.program_file = kDosUnpackedFile;
      continue;
    }
    if (status != kDosUsable) return fail_read(status, n);
  }
  return kDosUsable;
}

// Builds the program image and proves it is the expected one before anything reads tables from it.
// The packed and unpacked programs must lead to the same module and the same relocations, so both
// are held to the same two digests.
int32_t open_image() {
  const int32_t program = g_set.program_file;
  const uint8_t* data = g_set.file_data[program];
  const uint32_t size = g_set.file_size[program];
  DosProgramImage& image = g_set.image;
  const int32_t code = program == kDosProgramFile ? dos_exe_unpack(data, size, &image) : dos_exe_load(data, size, &image);
  if (code != kDosDecoded) return fail_decode(program, dos_reason_text(code));
  // Borrowed from file_data, as driver_module is below, so the raw program and driver files have
  // to stay loaded as long as the set is open.
  image.program = data;
  image.program_size = size;
  if (pinned_match(dos_file_entry(kDosRootDigest).pinned, image.module, image.module_size) != 0) {
    return fail_decode(program, "the unpacked image is not QOR_UNP.EXE's");
  }
  // The relocation list as stored: offset then segment, little-endian, four bytes an item.
  auto* items = static_cast<uint8_t*>(host_calloc(uint64_t{image.reloc_count} * 4));
  for (uint32_t i = 0; i < image.reloc_count; ++i) {
    // Written byte by byte in a fixed order so that the digest does not depend on the processor's
    // byte order or on the layout of the relocation struct. Offset 1234h with segment 0010h
    // becomes 34 12 10 00.
    store_le16(items + 4 * i, image.relocations[i].offset);
    store_le16(items + 4 * i + 2, image.relocations[i].segment);
  }
  // The result is kept in a variable so that the temporary list is freed once, whether or not it
  // matched.
  const int32_t relocs = pinned_match(dos_file_entry(kDosRelocDigest).pinned, items, uint64_t{image.reloc_count} * 4);
  host_free(items);
  if (relocs != 0) return fail_decode(program, "the relocations are not QOR_UNP.EXE's");
  if (dos_exe_overlays(data, size, image.image_end, image.overlays) != 0) return fail_decode(program, "its overlays");
  const int32_t driver = dos_exe_header(g_set.file_data[kDosDriverFile], g_set.file_size[kDosDriverFile], 0,
                                        &image.driver);
  if (driver != kDosDecoded) return fail_decode(kDosDriverFile, dos_reason_text(driver));
  image.driver_module = g_set.file_data[kDosDriverFile] + image.driver.header_size;
  // The module starts after the header, so the header is taken off the image size: an image of
  // 4096 bytes with a 512-byte header leaves 3584 bytes at offset 512.
  image.driver_size = image.driver.image_size - image.driver.header_size;
  return kDosUsable;
}

// Needs the image from open_image. One table that cannot be resolved fails the whole opening, so
// the accessors can rely on every table having been checked.
int32_t open_tables() {
  for (uint32_t t = 0; t < kDosDataTableCount; ++t) {
    const char* why = "";
    if (!dos_descriptor_check(&kDosDataTables[t], &g_set.image, &g_set.table_data[t], &g_set.table_size[t], &why)) {
      const int32_t program = g_set.program_file;
      // The precisions limit the table name to 64 characters and the reason to 80, so neither can
      // crowd the other out of the fixed-size message.
      return fail(kDosNoTable, program, "%s in %s does not hold the data table %.64s (%.80s).", file_name(program),
                  source_text(), kDosDataTables[t].name, why);
    }
  }
  return kDosUsable;
}

// Parses the fonts, then each file whose kind marks it as line text or keyed text. The results go
// under the file's own number, which is how the text accessors find them.
int32_t open_texts() {
  int32_t code = dos_fonts_parse(g_set.file_data[kDosFontFile], g_set.file_size[kDosFontFile], &g_set.fonts);
  if (code != kDosDecoded) return fail_decode(kDosFontFile, dos_reason_text(code));
  for (int32_t n = 0; n < kDosFileCount; ++n) {
    const uint8_t kind = dos_file_entry(n).kind;
    if (kind == kDosKindLineText) {
      code = dos_line_text_parse(g_set.file_data[n], g_set.file_size[n], &g_set.line_texts[n]);
    } else if (kind == kDosKindKeyedText) {
      code = dos_keyed_text_parse(g_set.file_data[n], g_set.file_size[n], &g_set.keyed_texts[n]);
    } else {
      continue;
    }
    if (code != kDosDecoded) return fail_decode(n, dos_reason_text(code));
  }
  return kDosUsable;
}

int32_t open_pictures() {
  // One buffer of the largest size serves every picture in turn. Each decoded picture is copied
  // out at its exact size before the next one overwrites the buffer.
  auto* buffer = static_cast<uint8_t*>(host_calloc(kDosPictureBufferSize));
  for (int32_t n = 0; n < kDosFileCount; ++n) {
    const uint8_t kind = dos_file_entry(n).kind;
    if (kind != kDosKindPicture && kind != kDosKindPalette) continue;
    DosPicture& picture = g_set.pictures[n];
    const int32_t code = dos_pic_decode(g_set.file_data[n], g_set.file_size[n], &picture, buffer);
    if (code != kDosDecoded) {
      // fail_decode releases only what the set owns, and this buffer is not part of it.
      host_free(buffer);
      return fail_decode(n, dos_reason_text(code));
    }
    // A file may decode without pixels, as one that holds just a palette would. Its record is kept
    // and its pixels stay null.
    if (picture.pixels) {
      const uint32_t bytes = uint32_t(picture.width) * uint32_t(picture.height);
      g_set.pixels[n] = static_cast<uint8_t*>(host_calloc(bytes));
      std::memcpy(g_set.pixels[n], buffer, bytes);
      // The record must stop pointing at the shared buffer, which is reused by the next picture
      // and freed at the end.
      picture.pixels = g_set.pixels[n];
    }
    // Drawing reads the decoded record only; the raw bytes are not kept.
    host_free(g_set.file_data[n]);
    // Nulled so that free_contents does not free the block a second time. From here on
    // dos_data_file gives null and size 0 for this file, without counting a miss.
    g_set.file_data[n] = nullptr;
    g_set.file_size[n] = 0;
  }
  host_free(buffer);
  return kDosUsable;
}

// Maps a source number 0 to 4 to its file number: source 2 gives the file listed as SP257.PIC.
// Gives -1 when the list has no such name.
int32_t bound_file(int32_t source) {
  for (int32_t n = 0; n < kDosFileCount; ++n) {
    if (std::strcmp(file_name(n), kBoundPictures[source]) == 0) return n;
  }
  return -1;
}

// Runs last because the builders need the decoded pictures and the colour tables. The set's open
// flag stays false throughout, so the accessors that go through open_or_count still refuse.
int32_t open_sheets() {
  DosBinding binding{};
  uint16_t main_colours[8], second_colours[8];
  g_set.status = kDosUsable;  // the binding is filled from the set being opened
  dos_data_bind(&binding, main_colours, second_colours);
  // Put back at once, so the set does not pass for usable while the sheets are being built.
  g_set.status = kDosNotFound;
  int32_t sheet = -1;
  int32_t code = g_sheet_builders->build_vga(binding.pictures, main_colours, second_colours, &sheet);
  if (code == kDosDecoded) {
    code = g_sheet_builders->build_ega(binding.pictures, main_colours, second_colours, &sheet);
  }
  if (code == kDosDecoded) return kDosUsable;
  int32_t count = 0;
  const DosSheetSource* sheets = g_sheet_builders->table(&count);
  // A failure is blamed on the picture the failing sheet is cut from. Source 2, SP257.PIC, is
  // named when the builder gives no valid sheet index, or when the sheet has type 2 or a source
  // above 4.
  int32_t source = 2;
  if (sheets && sheet >= 0 && sheet < count && sheets[sheet].source <= 4 && sheets[sheet].type != 2) {
    source = sheets[sheet].source;
  }
  return fail_decode(bound_file(source), dos_reason_text(code));
}

// The common guard of the accessors: a call on a closed set is counted and answered with a neutral
// value, so callers need not test the status first.
bool open_or_count() {
  if (g_set.open) return true;
  dos_data_count(kDosCountClosed);
  return false;
}

bool file_ok(int32_t n) { return n >= 0 && n < kDosFileCount; }
bool table_ok(int32_t n) { return n >= 0 && n < static_cast<int32_t>(kDosDataTableCount); }

// Adds one to the record for the key the hook returns, with a separate count per kind. The hook
// must be set; dos_data_count checks that before calling.
void note_issue(int32_t kind) {
  const uint16_t key = g_diag.hook(kind, g_diag.counters);
  DosDataIssue* record = nullptr;
  for (int32_t i = 0; i < g_diag.issue_count && !record; ++i) {
    if (g_diag.issues[i].key == key) record = &g_diag.issues[i];
  }
  if (!record && g_diag.issue_count < kDosIssueRecords) {
    record = &g_diag.issues[g_diag.issue_count++];
    *record = DosDataIssue{key, {}};
  }
  if (!record) {
    // Every record taken: new keys share the overflow record, marked FFFFh.
    for (int32_t i = 0; i < kDosIssueRecords && !record; ++i) {
      // Once an overflow record exists it is found here by its key, so later new keys do not take
      // over another one.
      if (g_diag.issues[i].key == 0xFFFF) record = &g_diag.issues[i];
    }
    if (!record) {
      // The first overflow turns the last record into the shared one, which keeps the counts it
      // already holds.
      record = &g_diag.issues[kDosIssueRecords - 1];
      record->key = 0xFFFF;
    }
  }
  ++record->count[kind];
}

}  // namespace

// Can be called again at any time: it closes the old set first, which makes pointers handed out
// earlier invalid. The stages run in order of dependence, tables needing the image and sheets
// needing pictures and tables. A stage that fails has already gone through fail, so its status is
// simply passed on.
int32_t dos_data_open() {
  free_contents();
  const char* source = host_dos_data_path();
  if (!source || !source[0]) {
    std::snprintf(g_set.message, sizeof(g_set.message), "%s", kNotFound);
    return kDosNotFound;
  }
  int32_t status = open_files();
  if (status == kDosUsable) status = open_image();
  if (status == kDosUsable) status = open_tables();
  if (status == kDosUsable) status = open_texts();
  if (status == kDosUsable) status = open_pictures();
  if (status == kDosUsable) status = open_sheets();
  if (status != kDosUsable) return status;
  g_set.status = kDosUsable;
  g_set.failed_file = -1;
  g_set.message[0] = 0;
  // Set last, so no accessor sees a partly opened set.
  g_set.open = true;
  return kDosUsable;
}

int32_t dos_data_status() { return g_set.status; }

// The fixed text covers a set that was never opened or has been closed, when the message is empty.
const char* dos_data_error_text() { return g_set.status == kDosNotFound ? kNotFound : g_set.message; }

int32_t dos_data_failed_file() { return g_set.failed_file; }

void dos_data_close() { free_contents(); }

const DosProgramImage* dos_data_set() { return g_set.open ? &g_set.image : nullptr; }

int32_t dos_data_program_file() { return g_set.program_file; }

int32_t dos_data_bind(DosBinding* out, uint16_t main_colours[8], uint16_t second_colours[8]) {
  // Tests the status and not the open flag, because open_sheets calls this before the set is open.
  // On -1 the outputs are left untouched.
  if (g_set.status != kDosUsable) return -1;
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t n = bound_file(i);
    out->pictures[i] = n >= 0 ? &g_set.pictures[n] : nullptr;
  }
  for (uint32_t i = 0; i < 8; ++i) {
    // Tables 0 and 1 each supply eight little-endian words, 16 bytes in all; entry 3 is read at
    // byte 6. A table without data gives zeros.
    main_colours[i] = g_set.table_data[0] ? load_le16(g_set.table_data[0] + 2 * i) : 0;
    second_colours[i] = g_set.table_data[1] ? load_le16(g_set.table_data[1] + 2 * i) : 0;
  }
  return 0;
}

const uint8_t* dos_data_file(int32_t n, uint32_t* size) {
  *size = 0;
  if (!open_or_count()) return nullptr;
  if (!file_ok(n)) {
    dos_data_count(kDosCountFile);
    return nullptr;
  }
  *size = g_set.file_data[n] ? g_set.file_size[n] : 0;
  return g_set.file_data[n];
}

// Ignores case for ASCII letters by raising the caller's name only, so the listed names must be in
// capitals. "sp257.pic" finds SP257.PIC, but "SP257" does not, as both strings must end together.
// Works on a closed set too; a null or unknown name counts a miss.
int32_t dos_data_file_index(const char* name) {
  for (int32_t n = 0; name && n < kDosFileCount; ++n) {
    const char* listed = file_name(n);
    size_t i = 0;
    for (; listed[i] && name[i]; ++i) {
      char c = name[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (c != listed[i]) break;
    }
    if (!listed[i] && !name[i]) return n;
  }
  dos_data_count(kDosCountFile);
  return -1;
}

int32_t dos_data_file_valid(int32_t n) {
  if (!open_or_count()) return 0;
  if (file_ok(n)) return 1;
  dos_data_count(kDosCountFile);
  return 0;
}

int32_t dos_data_table_valid(int32_t n) {
  if (!open_or_count()) return 0;
  if (table_ok(n)) return 1;
  dos_data_count(kDosCountTable);
  return 0;
}

const DosPicture* dos_data_picture(int32_t n) {
  if (!open_or_count()) return nullptr;
  // An index out of range takes kind 0, which must stay different from the picture and palette
  // kinds for the test below to reject it.
  const uint8_t kind = file_ok(n) ? dos_file_entry(n).kind : 0;
  if (kind != kDosKindPicture && kind != kDosKindPalette) {
    dos_data_count(kDosCountFile);
    return nullptr;
  }
  return &g_set.pictures[n];
}

// The reverse of dos_data_picture, working from the pointer's position in the array. A copy of a
// record lies outside the array and gives -1. No miss is counted.
int32_t dos_data_picture_index(const DosPicture* picture) {
  if (!picture || picture < g_set.pictures || picture >= g_set.pictures + kDosFileCount) return -1;
  return static_cast<int32_t>(picture - g_set.pictures);
}

const uint8_t* dos_data_table(int32_t n, uint32_t* size) {
  *size = 0;
  if (!open_or_count()) return nullptr;
  if (!table_ok(n)) {
    dos_data_count(kDosCountTable);
    return nullptr;
  }
  *size = g_set.table_size[n];
  return g_set.table_data[n];
}

const uint8_t* dos_data_table_copy(int32_t n, uint32_t element, uint32_t* length) {
  *length = 0;
  if (!open_or_count()) return nullptr;
  const uint8_t* text = nullptr;
  if (table_ok(n)) {
    text = dos_descriptor_string(&kDosDataTables[n], &g_set.image, g_set.table_data[n], element, length);
  }
  if (!text) dos_data_count(kDosCountTable);
  return text;
}

uint16_t dos_data_table_word(int32_t n, uint32_t row) {
  if (!open_or_count()) return 0;
  if (table_ok(n)) {
    const DosTableDescriptor& d = kDosDataTables[n];
    // Computed in 64 bits so that a large row cannot wrap round to a small offset. With a stride
    // of 6, row 3 starts at byte 18 and needs a table of at least 20 bytes.
    const uint64_t at = uint64_t{row} * d.stride;
    if (row < d.count && g_set.table_size[n] >= at + 2) return load_le16(g_set.table_data[n] + at);
  }
  dos_data_count(kDosCountTable);
  return 0;
}

uint8_t dos_data_table_byte(int32_t n, uint32_t offset) {
  if (!open_or_count()) return 0;
  // The offset counts bytes from the start of the table and takes no account of its stride.
  if (table_ok(n) && offset < g_set.table_size[n]) return g_set.table_data[n][offset];
  dos_data_count(kDosCountTable);
  return 0;
}

int32_t dos_data_relocated(uint32_t linear_address) {
  return g_set.open ? dos_exe_relocated(&g_set.image, linear_address) : 0;
}

const DosFont* dos_data_font(int32_t n) {
  if (!open_or_count()) return nullptr;
  const DosFont* font = dos_font_get(&g_set.fonts, n);
  if (!font) dos_data_count(kDosCountFont);
  return font;
}

int32_t dos_data_font_count() { return g_set.open ? g_set.fonts.count : 0; }

int16_t dos_data_char_width(int32_t font, int32_t character) {
  if (!open_or_count()) return 0;
  // A bad font is counted but does not end the call; the width is still whatever
  // dos_font_char_width answers for it. A character outside the font is not counted here.
  if (!dos_font_get(&g_set.fonts, font)) dos_data_count(kDosCountFont);
  return dos_font_char_width(&g_set.fonts, font, character);
}

int32_t dos_data_font_height(int32_t font) {
  if (!open_or_count()) return 0;
  if (!dos_font_get(&g_set.fonts, font)) dos_data_count(kDosCountFont);
  return dos_data_fontset_height(&g_set.fonts, font);
}

uint16_t dos_data_glyph_row(int32_t font, int32_t character, int32_t row) {
  if (!open_or_count()) return 0;
  const DosFont* f = dos_font_get(&g_set.fonts, font);
  // Rows run through both parts of the glyph: with rows_a 8 and rows_b 6, rows 0 to 13 are valid.
  // Both first and last belong to the font.
  if (!f || character < f->first || character > f->last || row < 0 || row >= f->rows_a + f->rows_b) {
    dos_data_count(kDosCountFont);
    return 0;
  }
  return dos_font_glyph_row(&g_set.fonts, font, character, row);
}

uint32_t dos_data_text_lines(int32_t file) {
  if (!open_or_count()) return 0;
  if (!file_ok(file) || dos_file_entry(file).kind != kDosKindLineText) {
    dos_data_count(kDosCountFile);
    return 0;
  }
  return g_set.line_texts[file].line_count;
}

const uint8_t* dos_data_text_line(int32_t file, uint32_t line, uint32_t* length) {
  *length = 0;
  if (!open_or_count()) return nullptr;
  if (!file_ok(file) || dos_file_entry(file).kind != kDosKindLineText) {
    dos_data_count(kDosCountFile);
    return nullptr;
  }
  const DosLineText& text = g_set.line_texts[file];
  if (line >= text.line_count) {
    dos_data_count(kDosCountText);
    return nullptr;
  }
  *length = text.lines[line].length;
  // Points into the set and is valid until it is closed or reopened. Use the length to find the
  // end of the line.
  return text.data + text.lines[line].offset;
}

int32_t dos_data_text_topic(int32_t file, const char* key, const uint8_t** text, uint32_t* size) {
  *text = nullptr;
  *size = 0;
  if (!open_or_count()) return -1;
  // A null key gives -1 without counting, and so does a topic the file lacks, since the parser's
  // answer is passed on as it is.
  if (!key) return -1;
  if (!file_ok(file) || dos_file_entry(file).kind != kDosKindKeyedText) {
    dos_data_count(kDosCountFile);
    return -1;
  }
  return dos_keyed_text_topic(&g_set.keyed_texts[file], key, text, size);
}

const DosKeyedText* dos_data_keyed_text(int32_t file) {
  if (!open_or_count()) return nullptr;
  if (!file_ok(file) || dos_file_entry(file).kind != kDosKindKeyedText) {
    dos_data_count(kDosCountFile);
    return nullptr;
  }
  return &g_set.keyed_texts[file];
}

// Adds one and, for the five counters in kIssueCounters, notes an issue through the hook. The
// count goes up first, so the hook sees it included. A hook must not count one of those five
// itself, or it would be called again from within its own call.
void dos_data_count(int32_t counter) {
  if (counter < 0 || counter >= kDosCounterCount) return;
  ++g_diag.counters[counter];
  if (!g_diag.hook) return;
  for (int32_t kind = 0; kind < kDosIssueKinds; ++kind) {
    if (kIssueCounters[kind] == counter) note_issue(kind);
  }
}

// Adds in bulk without calling the hook, so issue records do not reflect amounts added this way.
void dos_data_count_add(int32_t counter, uint32_t amount) {
  if (counter >= 0 && counter < kDosCounterCount) g_diag.counters[counter] += amount;
}

uint32_t dos_data_counter(int32_t counter) {
  return counter >= 0 && counter < kDosCounterCount ? g_diag.counters[counter] : 0;
}

const char* dos_data_counter_name(int32_t counter) {
  return counter >= 0 && counter < kDosCounterCount ? kCounterNames[counter] : "";
}

// Fills every count even for an index out of range, with zeros. A returned key of 0 does not by
// itself prove that the record is missing; compare n with dos_data_issue_count.
uint16_t dos_data_issue(int32_t n, uint32_t counts[kDosIssueKinds]) {
  const bool inside = n >= 0 && n < g_diag.issue_count;
  for (int32_t k = 0; k < kDosIssueKinds; ++k) counts[k] = inside ? g_diag.issues[n].count[k] : 0;
  return inside ? g_diag.issues[n].key : 0;
}

const char* dos_data_issue_name(int32_t kind) { return kind >= 0 && kind < kDosIssueKinds ? kIssueNames[kind] : ""; }

int32_t dos_data_issue_count() { return g_diag.issue_count; }

// The hook stays installed; only the counts and the issue records are cleared.
void dos_data_reset_counters() {
  std::memset(g_diag.counters, 0, sizeof(g_diag.counters));
  std::memset(g_diag.issues, 0, sizeof(g_diag.issues));
  g_diag.issue_count = 0;
}

void dos_data_set_count_hook(DosCountHook hook) { g_diag.hook = hook; }
// Change builders while the set is closed: free_contents resets only those installed at that
// moment, so sheets made by earlier ones would be left alone. Null brings back the defaults.
void dos_data_set_sheet_builders(const DosSheetBuilders* builders) {
  g_sheet_builders = builders ? builders : &kNoSheetBuilders;
}

const char* dos_data_decode_error_text(int32_t code) { return dos_reason_text(code); }

// Marks which kinds of control a window's direct children include. A result of 0 means the walk
// was cut short, and the flags then cover only the children seen so far.
int32_t dos_dialog_census(const DosCoreReaders& readers, uint16_t window, uint8_t flags[kDosCensusFlags]) {
  std::memset(flags, 0, kDosCensusFlags);
  // Raises only the first string to capitals, so the second must already be in capitals.
  auto is = [](const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
      char x = *a;
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
      if (x != *b) return false;
    }
    return *a == *b;
  };
  uint16_t child = readers.first_child(window);
  for (int32_t seen = 0; child != 0; child = readers.next_sibling(child)) {
    // Allows 64 children and gives up at the 65th, which also ends a sibling chain that loops back
    // on itself.
    if (++seen > 64) return 0;
    DosWindowFacts facts{};
    if (!readers.window_info(child, &facts)) return 0;
    // Forces an end to the name, so the comparison cannot run past the array if the reader filled
    // it completely.
    facts.class_name[sizeof(facts.class_name) - 1] = 0;
    const char* name = facts.class_name;
    const uint16_t id = facts.id;
    if (is(name, "BUTTON")) {
      // Ids 101, 102 and 103 set flags 0, 1 and 2.
      if (id >= 101 && id <= 103) flags[id - 101] = 1;
    } else if (is(name, "LISTBOX")) {
      // A hidden list box falls through to flag 9 even with id 103 or 104. Edit fields work the
      // same way, with flag 8 for those that are hidden or have another id.
      if (facts.shown && id == 103) flags[3] = 1;
      else if (facts.shown && id == 104) flags[4] = 1;
      else flags[9] = 1;
    } else if (is(name, "EDIT")) {
      if (facts.shown && id == 103) flags[5] = 1;
      else flags[8] = 1;
    } else if (is(name, "STATIC")) {
      if (id == 104) flags[6] = 1;
      if (id == 106) flags[7] = 1;
    }
    // Tested for every class, outside the chain above, so a BUTTON with id 2 sets this flag and
    // none of the first three.
    if (id == 2) flags[10] = 1;
  }
  return 1;
}
