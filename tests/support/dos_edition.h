// A synthetic DOS edition built in code, at the exact listed sizes: QOR.EXE packed by a test
// EXEPACK packer (with its 23 overlays), QOR_UNP.EXE, MGRAPHIC.EXE, a DGROUP that passes all 104
// table descriptors, pictures, palettes, FONTS.QR and the texts; and the 133-file PC-98 set.
// Also the encoders behind them (PIC, FONTS.QR, keyed and line texts, PC-98 planes), so tests
// can build small files of their own, and fakes of the host's data source and pinned table.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "formats/dos/dosfmt_exe.h"
#include "host/host_data_source.h"
#include "host/host_pinned.h"

using Bytes = std::vector<uint8_t>;

// --- Pictures ------------------------------------------------------------------------------
// The 90h run-length layer: runs of three or more become byte, 90h, count.
Bytes dos_rle_encode(const Bytes& pixels);
// The LZW layer for a largest code width (9-11): the decoder's numbering, widening and resets.
Bytes dos_lzw_encode(const Bytes& stream, uint8_t largest_width);

struct PicSpec {
  uint16_t width = 0, height = 0;
  bool sixteen = false;
  Bytes pixels;                 // width x height (sixteen: 0-15)
  int palette_first = -1;       // -1: no "M0" chunk
  int palette_last = -1;
  Bytes palette;                // triples for first to last
  Bytes ega_map;                // non-empty: one "E0" chunk for colours 0 to size - 1
  uint8_t largest_width = 11;
  std::vector<Bytes> extra_chunks;  // whole chunks placed before the pixel chunk
  Bytes raw_stream;             // non-empty: used as the LZW stream instead of encoding pixels
};
// The chunked file; pad_to > 0 adds skipped chunks (and a last odd byte) to reach that size.
Bytes dos_pic_build(const PicSpec& spec, uint32_t pad_to = 0);
// A skipped chunk: tag, length, data.
Bytes dos_pic_chunk(const char tag[2], const Bytes& data);
// A palette file: "M0" for colours 0-255 and a pixel chunk of 0 x 0 (782 bytes).
Bytes dos_pal_build(uint8_t seed);

// The style sheets' five sources (0 SP299, 1 TER257, 2 SP257, 3 SPRITES, 4 TORCH): coordinate-coded
// pixels 1 + (7x + 13y + 31 source) mod 100 (the listed sizes hold no wider code), but rows 160-191 of a 320 x 200 source are the variant
// bands, colours 2, 7, 10 and 15 in runs of four columns.
inline constexpr int32_t kDosSheetSourceCount = 5;
uint8_t dos_sheet_source_pixel(int32_t source, int32_t x, int32_t y, int32_t height);
Bytes dos_sheet_source_pixels(int32_t source, uint16_t width, uint16_t height);

// --- The leader screen's pictures, coded by position ---------------------------------------
// File numbers: BACK0A-BACK3A.PIC 5-11 (back 0-6 in file order, A and M in turn), GOVT0A-GOVT3A.PIC
// 44-50 (govt 0-6), KING00-13.PIC 70-83, KINK00.PIC and KINK03.PIC 84 and 85, BACK0A-BACK3A.PAL
// 109-115, KING00-13.PAL 130-143 (dos_pal_build of their file numbers).
inline constexpr int32_t kDosBackFile = 5, kDosGovtFile = 44, kDosKingFile = 70, kDosKinkFile = 84;
inline constexpr int32_t kDosBackPaletteFile = 109, kDosKingPaletteFile = 130;
// All 320 x 200. BACK: 100 + (x / 8 + y / 8 + back) % 20, an EGA map for colours 0-119 whose pairs are
// 9 on even squares and (c + 4) & 7 on odd ones (colour 100 odd: 0). GOVT: 1 + (x + y + 7 govt) % 50,
// an EGA map for colours 0-50 of c & 15 on even squares and 0 on odd ones. KING: 150 + (x + 2y +
// leader) % 40 outside the portrait (181, 67, 139, 133); inside it the first ten rows 200 + (x +
// leader) % 10, below them 210 + (x / 16 + y / 16 + leader) % 20 where x / 8 + y / 8 is even and 0
// (transparent) elsewhere; no EGA map. KINK (16 colours, for leaders 0 and 3): 1 + KING % 15, 0 where
// KING is 0.
uint8_t dos_back_pixel(int32_t back, int32_t x, int32_t y);
uint8_t dos_back_ega_pair(uint8_t colour);
uint8_t dos_govt_pixel(int32_t govt, int32_t x, int32_t y);
uint8_t dos_govt_ega_pair(uint8_t colour);
uint8_t dos_king_pixel(int32_t leader, int32_t x, int32_t y);
uint8_t dos_kink_pixel(int32_t leader, int32_t x, int32_t y);
// The files at a listed size (a picture that does not fit throws).
Bytes dos_back_picture_build(int32_t back, uint32_t size);
Bytes dos_govt_picture_build(int32_t govt, uint32_t size);
Bytes dos_king_picture_build(int32_t leader, uint32_t size);
Bytes dos_kink_picture_build(int32_t leader, uint32_t size);
// BACK palettes (782 bytes): the A files (even back) carry colours 0 to dos_back_palette_last (255,
// but 191 for BACK1A.PAL), byte i of the colour block being dos_back_palette_level; the M files carry
// none (the record's palette flag clear, last -1).
uint8_t dos_back_palette_level(int32_t back, int32_t i);
int32_t dos_back_palette_last(int32_t back);
Bytes dos_back_palette_build(int32_t back);

// --- Fonts and texts -----------------------------------------------------------------------
struct FontSpec {
  uint8_t first = 32, last = 127, bytes_per_row = 1, fixed_width = 0, rows_a = 7, spacing = 1, rows_b = 1, spare = 0;
  Bytes widths;  // proportional: one a character (empty: 6 each)
  Bytes bitmap;  // (rows_a + rows_b) x row stride (empty: a pattern)
};
Bytes dos_fonts_build(const std::vector<FontSpec>& fonts, uint32_t pad_to = 0);
// A font of characters 32-127 whose letters are the edition's glyph design (five columns of eight
// rows, one byte a row), so drawn text reads: fixed advance (0: each letter six wide), spacing,
// rows_a + rows_b rows (design rows past them cut, rows past the design blank).
FontSpec dos_font_lettered(uint8_t fixed_width, uint8_t spacing, uint8_t rows_a, uint8_t rows_b);

struct TopicSpec {
  std::string key;                 // with its "*"
  std::vector<std::string> lines;  // the body
};
struct KeyedOptions {
  std::string preamble = "Qorvania for DOS: texts of the game";  // the first line, before any topic
  bool crlf = true;
  std::string closing = "*END";  // the last key line
  std::map<uint32_t, uint16_t> slots;  // index slots forced to a value after placement
  bool unindexed = false;              // leave every slot empty (topics found by scanning)
};
// The keyed text with its checksum index; pad_to > 0 pads with SUB bytes.
Bytes dos_keyed_build(const std::vector<TopicSpec>& topics, const KeyedOptions& options = {}, uint32_t pad_to = 0);
// The index checksum of a key.
uint8_t dos_key_checksum(const std::string& key);
Bytes dos_lines_build(const std::vector<std::string>& lines, bool crlf, uint32_t pad_to = 0);

// --- PC-98 ---------------------------------------------------------------------------------
// One plane of 32,000 bytes as the LZ77 code, ended by the end marker.
Bytes pc98_plane_encode(const Bytes& plane);
// A picture file from 256,000 pixels (0-15) and 48 palette bytes; pad_to > 0 appends bytes.
Bytes pc98_pic_build(const Bytes& pixels, const Bytes& palette, uint32_t pad_to = 0);
Bytes pc98_pattern(uint32_t seed);  // 256,000 pixels of bands
// One frame of an SPC sheet: width x height pixels 0-15 (empty: every pixel `colour`). Each row
// stores the groups of 8 from its first to its last group holding a colour (none for a row of 0s).
struct SpcFrameSpec {
  uint16_t width = 16, height = 16;
  uint8_t colour = 1;
  Bytes pixels;
};
// The sheet: frame count, offsets in 16-byte units, frames on 16-byte boundaries; pad_to > 0
// appends zeros up to that size.
Bytes pc98_spc_build(const std::vector<SpcFrameSpec>& frames, uint32_t pad_to = 0);

// --- Program files -------------------------------------------------------------------------
// A 32-byte-header MZ image of image_size bytes (header included) for overlay number overlay.
void dos_mz_put(Bytes& file, uint32_t at, uint32_t image_size, uint32_t header_paragraphs, uint16_t relocs,
                uint16_t reloc_offset, uint16_t cs, uint16_t ip, uint16_t overlay);
// Packs a load module as EXEPACK commands (copies and fills) ending in the last command.
Bytes dos_exepack_pack(const Bytes& module);
// An EXEPACK program laid out as QOR.EXE is: the packed module padded with FFh to packed_size
// bytes (0: to a whole paragraph), the EXEPACK header, the unpacking stub's place, then the
// relocations in 16 sections by segment.
Bytes dos_exepack_program(const Bytes& module, const std::vector<DosRelocation>& relocs, uint32_t packed_size = 0);
// The load module behind an MZ header that carries the relocation table.
Bytes dos_unpacked_program(const Bytes& module, const std::vector<DosRelocation>& relocs);

// --- The Qorlexicon's tables in the edition's DGROUP -----------------------------------------
// Names: advances 0-2 and terrain 0-11 keep the menu texts' names; every other row of
// ADVANCE_NAMES, IMPR_RECORDS (1-45), UNIT_RECORDS, TERRAIN_RECORDS (0-23) and LEXO_CONCEPTS
// holds dos_lexo_name, three syllables distinct over all 173 listed entries. Figures:
// advance i: prerequisites i / 2 (from 2) and i - 2 (i from 3 and a multiple of 3), else -1;
// improvement k: cost k, upkeep k % 4, prerequisite 20 + k; unit j: words 16 j % 3 + 1, 20 j + 1,
// 22 j % 5, 24 j + 2, prerequisite 10 + j; terrain row r: bytes 12 r % 5, 13 r % 4, 14 (2 for
// row 4, else r % 3), 15 r % 2, 16 (3 when r % 4 is 3, else 0); rule t: word 0 -2 for t 6 else -1,
// word 4 -3 for t 8 else -1. LEXO_TEXTS: dos_lexo_text, "T<n>" but "A" for 0 and "Zz" for 5.
// The picture orders: ICONPG_ADVANCE slot i holds advance i (i < 68), ICONPG_UNIT slot j unit j
// and ICONPG_TERRAIN slot t terrain t.
std::string dos_lexo_name(int32_t category, int32_t index);
std::string dos_lexo_text(int32_t n);

// --- The new-game setup: SETUP_DIFFICULTY "Difficulty?" with five rows, SETUP_COMPETITION and SETUP_QORS
// (" 7 Qors" to " 3 Qors"), SETUP_TRIBE, the separators "\n " and SETUP_PLURAL "s"; TRIBE_RECORDS row j named
// "Tribe<j>" with the plural "<j>folk" (none for row 12); NAME_LEADER "Your name?", NAME_TRIBE "Name your tribe:";
// INIT_SECTION "*INIT" (KING.TXT's first topic, with every placeholder), INIT_SEP ", ", INIT_BREAK "\n",
// INIT_ROADS " and roads.". DIFFS.PIC: the five portraits in colours 100 + 10 d (a diagonal one more), the panel
// in bands of colours 60-67, the rest colour 0.
// The leader screen's tables: LEADER_FONT t % 3; LEADER_FACE_X 200 and 20, LEADER_FACE_Y 120 and 16 for
// every leader; LEADER_ATTEND_X o and LEADER_ATTEND_Y 80 at even o, 0 at odd; LEADER_PORTRAIT t % 14 but 4
// for tribe 6; LEADER_SLOT_X 0, 80, 160, 240.
// The conqueror ending's: SLAM1.PIC a hall (sky 160-171, pillars 176-185, floor 188 and 189, an E0 map of plain
// pairs); the trophy sheets SLAG2.PIC (sixteen colours: head v in 1 + v) and SLAM2.PIC (256: 200 + 4 v), two rows
// of seven 28 x 34 oval heads in 320 x 67; SLAM1.PAL the plain colours, 20, 23 and 34 for the texts and a hue per
// head. The PC-98 set's SLAM2.SPC: thirteen 40 x 48 heads, frame f in colour 1 + f % 14.
// The newspaper's tables and texts: NEWS_ORNAMENT's two rows, NEWS_PRESS's row, DISCOVERY_TEXTS's
// five rows (a sentence: adjective, row 0 or 1, row 2, the advance's name, row 4), and KING.TXT's
// topics after *INIT: "*NEWSTOP" (a placeholder, blanks and a "^" ending its first of two lines) and
// "*NEWSBREAK" (a first line "^..."). DISCOVR1.PIC (k 0) and DISCOVR2.PIC (k 1) are 320 x 200 of
// dos_discovery_pixel with a palette chunk and the pair map dos_discovery_pair for colours 0-47;
// the other pictures that are not special (the ICONPG pages among them) are bands of
// dos_band_picture_pixel, coded by the position and the file's index, 320 x 200 where they fit.
inline constexpr const char* kDosNewsOrnaments[2] = {"<*>", "{#}"};
inline constexpr const char* kDosNewsPress = "PRESS A KEY";
inline constexpr const char* kDosDiscoveryTexts[5] = {" sages find", " scholars find", "\nthe secret of ", "R3", "!"};
const std::vector<TopicSpec>& dos_news_topics();
uint8_t dos_discovery_pixel(int32_t k, int32_t x, int32_t y);
uint8_t dos_discovery_pair(int32_t colour);
uint8_t dos_band_picture_pixel(int32_t file, int32_t x, int32_t y);
// The spaceship: part n's rectangle in DOCKER.PIC (a band picture), 20 x (10 + n) at ((n % 5) 8,
// (n / 5) 20), part 9's empty (width 0); the launch label's text.
struct DosSpacePartRect {
  int16_t x, y, w, h;
};
DosSpacePartRect dos_space_part_picture_rect(int32_t n);
inline constexpr const char* kDosSpaceLaunchText = "LAUNCH";
// The arrival: SPACE_SECTION "*SHIP" and SPACE2_SECTION "*SHIP2", KING.TXT topics of "^" chunks
// (dos_space_topics: the own arrival's 14 after its first, as many as a pan shows, then two more); DOCKER.PIC's EGA map of pairs (dos_space_ega_pair) for every colour,
// PLANET1.PIC 1 + y / 2, PLANET2.PIC (300 x 200) a disc in colour 100 + frame in each 50 x 50 cell
// (dos_space_picture_pixel, kind 0 DOCKER, 1 PLANET1, 2 PLANET2). The PC-98 set's DOCKER.SPC:
// nine 40-pixel-wide parts 0-8 (none for the empty part 9), frame n 2 (10 + n) high in
// dos_space_spc_colour(n) inside a colour-15 border, its first column clear.
inline constexpr const char* kDosSpaceOwnKey = "*SHIP";
inline constexpr const char* kDosSpaceOtherKey = "*SHIP2";
const std::vector<TopicSpec>& dos_space_topics();
uint8_t dos_space_picture_pixel(int32_t kind, int32_t file, int32_t x, int32_t y);
uint8_t dos_space_ega_pair(uint8_t c);
uint8_t dos_space_spc_colour(uint32_t n);
// The palace: PALACE_WIDTHS 50, 23, 7, 29, 26; PALACE_YOFS piece index i at i % 4; the prompt and the
// variant boxes' title below. Its pictures by kind (0-4 CASTLE0-4.PIC, 5 CBACK.PIC, 6-8 CBACKS1-3.PIC,
// 9-14 CBRUSH0-5.PIC, 15 SAD.PIC): CASTLE e 320 x 200, part p of quadrant q (x 160 on: +1, y 101 on:
// +2) in colour 1 + 20 e + 5 q + p, the quadrants' first rows and last columns 0, the lower right
// quadrant only the two wide ends; CBACK 101 + y / 20; CBACKS k 320 x 65 in 111 + 4 (k - 1) + y / 20;
// CBRUSH n (40 + 8 n) x (30 + 5 n), row and column 0 clear, 140 + 4 n + (x / 8 + y / 8) % 4, with an
// EGA map of two-colour pairs (dos_palace_ega_pair); SAD 200 + x / 32. Palettes of 16 colours.
inline constexpr uint16_t kDosPalaceWidth0 = 50, kDosPalaceWidth1 = 23, kDosPalaceWidth3 = 29, kDosPalaceWidth4 = 26;
inline constexpr const char* kDosPalacePromptText = "Which part\nshall we build?";
inline constexpr const char* kDosPalaceSelectText = "Pick a style:";
int32_t dos_palace_picture_width(int32_t kind);
int32_t dos_palace_picture_height(int32_t kind);
uint8_t dos_palace_picture_pixel(int32_t kind, int32_t x, int32_t y);
uint8_t dos_palace_ega_pair(uint8_t colour);

struct DosEdition {
  std::map<std::string, Bytes> files;  // by listed name
  Bytes module;                        // the unpacked load module
  std::vector<DosRelocation> relocations;
  Bytes relocation_bytes;              // four bytes an item, as stored
  uint32_t exepack_packed = 0;         // P of the packed program
};
// The whole edition (cached; tests copy it before changing files).
const DosEdition& dos_edition();
// The edition with lettered fonts (1: fixed advance 8, eight rows; 2: proportional, six rows, the
// capitals' height, as the DOS program lays out its notes and footers in rows of 6;
// 3: fixed advance 8, seven rows and one extra; 4 as 1; 5 proportional, eight rows and one extra,
// the intro's credits font),
// so that drawn text reads; with more fonts asked for, fonts 6 on proportional with eight rows.
DosEdition dos_edition_lettered(uint32_t font_count = 5);
// The edition the whole program's DOS runs write and pin (trial_dos_edition, qor64_checked; cached): lettered
// fonts 0 to 7, as the setup pages' lists and the boxes of the played road draw in font 7.
const DosEdition& dos_edition_whole();
// The built STORY.TXT's lines, and an edition's STORY.TXT replaced by other lines at its listed size.
std::vector<std::string> dos_story_lines();
void dos_edition_set_story(DosEdition* edition, const std::vector<std::string>& lines);

struct Pc98Edition {
  std::map<std::string, Bytes> files;
};
const Pc98Edition& pc98_edition();

// A pinned table pinning every file of the given editions by its digest, and the Windows qor.exe
// when its bytes are given (the other rows stay unpinned). Installed by DosEditionSource; kept in the object.
struct PinnedTable {
  std::vector<PinnedFile> rows;
  std::deque<std::string> text;  // names and digests the rows point to
};
PinnedTable pinned_table_for(const DosEdition* dos, const Pc98Edition* pc98, const Bytes* windows_exe = nullptr);

// Serves a DOS edition through the host's data source and installs its pinned table (or none:
// the built-in, unpinned one); restores both when it goes.
class DosEditionSource {
 public:
  explicit DosEditionSource(DosEdition edition, bool pinned = true, const char* path = "C:\\Games\\QorDOS");
  ~DosEditionSource();
  DosEditionSource(const DosEditionSource&) = delete;
  DosEditionSource& operator=(const DosEditionSource&) = delete;

  DosEdition edition;
  std::map<std::string, int32_t> forced;  // a host answer per name, instead of reading
  std::vector<std::string> reads;         // names asked for, in order
  std::string path;
  bool no_path = false;
  PinnedTable pinned_table;

 private:
  HostDataRoutines saved_;
};

// The reader dos_pc98_load takes, over a Pc98Edition passed as the source.
int64_t pc98_edition_read(void* source, const char* name, uint8_t* buffer, uint64_t capacity);
