// manifest.json into the PackState: each section's fields, defaults and corrections, the exact
// warning lines, the asset runs and material choice, and the JSON corpus' documents as manifests.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/json.h"
#include "host/host_api.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_ring.h"
#include "modern/modern_routines.h"
#include "support/test_files.h"
#include "support/test_paths.h"
#include "pack_reader_fixture.h"

namespace {

// One row of the warning table: a manifest and the complete list of lines it must produce, in
// order. The vectors are compared whole, so a missing, extra or reordered line fails the row, and
// an empty list demands silence.
struct PackManifestWarnCase {
  const char* manifest;
  std::vector<std::string> warnings;
};

// Every row here still loads: a bad entry is skipped or corrected and costs one line, not the
// pack. The number in brackets is the entry's place in the manifest's array with skipped entries
// counted, so three bad terrain overrides report 0, 1 and 2. An asset's id, where it has one,
// follows the bracket, as in "assets[0] sea". A period of 0.4 ms warns as if no period were given.
// Overrides and animated of the wrong type are passed over silently, while terrain, ink or startup
// of the wrong type is reported.
const PackManifestWarnCase kPackManifestWarnCases[] = {
    {R"({"format":"other"})", {R"(format: "other" is not qor64-modern-pack (read as one))"}},
    {R"({"format":"qor64-modern-pack","version":1})", {}},
    {R"({"version":2})", {"version: newer than 1 (unknown fields ignored)"}},
    {R"({"assets":{}})", {"assets: not an array (ignored)"}},
    {R"({"assets":[1,{"pic":1,"file":"a.png"}]})", {"assets[0]: not an object (skipped)"}},
    {R"({"assets":[{"id":"sea","file":"a.png"}]})", {"assets[0] sea: no picture id `pic` (skipped)"}},
    {R"({"assets":[{"pic":65536,"file":"a.png"}]})", {"assets[0]: no picture id `pic` (skipped)"}},
    {R"({"assets":[{"pic":1}]})", {"assets[0]: no file (skipped)"}},
    {R"({"assets":[{"pic":1,"file":"../x.png"}]})",
     {"assets[0]: a file name that is not a safe relative path: ../x.png"}},
    {R"({"assets":[{"pic":1,"file":5}]})", {"assets[0]: a file name that is not a safe relative path: (not a string)"}},
    {R"({"assets":[{"pic":1,"file":"a.png","overflow":3}]})", {"assets[0]: overflow needs a rectangle (ignored)"}},
    {R"({"assets":[{"pic":1,"file":"a.png","cover":true}]})", {"assets[0]: cover needs a rectangle (ignored)"}},
    {R"({"assets":[{"pic":1,"file":"a.png","frames":{}}]})", {"assets[0]: frames without files (one frame)"}},
    {R"({"assets":[{"pic":1,"frames":{"files":["a.png","b.png"],"period_ms":0.4}}]})",
     {"assets[0]: frames without period_ms or durations_ms (shown at 1 ms each)"}},
    {R"({"materials":[{"index":256,"file":"a.png"}]})", {"materials[0]: no palette index 0..255 (skipped)"}},
    {R"({"glyphs":[{"face":"x","cells":"c.json"}]})", {"glyphs[0]: neither atlas nor font_file (skipped)"}},
    {R"({"chrome":[{"file":"a.png"}]})", {"chrome[0]: no element (skipped)"}},
    {R"({"cursors":[{"file":"a.png"}],"exe":[{"file":"a.png"}]})", {"cursors[0]: no cursor", "exe[0]: no resource"}},
    {R"({"exe":[{"resource":"other/1","file":"a.png"},{"resource":"qor.exe/ICON/1","file":"a.png"}]})",
     {"exe: other/1 is never shown by the game (only qor.exe's icon is; kept)"}},
    {R"({"rules":[{"file":"a.png","match":3}]})", {"rules[0]: no match object (skipped)"}},
    {R"({"startup":{"images":[{"file":"a.png"}],"fonts":[{"px":0,"file":"a.png","cells":"c.json"}]}})",
     {"startup.images[0]: no role or no file (skipped)", "startup.fonts[0]: no px, file or cells (skipped)"}},
    {R"({"startup":[]})", {"startup: not an object (ignored)"}},
    {R"({"terrain":3})", {"terrain: not an object (ignored)"}},
    {R"({"terrain":{}})", {"terrain: no sheet (the map squares show the original)"}},
    {R"({"terrain":{"sheet":"t.png","cell":0}})", {"terrain.cell: not a positive size (128 taken)"}},
    {R"({"terrain":{"sheet":"t.png","animated":[{},{"cells":[[0,0]]}]}})",
     {"terrain.animated[0]: no cells (skipped)", "terrain.animated[1]: no frames (skipped)"}},
    {R"({"terrain":{"sheet":"t.png","animated":[{"cells":[[0,0],[1]],"packed":true,
        "frames":{"files":["t.png","u.png"],"period_ms":100}}]}})",
     {"terrain.animated[0]: packed with a cell that is not a (col, row) pair (skipped)"}},
    {R"({"terrain":{"sheet":"t.png","overrides":[{"key":-1,"file":"a.png"},{"key":5},7]}})",
     {"terrain.overrides[0]: no appearance key (skipped)", "terrain.overrides[1]: no file (skipped)",
      "terrain.overrides[2]: not an object (skipped)"}},
    {R"({"terrain":{"sheet":"t.png","overrides":{},"animated":3}})", {}},
    {R"({"ink":{"light":"#12G456"}})", {R"(ink: light "12G456" is not #RRGGBB (no rule))"}},
    {R"({"ink":{"light":"#12345"}})", {R"(ink: light "12345" is not #RRGGBB (no rule))"}},
    {R"({"ink":1})", {"ink: not an object (ignored)"}},
};

// The rows load one after another in one fixture, so matching each list exactly also shows that a
// load does not carry over the warnings of the load before it.
TEST_F(PackReaderTest, PackManifestWarningLines) {
  for (const PackManifestWarnCase& c : kPackManifestWarnCases) {
    // The loader answers with a message, and an empty one means success. A refusal stops the whole
    // table here, while a mismatch in the warnings below lets the remaining rows run.
    ASSERT_EQ(load_manifest(c.manifest), "") << c.manifest;
    EXPECT_EQ(pack_test_warnings(), c.warnings) << c.manifest;
  }
}

// Three manifests that end up without assets: one with just an overlong name, an empty object, and
// one whose entries are both unusable. They pin what a reader of the state finds when a section is
// absent.
TEST_F(PackReaderTest, PackManifestDefaultsOfAnEmptyManifest) {
  ASSERT_EQ(load_manifest(R"({"name":")" + std::string(100, 'n') + R"("})"), "");
  const PackState* s = pack_get();
  ASSERT_NE(s, nullptr);
  // The name of 100 characters comes back cut to 63 and still terminated, since the std::string is
  // built by reading up to the null.
  EXPECT_EQ(std::string(s->name), std::string(63, 'n'));
  EXPECT_EQ(s->bucket_count, 0);
  // Without assets the run tables are not made at all and both pointers stay null, so a reader has
  // to check bucket_count before indexing them.
  EXPECT_EQ(s->asset_bucket_start, nullptr);
  EXPECT_EQ(s->asset_order, nullptr);
  // File numbers start at 0, so -1 and not 0 stands for "no file".
  EXPECT_EQ(s->terrain_sheet, -1);
  EXPECT_EQ(s->terrain_cell, 0);  // no "terrain": no warning, cell 0
  EXPECT_EQ(s->ink_dark, 0);      // no "ink": the rule is off
  for (int32_t m : s->material_by_colour) EXPECT_EQ(m, -1);
  EXPECT_TRUE(pack_test_warnings().empty());
  ASSERT_EQ(load_manifest("{}"), "");
  EXPECT_STREQ(pack_get()->name, "Modern");
  // A picture id below 0 is dropped just like a missing one. Neither entry takes an asset slot or
  // a bucket, so both counts stay 0 although the array held two objects.
  ASSERT_EQ(load_manifest(R"({"assets":[{"pic":-1,"file":"a.png"},{"file":"b.png"}]})"), "");
  EXPECT_EQ(pack_get()->bucket_count, 0);
  EXPECT_EQ(pack_get()->asset_count, 0);
}

// Assets are grouped into one run per picture id; inside a run the higher priority comes first,
// and at equal priority the later entry. asset_order holds indices into assets, which itself stays
// in manifest order, so the entries a to f keep the indices 0 to 5.
TEST_F(PackReaderTest, PackManifestAssetsRunByPriorityThenLaterFirst) {
  ASSERT_EQ(load_manifest(R"({"assets":[
      {"pic":3,"file":"a.png","priority":1},
      {"pic":3,"file":"b.png","priority":1},
      {"pic":1,"file":"c.png"},
      {"pic":3,"file":"d.png","priority":2},
      {"pic":3,"file":"e.png","priority":1,"x":1,"y":2,"w":0,"h":5,"blend":"Multiply"},
      {"pic":3,"file":"f.png","blend":"multiply","x":1,"y":2,"w":3,"h":4,"overflow":70000,"cover":true}]})"),
            "");
  const PackState* s = pack_get();
  ASSERT_EQ(s->asset_count, 6);
  // The bucket tables are indexed by picture id, so the highest id, 3, gives 4 buckets, those of
  // ids 0 and 2 being empty.
  ASSERT_EQ(s->bucket_count, 4);
  EXPECT_EQ(s->asset_bucket_start[1], 0);
  EXPECT_EQ(s->asset_bucket_size[1], 1);
  // Picture 1 has a single asset at position 0 of the order, so the run of picture 3 begins at 1
  // and takes the remaining five.
  EXPECT_EQ(s->asset_bucket_start[3], 1);
  ASSERT_EQ(s->asset_bucket_size[3], 5);
  const std::vector<int32_t> order(s->asset_order + 1, s->asset_order + 6);
  EXPECT_EQ(order, (std::vector<int32_t>{3, 4, 1, 0, 5}));  // d, then e, b, a at 1 (later first), then f at 0
  // Entry e gives x 1, y 2 and h 5 but a width of 0. One empty side voids the whole rectangle, so
  // the x it did give is dropped as well.
  EXPECT_EQ(s->assets[4].w, 0);
  EXPECT_EQ(s->assets[4].x, 0);  // no rectangle: all four 0
  EXPECT_EQ(s->assets[4].blend, 0);  // "Multiply" is not "multiply"
  EXPECT_EQ(s->assets[5].blend, 3);
  // 70000 is cut to the 16-bit maximum. Entry f keeps its overflow and cover because it has a real
  // rectangle; without one both would be ignored with a warning.
  EXPECT_EQ(s->assets[5].overflow, 65535);
  EXPECT_EQ(s->max_overflow, 65535);
  EXPECT_EQ(s->has_cover, 1);
  // The compositor's view of the same runs.
  EXPECT_EQ(s->pic_count, 4);
  EXPECT_EQ(s->pic_runs[3].start, 1);
  EXPECT_EQ(s->pic_runs[3].count, 5);
  // This compares pointers, not contents: the compositor reads the very same index array, so its
  // order cannot drift from the reader's.
  EXPECT_EQ(s->asset_index, s->asset_order);
}

// Each colour keeps the index of its winning material. Colour 7 has two entries at priority 2 and
// the later, 1, wins; for colour 9 entry 2 at priority 3 beats the later entry 3 at 2. Losing
// entries stay in the table. The anchor "client" is stored as 2 and an unknown anchor as 0.
TEST_F(PackReaderTest, PackManifestMaterialsLaterWinsTies) {
  ASSERT_EQ(load_manifest(R"({"materials":[
      {"index":7,"file":"a.png","priority":2},{"index":7,"file":"b.png","priority":2},
      {"index":9,"file":"c.png","priority":3,"anchor":"client"},{"index":9,"file":"d.png","priority":2,"anchor":"x"}]})"),
            "");
  const PackState* s = pack_get();
  ASSERT_EQ(s->material_count, 4);
  EXPECT_EQ(s->material_by_colour[7], 1);
  EXPECT_EQ(s->material_by_colour[9], 2);
  EXPECT_EQ(s->material_entries[2].anchor, 2);
  EXPECT_EQ(s->material_entries[3].anchor, 0);
}

// Covers how frame times become ends_ms, the running sum of the durations, and what replaces a
// missing file, a missing timing or an unusable frame name.
TEST_F(PackReaderTest, PackManifestFramesTimingAndFallbacks) {
  ASSERT_EQ(load_manifest(R"({"assets":[
      {"pic":1,"frames":{"files":["a.png","b.png"]}},
      {"pic":2,"file":"c.png","frames":{"files":["../bad.png","d.png"],"durations_ms":[5000000000,2.7],"once":true,
       "interpolate":true}},
      {"pic":3,"file":"c.png","frames":{"files":["d.png"],"period_ms":20,"interpolate":true}}]})"),
            "");
  const PackState* s = pack_get();
  ASSERT_EQ(s->asset_count, 3);
  const PackAsset& a = s->assets[0];
  EXPECT_EQ(a.image, file_of("a.png"));  // no file: the first frame's
  ASSERT_EQ(a.frames.count, 2);
  // With no timing given each frame lasts 1 ms, so the ends are 1 and 1 + 1 = 2. A cycle of 0
  // would leave nothing to divide the time by.
  EXPECT_EQ(a.frames.ends_ms[0], 1u);
  EXPECT_EQ(a.frames.ends_ms[1], 2u);
  const PackAsset& b = s->assets[1];
  EXPECT_EQ(b.frames.images[0], file_of("c.png"));  // an unusable frame takes the look's file
  // 5000000000 ms does not fit 32 bits and is cut to 4000000000. The second duration, 2.7, is
  // truncated to 2, which makes the next end 4000000002, still inside the 32-bit range.
  EXPECT_EQ(b.frames.ends_ms[0], 4000000000u);
  EXPECT_EQ(b.frames.ends_ms[1], 4000000002u);
  EXPECT_EQ(b.frames.duration_ms[1], 2u);
  EXPECT_EQ(b.frames.once, 1);
  EXPECT_EQ(b.frames.interpolate, 1);
  EXPECT_EQ(s->assets[2].frames.interpolate, 0);  // one frame never blends
  EXPECT_EQ(s->has_animation, 1);
  EXPECT_EQ(pack_test_warnings(),
            (std::vector<std::string>{
                "assets[0]: frames without period_ms or durations_ms (shown at 1 ms each)",
                "assets[1]: a file name that is not a safe relative path: ../bad.png"}));
}

// Two frames of 2^31 ms summed in 32 bits would wrap to a cycle of 0, which a band divides by.
TEST_F(PackReaderTest, PackManifestFrameSumSaturates) {
  ASSERT_EQ(load_manifest(R"({"assets":[{"pic":1,"file":"a.png",
      "frames":{"files":["a.png","b.png"],"period_ms":2147483648}}]})"),
            "");
  const PackFrames& f = pack_get()->assets[0].frames;
  EXPECT_EQ(f.ends_ms[0], 2147483648u);
  // 2147483648 + 2147483648 is 2^32, one more than 32 bits hold, so the sum stops at 4294967295
  // and the second frame is 1 ms shorter than asked.
  EXPECT_EQ(f.ends_ms[1], 4294967295u);
  // An end is exclusive: at 4294967294 the second frame still shows, and at 4294967295, the
  // cycle's length, the time wraps to 0 and the first frame returns.
  EXPECT_EQ(pack_frame_image(&f, -1, 4294967294, 0), file_of("b.png"));
  EXPECT_EQ(pack_frame_image(&f, -1, 4294967295, 0), file_of("a.png"));
}

// Out-of-range numbers saturate; one beyond the double range reads as its default.
TEST_F(PackReaderTest, PackManifestNumbersSaturate) {
  ASSERT_EQ(load_manifest(R"({"assets":[{"pic":1.9,"file":"a.png","priority":1e300,"layer":-1e300,"x":1e400,
      "w":4,"h":4,"y":-0.9}],"ink":{"light":"12345678","dark":1e9},
      "glyphs":[{"atlas":"g.png","weight":-1e20,"supersample":-3}],
      "terrain":{"sheet":"t.png","cell":1e400,"overrides":[{"key":4294967295,"file":"o.png","terrain":3e9}]}})"),
            "");
  const PackState* s = pack_get();
  ASSERT_EQ(s->asset_count, 1);
  // Fractions are cut toward zero, not rounded or floored: 1.9 gives picture 1, and the y of -0.9
  // below gives 0 where a floor would give -1.
  EXPECT_EQ(s->assets[0].pic, 1);
  EXPECT_EQ(s->assets[0].priority, INT32_MAX);
  EXPECT_EQ(s->assets[0].layer, INT32_MIN);
  EXPECT_EQ(s->assets[0].x, 0);
  EXPECT_EQ(s->assets[0].y, 0);
  // The leading # is optional and the first six digits are taken, so "12345678" reads as 123456.
  // Fewer than six digits are refused, as the warning table shows.
  EXPECT_EQ(s->ink_light, 0x123456u);
  // The dark limit is clamped to 0..256: 1e9 ends at 256 here, and the section test below has -5
  // end at 0.
  EXPECT_EQ(s->ink_dark, 256);
  EXPECT_EQ(s->glyph_fonts[0].weight, INT32_MIN);
  EXPECT_EQ(s->glyph_fonts[0].supersample, 4);
  // 1e400 is beyond a double and counts as not given, so the default of 128 is taken without a
  // warning, whereas an explicit cell of 0 is reported.
  EXPECT_EQ(s->terrain_cell, 128);
  ASSERT_EQ(s->terrain_override_count, 1);
  // The appearance key uses the full unsigned 32-bit range, so its largest value passes unchanged,
  // while the signed terrain number beside it saturates from 3e9.
  EXPECT_EQ(s->terrain_overrides[0].key, 4294967295u);
  EXPECT_EQ(s->terrain_overrides[0].terrain, INT32_MAX);
  EXPECT_TRUE(pack_test_warnings().empty());
}

// File numbers follow the reader's own fixed order of sections, not the order of keys in the JSON.
// The manifest is written nearly backwards to show it: startup comes early in the text, yet its
// files are numbered last.
TEST_F(PackReaderTest, PackManifestSectionsReadInFileOrder) {
  ASSERT_EQ(load_manifest(R"({"ink":{"dark":-5},
      "startup":{"images":[{"role":"title","file":"s.png"}],"fonts":[{"px":24,"file":"f.png","cells":"f.json"}]},
      "rules":[{"file":"r.png","match":{"kind":"GLYPH","index":4,"window_class":"Dlg"},"scale":2}],
      "exe":[{"resource":"qor.exe/GROUP_ICON/1","file":"i.png","hotspot":[3,4]}],
      "cursors":[{"cursor":"arrow","file":"k.png","tint":"../no.png"}],
      "chrome":[{"element":"button.push","file":"c.png","slice":[1,2,3]}],
      "materials":[{"index":3,"file":"m.png","match_colour":true}],
      "glyphs":[{"atlas":"g.png","cells":"g.json","family":"Serif"}],
      "terrain":{"sheet":"t.png","cell":96,"animated":[{"cells":[[1,2],[40000,1],[3,4]],
          "frames":{"files":["t.png","u.png"],"period_ms":50}}]},
      "assets":[{"pic":5,"file":"a.png","tint":"tint.png"}]})"),
            "");
  std::vector<std::string> names;
  // The name lookup returns null past the last number, which ends the loop. t.png is both the
  // sheet and a frame but appears once, and the refused ../no.png gets no number.
  for (int32_t i = 0; pack_image_name(i) != nullptr; ++i) names.emplace_back(pack_image_name(i));
  EXPECT_EQ(names, (std::vector<std::string>{"a.png", "tint.png", "t.png", "u.png", "g.png", "g.json", "m.png",
                                             "c.png", "k.png", "i.png", "r.png", "s.png", "f.png", "f.json"}));
  const PackState* s = pack_get();
  EXPECT_EQ(s->manifest_files, 14);
  EXPECT_EQ(s->ink_dark, 0);
  // An ink section without a light colour gets this default, and a missing colour does not warn.
  EXPECT_EQ(s->ink_light, 0xEEE8D5u);
  EXPECT_EQ(pack_startup_image("title"), file_of("s.png"));
  EXPECT_EQ(pack_startup_image("Title"), -1);
  int32_t cells = 0;
  EXPECT_EQ(pack_startup_font(24, &cells), file_of("f.png"));
  EXPECT_EQ(cells, file_of("f.json"));
  // A failed lookup also resets the output to -1. The variable still held f.json's number from the
  // call before, so a stale value would show here.
  EXPECT_EQ(pack_startup_font(25, &cells), -1);
  EXPECT_EQ(cells, -1);
  ASSERT_EQ(s->rule_count, 1);
  EXPECT_EQ(s->rules[0].kind, 3);
  EXPECT_EQ(s->rules[0].index, 4);
  EXPECT_STREQ(s->rules[0].window_class, "Dlg");
  EXPECT_EQ(s->window_picture_count, 1);  // the compositor's window pictures are the rules
  EXPECT_EQ(s->window_pictures[0].image, file_of("r.png"));
  EXPECT_EQ(s->window_pictures[0].scale_x, 2.0);
  EXPECT_EQ(s->exe_icons[0].hotspot_y, 4);
  // The unsafe tint costs the cursor just its tint: the entry stays, with -1 for no file, and the
  // warning checked at the end names it.
  EXPECT_EQ(s->cursors[0].look.tint, -1);
  EXPECT_EQ(s->chrome[0].slice[2], 3);
  // The slice gave three numbers of four; the missing last one is filled with 0.
  EXPECT_EQ(s->chrome[0].slice[3], 0);
  EXPECT_EQ(s->material_entries[0].match_colour, 1);
  EXPECT_STREQ(s->glyph_fonts[0].face, "*");
  EXPECT_EQ(s->glyph_fonts[0].weight, 400);
  EXPECT_EQ(s->glyph_fonts[0].font_file, -1);
  EXPECT_EQ(s->terrain_cell, 96);
  ASSERT_EQ(s->terrain_anim_count, 1);
  EXPECT_EQ(s->terrain_anims[0].cell_count, 2);  // the out-of-range cell dropped
  // Cells are stored flat as column, row, column, row. With [40000,1] dropped the array is 1, 2,
  // 3, 4, so index 2 is the second cell's column. The drop adds no warning to the list below.
  EXPECT_EQ(s->terrain_anims[0].cells[2], 3);
  EXPECT_EQ(s->animated_count, 1);
  EXPECT_EQ(s->animated[0].cells[3], 4);
  // The compositor times the animation by the frames' durations.
  ASSERT_NE(s->animated[0].duration_ms, nullptr);
  EXPECT_EQ(s->animated[0].duration_ms[1], s->terrain_anims[0].frames.duration_ms[1]);
  EXPECT_EQ(s->animated[0].interpolate, s->terrain_anims[0].frames.interpolate);
  ASSERT_NE(s->animated[0].ends_ms, nullptr) << "the frame routines read the ends";
  EXPECT_EQ(s->animated[0].ends_ms[1], s->terrain_anims[0].frames.ends_ms[1]);
  EXPECT_EQ(pack_test_warnings(),
            std::vector<std::string>{"cursors[0]: a file name that is not a safe relative path: ../no.png"});
}

std::filesystem::path pack_manifest_corpus() {
  return std::filesystem::path(QOR_TESTDATA_DIR) / "json-test-suite" / "test_parsing";
}

// Every document the corpus says no JSON reader may take fails with the parser's own sentence and
// byte; every one it must take that is not an object fails as not an object.
TEST_F(PackReaderTest, PackManifestJsonTestSuite) {
  // The corpus is optional test data, so its absence skips the test instead of failing it.
  if (!std::filesystem::is_directory(pack_manifest_corpus())) GTEST_SKIP() << "no JSONTestSuite";
  int32_t refused = 0, not_objects = 0, loaded = 0;
  for (const auto& entry : std::filesystem::directory_iterator(pack_manifest_corpus())) {
    const std::string name = entry.path().filename().string();
    // The corpus marks by first letter what a reader must refuse (n) or accept (y). Its i files
    // leave the choice to the parser, so there is no outcome to demand of them.
    if (name[0] != 'n' && name[0] != 'y') continue;
    const std::vector<uint8_t> bytes = read_file_bytes(entry.path());
    ModernPackWriter w;
    // Building the string from both ends of the buffer keeps zero bytes inside a document, which a
    // null-terminated copy would cut off.
    w.set_manifest(std::string(bytes.begin(), bytes.end()));
    const std::string message = load_folder(w);
    JsonDocument doc{};
    char error[200] = {};
    // The parser runs a second time directly on the same bytes, to give the sentence the loader's
    // message must contain and to tell objects from other values.
    const bool parsed = json_parse(&doc, reinterpret_cast<const char*>(bytes.data()), bytes.size(), error,
                                   sizeof error) == 0;
    // The root may be read only after a successful parse, which the && ensures, and its kind has
    // to be taken before the document is freed on the next line.
    const bool object = parsed && json_kind(json_root(&doc)) == kJsonObject;
    if (parsed) json_free(&doc);
    if (name[0] == 'n') {
      ASSERT_FALSE(parsed) << name;
      EXPECT_EQ(message, "manifest.json is not valid JSON: " + std::string(error)) << name;
      EXPECT_NE(message.find("(byte "), std::string::npos) << name;
      ++refused;
    } else if (!object) {
      EXPECT_EQ(message, "manifest.json is not a JSON object.") << name;
      ++not_objects;
    } else {
      EXPECT_EQ(message, "") << name;
      ++loaded;
    }
    // Earlier documents in this loop may have left a pack loaded, so this also checks that a
    // refused manifest leaves none in place.
    EXPECT_EQ(pack_is_loaded(), message.empty() ? 1 : 0) << name;
  }
  // These floors keep an empty or cut-down corpus folder from passing without having tested
  // anything.
  EXPECT_GT(refused, 150);
  EXPECT_GT(not_objects, 50);
  EXPECT_GT(loaded, 10);
}

// The compositor finds its named elements through the installed table: the active unit's ring is the pack's
// "style/ring" role, none in a pack without it or without a pack.
TEST_F(PackReaderTest, TheRingElementIsThePacksStyleRole) {
  // The three routine tables are globals, so they are copied whole before the install and put back
  // at the end; otherwise later tests in the same process would run with this test's entries.
  const PackRoutines kept = pack_routines;
  const ModernRoutines modern_kept = modern_routines;
  const HostHookRoutines hooks_kept = host_hook_routines;
  pack_reader_install();
  EXPECT_EQ(pack_routines.element_find("style/ring"), -1) << "no pack";
  ASSERT_EQ(load_manifest(R"({"startup":{"images":[{"role":"style/ring","file":"ring.png"},
      {"role":"style/menubar","file":"bar.png"}]}})"),
            "");
  EXPECT_EQ(pack_routines.element_find("style/ring"), file_of("ring.png"));
  // Names match in full: "style/ring" is a prefix of this one and must not answer for it.
  EXPECT_EQ(pack_routines.element_find("style/rings"), -1);
  // The second pack has no ring, so the answer must return to -1 and not keep the number from the
  // pack it replaces.
  ASSERT_EQ(load_manifest(R"({"startup":{"images":[{"role":"style/menubar","file":"bar.png"}]}})"), "");
  EXPECT_EQ(pack_routines.element_find("style/ring"), -1);
  pack_routines = kept;
  modern_routines = modern_kept;
  host_hook_routines = hooks_kept;
}

// What the tests' packs carry for the ring, read back as the compositor reads a pack: each unit type's figure is
// the unit asset of the sprite sheet's rectangle the game cuts that type from, named as the unit sheet picture
// of its type, and the ring the style role. Where the ring lies under a figure's feet the figure is clear at the
// ring's two sides and opaque above its middle, so that the ring shows and the unit stands on it.
TEST_F(PackReaderTest, TheWritersUnitFiguresStandOnItsRing) {
  ModernPackWriter w;
  // The helper is handed the writer and returns the asset entries as JSON text, which is placed
  // inside the assets array below.
  const std::string units = modern_pack_unit_assets(w);
  ModernPackStartup ring;
  ring.images.push_back(modern_pack_ring_image());
  w.add_startup(ring, R"("assets":[)" + units + "]");
  ASSERT_EQ(load_folder(w), "");
  EXPECT_EQ(pack_test_warnings(), std::vector<std::string>{});
  const PackState* s = pack_get();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->asset_count, kModernPackUnitTypes);

  const int32_t ring_file = pack_routines.element_find("style/ring");
  ASSERT_EQ(ring_file, file_of("startup/style/ring.png"));
  PackImage band{};
  ASSERT_EQ(pack_image(ring_file, &band), 0);
  ASSERT_EQ(band.width, 256);
  ASSERT_EQ(band.height, 128);
  // Pixels are 32-bit values in rows of width entries with alpha in the top byte. No bounds are
  // checked, so the points must lie inside the 256 x 128 image.
  const auto band_alpha = [&](int32_t x, int32_t y) { return band.pixels[y * band.width + x] >> 24; };
  EXPECT_EQ(band_alpha(128, 64), 0u) << "the middle is clear";
  EXPECT_EQ(band_alpha(2, 64), 255u) << "the band's left end";
  EXPECT_EQ(band_alpha(128, 124), 255u) << "the band's bottom";
  EXPECT_EQ(band_alpha(1, 1), 0u) << "the corner is clear";

  for (int32_t t = 0; t < kModernPackUnitTypes; ++t) {
    const int32_t x = modern_pack_unit_x(t), y = modern_pack_unit_y(t);
    int32_t k = -1;
    // A cell is 30 x 30, so +15 hits its middle. The lookup also writes the asset's index to k,
    // which the unit check and the ring geometry below need.
    const PackAsset* a = compose_asset_at(s, kModernPackSpriteSheet, x + 15, y + 15, &k);
    ASSERT_NE(a, nullptr) << t;
    EXPECT_EQ((std::vector<int32_t>{a->x, a->y, a->w, a->h}), (std::vector<int32_t>{x, y, 30, 30})) << t;
    EXPECT_EQ(compose_is_unit_asset(s, k), 1) << t;
    char sheet_name[32];
    // The dot after the two digits closes the number, so the name of type 10 could not match a
    // longer number that starts with 10.
    std::snprintf(sheet_name, sizeof sheet_name, "pic200__unit__%02d.", t);
    EXPECT_NE(std::string(pack_image_name(a->image)).find(sheet_name), std::string::npos) << t;
    // The cell covers x to x + 29, so x + 30 is the first column past its right edge. The index
    // output may be null when it is not wanted.
    EXPECT_EQ(compose_asset_at(s, kModernPackSpriteSheet, x + 30, y + 15, nullptr), nullptr)
        << t << ": the gap after a cell is no unit's";

    PackImage figure{};
    ASSERT_EQ(pack_image(a->image, &figure), 0) << t;
    ASSERT_EQ(figure.width, 30);
    ASSERT_EQ(figure.height, 30);
    ComposeRing r{};
    compose_ring_geometry(s, k, 0, 0, &r);
    // The ring comes back in the sheet's coordinates, like the asset's rectangle, so the cell's
    // corner is subtracted to reach a pixel of the figure. The fraction is cut off, and the caller
    // must keep the point inside the 30 x 30 figure.
    const auto figure_alpha = [&](double gx, double gy) {
      const int32_t fx = static_cast<int32_t>(gx) - a->x, fy = static_cast<int32_t>(gy) - a->y;
      return figure.pixels[fy * figure.width + fx] >> 24;
    };
    const double middle = r.top + r.height / 2;
    // The two side points lie 1 pixel inside the ring's ends at half its height, so that they fall
    // on the ring itself and not beside it.
    EXPECT_EQ(figure_alpha(r.left + 1, middle), 0u) << t << ": the ring's left side shows";
    EXPECT_EQ(figure_alpha(r.left + r.width - 1, middle), 0u) << t << ": its right side shows";
    EXPECT_EQ(figure_alpha(r.left + r.width / 2, r.top), 255u) << t << ": the figure stands over its middle";
  }
}

}  // namespace
