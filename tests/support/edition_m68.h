// Synthetic Amiga and Atari ST editions, whole: every file the framework's sources read, at the
// listed sizes and dimensions, so that the real sources open them. Pictures are plain cells whose
// colours tell the picture, x and y (picture_colour gives the colour at a point); the nine fonts
// are the letter design; texts are numbered lines (story.txt in its eight groups of 44 lines in
// all); the Amiga program's 116 hunks and the Atari ST game.prg (the music of st_prg_edition, the
// palette, font pointers and fonts, the pointer, the pieces and pointer tables) take bytes and
// strings at any place. A test changes any file or byte
// and hands all() to the source through mmd0_files_read.
//
//   M68AmigaEdition amiga;
//   amiga.put_string(113, 10178, "Menu");
//   EditionFiles files = amiga.all();
//   EditionSource* s = m68_source_open(m68_edition(0), mmd0_files_read, &files, msg, sizeof msg);
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/amiga_writer.h"
#include "support/edition_writer.h"
#include "support/st_prg_writer.h"

// The colour the synthetic picture of list row `picture` (Amiga: its file index; Atari ST: its row
// in the picture list) has at (x, y): single pixels where the file's size allows, else cells of
// 8 x 8, 16 x 16, 64 x 32, else one colour; `cell` says which (0 to 4), `mask` 31 or 15.
inline constexpr uint32_t kM68CellKinds = 5;
uint8_t picture_colour(uint32_t picture, uint32_t cell, uint32_t mask, int32_t x, int32_t y);

class M68AmigaEdition {
 public:
  static constexpr uint32_t kHunks = 116;
  // The pointer's sprite words in block 57 (kind 7 at 872, kind 2 at 928), the version text at
  // 1214, the nations' colours at block 113 offsets 9156 (primary) and 9172 (secondary), the title
  // menu's text at 113, 10178, a few strings (program_string) in other blocks, and the ten
  // spaceship parts' rectangles of docker.pic in block 94 (part i at 18 + 26 i: x 32 i, y 8 (i mod 4),
  // w 16 + 2 (i mod 4), h 16 + 4 (i mod 3)), the Atari ST's in its piece of block 94 too.
  M68AmigaEdition();

  std::vector<AmigaBytes> hunks;  // the program's hunk data, each a whole number of longwords
  EditionFiles files;              // every file but "game"
  std::vector<uint32_t> cells;     // per file index: the picture's cell kind (0 to 3)

  void put(uint32_t block, uint32_t offset, const AmigaBytes& bytes);
  void put_string(uint32_t block, uint32_t offset, const std::string& text);  // with its zero
  void put16(uint32_t block, uint32_t offset, uint16_t value);
  // Font n (1 to 9) as the letter design `rows` high at its listed size: with a list override that
  // gives the font that height, a box can hold more lines than the edition's own font allows.
  void put_font(uint32_t n, uint16_t rows);
  // The program file from the hunks (394,008 bytes while their sizes are kept).
  AmigaBytes game() const;
  EditionFiles all() const;

 private:
  explicit M68AmigaEdition(int);  // the making itself
};

class M68AtariEdition {
 public:
  // st_prg_edition's music with: the 16 palette words at image 420188, nine letter fonts (font 1 nine
  // rows high) with their pointers at 353422, the pointer at 321400, the pointer tables' entries, the
  // nations' colours and the title menu's text where the pieces and the string map take them.
  M68AtariEdition();

  StPrgWriter program;
  EditionFiles files;            // the 98 pictures and 11 texts
  std::vector<uint32_t> cells;   // per picture row: its cell kind

  void put_image(uint32_t image_offset, const AmigaBytes& bytes);
  void put_image16(uint32_t image_offset, uint16_t value);
  void put_image32(uint32_t image_offset, uint32_t value);
  // Bytes at an Amiga (block, offset) that a piece covers, written at the piece's place in the image.
  void put_block(uint32_t block, uint32_t offset, const AmigaBytes& bytes);
  // Whether a piece of the layout holds length bytes from the Amiga (block, offset).
  static bool covers(uint32_t block, uint32_t offset, uint32_t length);
  // Font n (1 to 9) as the letter design `rows` high, placed after the fonts and its pointer moved:
  // a font 1 taller than the Amiga's fixed 8 rows, where a box must page after fewer lines.
  void put_font(uint32_t n, uint16_t rows);
  // A string (with its zero) at an Amiga (block, offset): where a piece holds it, there; else in the
  // image's free room with a row of the edition's string map pointing at it (an empty one from a row
  // a byte earlier: no row points at an empty string). A later string over a row's range cuts it.
  void put_string(uint32_t block, uint32_t offset, const std::string& text);
  // The game.prg and the files, and beside them the string map the tests' open reads (kM68StringMapFile).
  EditionFiles all() const;

  struct StringRow {
    uint32_t image, length;
  };
  std::map<std::pair<uint32_t, uint32_t>, StringRow> string_rows;  // by (block, offset)

 private:
  explicit M68AtariEdition(int);
  uint32_t fonts_end_ = 0;     // the image offset after the last font placed
  uint32_t strings_end_ = 0;   // the image offset after the last string placed
};

// The synthetic Atari ST edition's string map beside its files: rows of four little-endian u32 (block,
// offset, image offset, length), which the Atari ST open of every test takes in place of the shipped
// map while tests/support is linked; files without it meet the shipped map.
inline constexpr char kM68StringMapFile[] = "strings.map";
// Makes the Atari ST open take the map beside the files (done for every program that links this
// writer; a program that only reads the files written, as the checked program, calls it).
void m68_use_edition_string_maps();

// An edition text file (help.txt, error.txt) holding body after its 512 skipped bytes, then a
// closing "*" line and blanks up to the file's listed size where it has one (the Amiga's).
void m68_put_text(EditionFiles& files, const std::string& name, const std::string& body);
// An edition text file read from its first byte (king.txt): body, then blanks up to the file's
// listed size where it has one.
void m68_put_plain_text(EditionFiles& files, const std::string& name, const std::string& body);
// Strings (with their zeros) at Amiga (block, offset) places of an edition's program: every one in
// the Amiga's, in the Atari ST's where a piece of its layout holds them or else by its string map.
struct M68ProgramString {
  uint32_t block, offset;
  std::string text;
};
EditionFiles m68_edition_with_strings(bool atari, const std::vector<M68ProgramString>& strings);
// The production menu's strings: its heading's question "What shall we build in " (16, 0), the more
// lines "More" (16, 54) and "Next" (16, 64), the mark "F1 Help" (39, 150), and the edition's names
// of block 113: "Unit<v>" for unit type v, "Works<n>" for improvement or wonder n.
std::vector<M68ProgramString> m68_production_strings();
// The save and load menus' strings of block 77: the headings "SAVE GAME...\n" (70) and "LOAD GAME...\n" (12), the
// free line " (EMPTY)\n" (60).
std::vector<M68ProgramString> m68_saves_strings();
// The advisors' strings: the Advisors drop-down's six lines of block 36, the reports of commands 401 to 406 in order,
// " Cities\n Military\n Intelligence\n" (524) and " Attitude\n Trade\n Science\n" (616), without which the map scene
// cannot show that menu over the game's and drops the F1 to F6 choices; the reports' page titles of block 84 (42
// "SCIENCE", 72 "MILITARY", 120 "LOSSES", 136 "TRADE", 284 "SPIES", 384 "DOSSIER", 630 "ATTITUDE", 712 "CITIES"); and
// the advisors' portraits' picture name "govt0a.pix" (60, 546), without which a report with a portrait is not drawn.
std::vector<M68ProgramString> m68_advisors_strings();
// The set-up scene's strings: the menus of block 60 (the level "LEVEL\n CHIEFTAIN\n ... EMPEROR\n" at 32; the
// nations' heading "HOW MANY\n " at 118 and " NATIONS\n " after each number at 144; the nation menu's heading
// "NATION\n " at 162, "\n " after the first names at 184, "\n_" after the later ones at 188; " LAND" after a
// caption's fallback at 192), the name fields' labels "LEADER" (107, 14) and "NAME" (107, 28), and the records of
// block 113 of nations 0 to 15: the leader "KING <letter n>" at 4720 + 58 n, the nation "TRIBE <letter n>" 16
// bytes on.
std::vector<M68ProgramString> m68_setup_strings();
// The Amiga edition the whole program's runs play on (trial_m68_edition writes it): the Qorlexicon's tables
// (m68_put_lexicon), the production menu's, the save and load menus', the Advisors drop-down's and the set-up's
// strings, and the briefing's:
// ", " after an advance (60, 200), "AND " after the second (60, 204), "." after the last (60, 206), and king.txt's
// "*INIT" section "YOU ARE $RPLC1 OF THE $US.^" and "RULE WELL." (two lines).
M68AmigaEdition m68_trial_amiga();
// The Atari ST edition of those runs, by its string map beside its files: the Qorlexicon's tables, the production,
// save and load menus' and the Advisors drop-down's strings, and the places the Amiga's zeroed hunk gives as empty
// strings where the Atari ST's map names none unless given: the name entries' prompt "Name?" (107, 0) and captions
// "LEADER" (107, 14) and "NAME" (107, 28), and the science page's lead "RESEARCH: " before the advance on its
// research bar (84, 58).
M68AtariEdition m68_trial_atari();
// The aerial city view's table of block 97 in an edition: wonder w (1-21) at x0 = 44 ((w - 1) mod 7),
// y0 = 60 ((w - 1) / 7), 40 x 50 (big-endian x0, y0, x1, y1 at 8 w), and the four figures' places
// of the disorder and celebration (X 0, 40, 80, 120 at 338; Y 0, -4, 2, -2 at 346).
AmigaBytes m68_aerial_block97();
EditionFiles m68_aerial_edition(bool atari);
// The palace's placement table of block 91: header words 48, 24, 24, 25, 25, then the 75 vertical
// offsets of the pieces, offset i = (i mod 5) - 2 (m68_palace_offset).
AmigaBytes m68_palace_block91();
int32_t m68_palace_offset(int32_t index);
// An edition with that table, the prompt "Which part?" at (91, 104), the title "Which style?" at
// (91, 140) (the Atari ST's by its string map) and king.txt of the given body
// (m68_palace_king: an "*INIT" section, then "*PALACE" with two lines and an "*END" line).
std::string m68_palace_king();
EditionFiles m68_palace_edition(bool atari, const std::string& king = m68_palace_king());
// The endings' block 63: leader picture number (identity n mod 14) at 4 + n for the 16 identities,
// and leader L's face placed at (100 + L, 10 + L) by the two tables at 980 and 1036 (1,092 bytes).
AmigaBytes m68_endings_block63();
// king.txt's "SPACE" (the human's ship), "SPACE2" (another's) and "ARCH" sections: m68_endings_king
// gives count lines "Line<i>" of each, broken by "^".
std::string m68_endings_king(int32_t space_lines = 18, int32_t space2_lines = 3, int32_t arch_lines = 3);
// An edition with the palace's block 91, block 63, the newspaper's captions "Cap<c>." (39, 40 + 18 c),
// masthead side words "L" and "R" (103, 52 and 56), the menu " Go on\n" (103, 114) (the Atari ST's
// by its string map where no piece holds them) and king.txt of the given body.
EditionFiles m68_endings_edition(bool atari, const std::string& king = m68_endings_king());

// A reader over files by name, as start-up's intake_source_read_file reads (pass it with the
// record as user): a file's size without a buffer (-1 when absent), else its bytes up to the
// capacity. A file may claim another size than it has, or read short by some bytes; every call's
// name is logged.
struct M68Reader {
  EditionFiles files;
  std::map<std::string, int64_t> claimed;   // the size told for a name
  std::map<std::string, uint64_t> short_by; // bytes a read of the name falls short
  std::vector<std::string> asked;
  static int64_t read(void* user, const char* name, uint8_t* buffer, uint64_t capacity);
};

// The palette word of colour i in the synthetic game.prg (red, green, blue three bits each at 9, 5, 1).
uint16_t atari_palette_word(uint32_t i);
// The synthetic nations' colours: primary and secondary of nation n (Amiga 0-31, Atari ST 0-15).
uint8_t m68_nation_primary(uint32_t edition, uint32_t n);
uint8_t m68_nation_secondary(uint32_t edition, uint32_t n);

// The Qorlexicon's tables and strings in an edition's program: the names of block 113 ("Adv00" to
// "Adv71", "Imp01" to "Imp45", "Unit00" to "Unit27", "Ter00" to "Ter23"), the 21 concept names
// "Con00" to "Con20" in block 69 with their pointer table, the 72 interface strings of block 69
// (string 21 empty and 26 "zzz", the index's bounds; the others "S<n>", or one letter where the
// next string follows two bytes on) and the picture slots (entry i in slot i). The Atari ST's
// layout holds the names, concepts and slots, its string map the interface strings. blurbs are
// the blurb files' bodies by category (m68_put_text).
struct M68LexiconBlurb {
  int32_t category;
  std::string body;
};
EditionFiles m68_lexicon_edition(bool atari, const std::vector<M68LexiconBlurb>& blurbs = {});
// The same written into an edition a test changes further, and the blurb files put into its files.
void m68_put_lexicon(M68AmigaEdition& e);
void m68_put_lexicon(M68AtariEdition& e);
void m68_put_blurbs(EditionFiles& files, const std::vector<M68LexiconBlurb>& blurbs);
// The interface string n (21-92) as m68_lexicon_edition writes it.
std::string m68_lexicon_string(int32_t n);
