// Synthetic editions for the intake tests.
#include "support/edition_writer.h"

#include <stdexcept>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "host/host_sha256.h"
#include "m68/m68_routines.h"
#include "sound/amiga/snd_amiga.h"
#include "support/amiga_writer.h"
#include "support/dgroup_builder.h"
#include "support/dos_driver_writer.h"
#include "support/dos_edition.h"
#include "support/edition_m68.h"
#include "support/edition_windows.h"
#include "support/snes_cartridge.h"
#include "support/game_rules.h"
#include "support/rsc_writer.h"
#include "support/st_prg_writer.h"
#include "support/ne_writer.h"
#include "support/zip_writer.h"

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> pattern(uint32_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  uint32_t x = 0x9E3779B9u ^ seed;
  for (uint32_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    out[i] = static_cast<uint8_t>(x >> 24);
  }
  return out;
}

constexpr uint32_t kPopup = 0x80000000u, kChild = 0x40000000u, kVisible = 0x10000000u, kBorder = 0x00800000u;
constexpr uint32_t kVScroll = 0x00200000u, kListNotify = 0x0001u, kTabStop = 0x00010000u, kDefPush = 0x0001u;
constexpr uint8_t kButtonClass = 0x80, kEditClass = 0x81, kStaticClass = 0x82, kListClass = 0x83;

DialogItem dialog_item(uint8_t class_byte, uint16_t id, int16_t x, int16_t y, int16_t cx, int16_t cy,
                       const std::string& text, uint32_t style = 0) {
  DialogItem i;
  i.x = x;
  i.y = y;
  i.cx = cx;
  i.cy = cy;
  i.id = id;
  i.style = kChild | kVisible | style;
  i.class_byte = class_byte;
  i.text = DialogText::of(text);
  return i;
}

DialogItem hidden(DialogItem i) {
  i.style &= ~kVisible;
  return i;
}

Win16DialogTemplate game_dialog(int16_t x, int16_t y, int16_t cx, int16_t cy, std::vector<DialogItem> items) {
  Win16DialogTemplate t;
  t.style = kPopup | kBorder;
  t.x = x;
  t.y = y;
  t.cx = cx;
  t.cy = cy;
  t.class_name = DialogText::of("QORDIALOG");
  t.items = std::move(items);
  return t;
}

std::vector<DialogItem> customize_items() {
  std::vector<DialogItem> items = {hidden(dialog_item(kButtonClass, 101, 150, 280, 80, 24, "OK")),
                                   hidden(dialog_item(kButtonClass, 102, 280, 280, 80, 24, "Cancel"))};
  for (int16_t p = 0; p < 4; ++p) {
    const auto x = static_cast<int16_t>(20 + 124 * p);
    for (int16_t c = 0; c < 3; ++c)
      items.push_back(hidden(dialog_item(kStaticClass, static_cast<uint16_t>(803 + 4 * p + c), x,
                                         static_cast<int16_t>(20 + 30 * c), 60, 16, "")));
    items.push_back(hidden(dialog_item(kStaticClass, static_cast<uint16_t>(806 + 4 * p), x, 120, 100, 60, "")));
  }
  return items;
}

}  // namespace

std::vector<std::pair<uint16_t, Win16DialogTemplate>> edition_windows_dialogs() {
  return {
      {129, game_dialog(0, 0, 320, 200, {})},
      // The Qorlexicon's list and page (opened 512 x 320): OK (the default button, so that Return in
      // the list opens its row's page) and Cancel under the three-column list.
      {130, game_dialog(0, 0, 100, 50,
                        {dialog_item(kButtonClass, 101, 100, 284, 60, 20, "OK", kTabStop | kDefPush),
                         dialog_item(kButtonClass, 102, 352, 284, 60, 20, "Cancel")})},
      // The find-city list.
      {131, game_dialog(40, 40, 300, 200,
                        {dialog_item(kButtonClass, 101, 20, 168, 60, 20, "OK"),
                         dialog_item(kButtonClass, 102, 220, 168, 60, 20, "Cancel"),
                         dialog_item(kListClass, 103, 20, 20, 260, 136, "", kBorder | kVScroll | kListNotify)})},
      // The note: OK (its default button, so that Return presses it), and the text area and the title
      // above it as hidden places the note draws in.
      {135, game_dialog(0, 0, 180, 90,
                        {dialog_item(kButtonClass, 101, 70, 64, 40, 16, "OK", kTabStop | kDefPush),
                         hidden(dialog_item(kStaticClass, 102, 10, 26, 160, 30, "")),
                         hidden(dialog_item(kStaticClass, 103, 10, 4, 160, 16, ""))})},
      {136, game_dialog(0, 0, 200, 90,
                        {dialog_item(kButtonClass, 101, 70, 60, 60, 20, "OK"),
                         dialog_item(kStaticClass, 103, 8, 8, 184, 16, ""),
                         dialog_item(kStaticClass, 104, 8, 30, 60, 12, "")})},
      // The name entry: the prompt above the field, accept (the default button, so that Return in the
      // field accepts) and cancel under it.
      {137, game_dialog(0, 0, 200, 80,
                        {dialog_item(kButtonClass, 101, 30, 52, 60, 20, "OK", kTabStop | kDefPush),
                         dialog_item(kButtonClass, 102, 110, 52, 60, 20, "Cancel"),
                         dialog_item(kEditClass, 103, 10, 26, 180, 16, "", kBorder),
                         dialog_item(kStaticClass, 104, 10, 6, 180, 14, "")})},
      {139, game_dialog(0, 0, 200, 120,
                        {dialog_item(kButtonClass, 101, 70, 90, 60, 20, "OK"),
                         dialog_item(kStaticClass, 103, 10, 10, 180, 20, ""),
                         dialog_item(kStaticClass, 104, 10, 34, 16, 16, "")})},
      // The production list: the title above the list, OK (the default button, so that Return in the
      // list chooses its row), Cancel and the Qorlexicon's button.
      {140, game_dialog(0, 0, 400, 240,
                        {dialog_item(kStaticClass, 106, 10, 6, 380, 16, "Build:"),
                         dialog_item(kListClass, 104, 10, 26, 380, 170, "", kBorder | kVScroll | kListNotify),
                         dialog_item(kButtonClass, 101, 20, 208, 60, 20, "OK", kTabStop | kDefPush),
                         dialog_item(kButtonClass, 102, 170, 208, 60, 20, "Cancel"),
                         dialog_item(kButtonClass, 103, 320, 208, 60, 20, "Help")})},
      // The unit stack: one row of 33 pixels left of the button; the game grows it per row.
      {141, game_dialog(0, 0, 160, 43, {dialog_item(kButtonClass, 101, 120, 10, 32, 20, "OK")})},
      // The leader screen (opened 512 x 320): the speech's text and choices in the box at the bottom,
      // OK at its right.
      {142, game_dialog(0, 0, 100, 50,
                        {dialog_item(kButtonClass, 101, 404, 292, 48, 16, "OK"),
                         dialog_item(kStaticClass, 103, 60, 226, 336, 14, ""),
                         dialog_item(kStaticClass, 104, 60, 248, 200, 12, "")})},
      // The customise dialog: per parameter a column of three choices and the heading's area below
      // them, all hidden (the picture shows them), and the two buttons it shows itself.
      {143, game_dialog(0, 0, 300, 200, customize_items())},
      // The set-up's pages: MenuZ's items in the menu area at the right, item 103 also placing the
      // name entries.
      {144, game_dialog(0, 0, 300, 200,
                        {dialog_item(kButtonClass, 101, 270, 250, 60, 20, "OK"),
                         dialog_item(kButtonClass, 102, 370, 250, 60, 20, "Back"),
                         dialog_item(kStaticClass, 103, 262, 36, 190, 16, ""),
                         dialog_item(kStaticClass, 104, 262, 58, 16, 12, "")})},
      {145, game_dialog(0, 0, 200, 90,
                        {dialog_item(kButtonClass, 101, 30, 60, 60, 20, "OK"),
                         dialog_item(kButtonClass, 102, 110, 60, 60, 20, "Help"),
                         dialog_item(kStaticClass, 103, 8, 8, 184, 16, ""),
                         dialog_item(kStaticClass, 104, 8, 30, 60, 12, "")})},
      {146, game_dialog(0, 0, 320, 200,
                        {hidden(dialog_item(kStaticClass, 101, 24, 16, 272, 40, "")),
                         hidden(dialog_item(kStaticClass, 102, 112, 72, 96, 110, ""))})},
      {147, game_dialog(0, 0, 320, 200,
                        {hidden(dialog_item(kStaticClass, 101, 24, 16, 272, 40, "")),
                         hidden(dialog_item(kStaticClass, 102, 40, 72, 240, 110, ""))})},
      {148, game_dialog(0, 0, 100, 50,
                        {dialog_item(kButtonClass, 101, 100, 284, 60, 20, "OK"),
                         dialog_item(kButtonClass, 102, 352, 284, 60, 20, "Cancel")})},
      {151, game_dialog(0, 0, 512, 320, {})},
      {200, game_dialog(20, 10, 180, 330, {dialog_item(kStaticClass, 104, 16, 32, 144, 288, "")})},
      {201, game_dialog(40, 40, 300, 200,
                        {dialog_item(kButtonClass, 101, 20, 168, 60, 20, "OK"),
                         dialog_item(kButtonClass, 102, 220, 168, 60, 20, "Cancel"),
                         dialog_item(kListClass, 103, 20, 20, 260, 136, "", kBorder | kVScroll | kListNotify)})},
      {666, game_dialog(0, 0, 300, 130,
                        {dialog_item(kStaticClass, 103, 20, 10, 260, 30, ""),
                         dialog_item(kButtonClass, 102, 120, 95, 60, 20, "Cancel")})},
  };
}

void edition_add_windows_dialogs(NeWriter& writer) {
  for (const auto& [id, tpl] : edition_windows_dialogs()) add_dialog(writer, NeWriterId::of(id), tpl);
}

std::vector<uint8_t> edition_windows_exe(uint32_t seed, const EditionExeTexts& texts, bool with_menu) {
  NeWriter writer;
  writer.module_name = "QOR";
  // The rule set's data segments (the static colours among them), the other segments empty.
  GameRules rules;
  const std::vector<uint16_t> data_segments = GameRules::segment_selectors();
  for (int n = 1; n <= 132; ++n) {
    const auto selector = static_cast<uint16_t>(0x1000 + 8 * (n - 1));
    if (std::find(data_segments.begin(), data_segments.end(), selector) != data_segments.end()) {
      writer.add_segment(NeWriterSegment{rules.segment(selector).image(), 0x0001, 0, {}});
      continue;
    }
    writer.add_segment(NeWriterSegment{{}, 0x0000, 0x200, {}});
  }
  // The runtime's tables, so that its start-up reaches the game's WinMain, beside the game's.
  DgroupBuilder& dgroup = rules.segment(kVmDataSelector);
  dgroup.runtime_part_one().runtime_files().runtime_streams().runtime_time().runtime_startup();
  std::vector<uint8_t> data = dgroup.image();
  const auto put_text = [&data](const GameGlobal& g, const std::string& text) {
    std::fill_n(data.begin() + g.offset, g.bytes(), 0);
    std::copy(text.begin(), text.end(), data.begin() + g.offset);
    data.at(g.offset + text.size()) = 0;  // the shell's texts behind it must not lengthen it
  };
  put_text(gg::g_strAlreadyRunningCaption, texts.caption);  // first, so a long running text may run over it
  put_text(gg::g_strAlreadyRunning, texts.running);
  writer.add_segment(NeWriterSegment{data, 0x0001, 0, {}});
  writer.auto_data_segment = 133;
  // Without the menu, the story window's and the set-up's templates go too: the intro then plays
  // nothing, the set-up asks nothing, and the shell goes on to its first window, where the missing
  // menu stops it.
  for (const auto& [id, tpl] : edition_windows_dialogs())
    if (with_menu || (id != 148 && id != 144)) add_dialog(writer, NeWriterId::of(id), tpl);
  writer.heap_size = 0x1000;
  writer.stack_size = 0x2000;
  edition_add_shell_resources(writer, with_menu);
  std::vector<uint8_t> exe = writer.build();
  const std::vector<uint8_t> padding = pattern(832512, seed);
  exe.insert(exe.end(), padding.begin() + static_cast<std::ptrdiff_t>(exe.size()), padding.end());
  return exe;
}

EditionFiles edition_windows() {
  // Most start-up, intake and whole-program tests begin from this edition, and its executable takes
  // long to write and pad: built once, each caller given its own copy.
  static const EditionFiles whole = [] {
    EditionFiles files;
    files["qor.exe"] = edition_windows_exe();
    files["qor.fon"] = pattern(4096, 1);
    files["qorres.dll"] = pattern(20000, 2);
    files["sounds.dat"] = pattern(3000, 3);
    const std::vector<std::vector<uint8_t>> resources = rsc_edition_files();
    for (uint32_t n = 0; n < 5; ++n) files[GameRules::kResFileNames[n]] = resources[n];
    files[GameRules::kFontFile] = edition_fonts_fon();
    for (const GameRules::SoundFile& f : GameRules::sound_files()) files[f.name] = edition_wav(40);
    files["s_nuke.wav"] = edition_wav(30);
    return files;
  }();
  return whole;
}

EditionFiles edition_amiga(bool music) {
  static const EditionFiles whole = M68AmigaEdition().all();
  EditionFiles files = whole;
  // The music files are packed modules at the exact sizes the edition's have, so the Amiga source loads them.
  if (music)
    for (uint32_t i = 0; i < kM68AmigaMusicCount; ++i)
      files[kM68AmigaMusic[i]] = mmd0_file(mmd0_edition_song(i), kAmigaMusicSizes[i]);
  return files;
}

EditionFiles edition_atari() {
  static const EditionFiles whole = M68AtariEdition().all();
  return whole;
}

std::vector<uint8_t> edition_pc98_driver() { return dos_driver_image(5); }

EditionFiles edition_pc98() {
  EditionFiles files(pc98_edition().files.begin(), pc98_edition().files.end());
  files["YSOUND.QRL"] = edition_pc98_driver();
  return files;
}

std::vector<uint8_t> edition_snes(bool headed) { return snes_cartridge_image(snes_cartridge_bank(), headed); }

void edition_pin_sound(PinnedTable& table, const std::vector<uint8_t>& driver, const std::vector<uint8_t>& image) {
  table.text.push_back(edition_digest(driver));
  table.rows.push_back({PinnedList::sound, "YSOUND.QRL", static_cast<uint32_t>(driver.size()), table.text.back().c_str()});
  table.text.push_back(edition_digest(image));
  table.rows.push_back({PinnedList::sound, "SNES", static_cast<uint32_t>(image.size()), table.text.back().c_str()});
}

void edition_pin_all(PinnedTable& table, const std::vector<uint8_t>& windows_exe) {
  table = pinned_table_for(&dos_edition(), &pc98_edition(), &windows_exe);
  for (PinnedFile& row : table.rows) {
    for (int32_t kind = 1; kind <= 4; ++kind) {
      if (row.list != PinnedList::dos || std::string(row.name) != kEditionDosDrivers[kind - 1]) continue;
      table.text.push_back(edition_digest(dos_driver_image(kind)));
      row.digest = table.text.back().c_str();
    }
  }
  edition_pin_sound(table, edition_pc98_driver(), edition_snes());
  pinned_install(table.rows.data(), static_cast<uint32_t>(table.rows.size()));
}

EditionFiles edition_dos(bool lower_case) {
  EditionFiles files;
  std::map<std::string, std::vector<uint8_t>> all = dos_edition().files;
  for (int32_t kind = 1; kind <= 4; ++kind) all[kEditionDosDrivers[kind - 1]] = dos_driver_image(kind);
  for (const auto& [name, bytes] : all) {
    std::string spelt = name;
    if (lower_case)
      for (char& c : spelt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    files[spelt] = bytes;
  }
  return files;
}

std::vector<uint8_t> edition_mt32_roms_zip() {
  std::vector<uint8_t> control(65536), pcm(524288);
  for (size_t i = 0; i < control.size(); ++i) control[i] = static_cast<uint8_t>(i * 3);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(i * 5);
  return zip_writer_build({zip_writer_stored("MT32_CONTROL.ROM", control), zip_writer_stored("MT32_PCM.ROM", pcm)})
      .bytes;
}

std::vector<uint8_t> edition_wav(uint32_t data_bytes, uint16_t bits) {
  std::vector<uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put32(out, 36 + data_bytes + (data_bytes & 1));
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(out, 16);
  put16(out, 1);                       // PCM
  put16(out, 1);                       // mono
  put32(out, 11025);
  put32(out, 11025u * (bits / 8));
  put16(out, static_cast<uint16_t>(bits / 8));
  put16(out, bits);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(out, data_bytes);
  for (uint32_t i = 0; i < data_bytes; ++i) out.push_back(static_cast<uint8_t>(128 + (i % 32)));
  if (data_bytes & 1) out.push_back(0);
  return out;
}

EditionFiles edition_sounds(const std::vector<std::string>& names) {
  EditionFiles files;
  uint32_t n = 10;
  for (const std::string& name : names) files[name] = edition_wav(n++);
  return files;
}

void edition_write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void edition_write_folder(const std::filesystem::path& folder, const EditionFiles& files) {
  std::filesystem::create_directories(folder);
  for (const auto& [name, bytes] : files) edition_write_bytes(folder / name, bytes);
}

std::vector<uint8_t> edition_zip(const EditionFiles& files, const std::string& prefix, bool upper) {
  std::vector<ZipWriterEntry> entries;
  for (const auto& [name, bytes] : files) {
    std::string spelt = prefix + name;
    if (upper)
      for (char& c : spelt) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    entries.push_back(zip_writer_stored(spelt, bytes));
  }
  return zip_writer_build(entries).bytes;
}

bool edition_zip_tool(const std::filesystem::path& folder, const std::filesystem::path& zip_path) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0) return false;
  const std::string command = "cd '" + folder.string() + "' && zip -r -q '" + zip_path.string() + "' .";
  return std::system(command.c_str()) == 0;
}

std::vector<uint8_t> edition_changed(std::vector<uint8_t> bytes, size_t at) {
  bytes.at(at) ^= 0x5A;
  return bytes;
}

std::vector<uint8_t> edition_short(std::vector<uint8_t> bytes) {
  bytes.pop_back();
  return bytes;
}

std::string edition_digest(const std::vector<uint8_t>& bytes) {
  char hex[65];
  sha256_hex(bytes.data(), bytes.size(), hex);
  return hex;
}
