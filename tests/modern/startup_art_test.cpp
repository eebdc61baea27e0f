// The startup art: a complete startup section of the pack writer prepared to readiness on one thread and
// on a pool of four, the broken sections' failures, the optional pictures' warnings, the credit flags, the
// release during a batch, and the pixels of each job kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/host_pool_impl.h"
#include "modern/chrome/mtext.h"
#include "modern/screens/modern_startup_art.h"
#include "pack_reader_fixture.h"
#include "present/birth/bs_store.h"

namespace {

// A pool of four threads whatever the machine, behind the art's pool routines.
HostPool* g_art_test_pool = nullptr;

HostThreadOps art_test_four_ops() {
  HostThreadOps ops = host_thread_ops_default();
  ops.read_env = [](const char* name, char* buffer, uint32_t size) -> int32_t {
    if (std::strcmp(name, "QOR64_THREADS") != 0) return -1;
    if (size > 1) std::memcpy(buffer, "4", 2);
    return 1;
  };
  ops.processor_count = [] { return 8; };
  return ops;
}

ArtPoolRoutines art_test_pool_routines() {
  ArtPoolRoutines r;
  r.worker_count = [] { return g_art_test_pool->size(); };
  r.parallel_for = [](int32_t n, ParallelRoutine f, void* c) { g_art_test_pool->run(n, f, c); };
  r.parallel_start = [](int32_t n, ParallelRoutine f, void* c) { return g_art_test_pool->start(n, f, c); };
  r.parallel_busy = [] { return g_art_test_pool->busy(); };
  r.parallel_finish = [] { g_art_test_pool->finish(); };
  return r;
}

uint64_t art_test_hash(uint64_t h, const void* data, uint64_t bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (uint64_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

// Every prepared result, hashed.
uint64_t art_test_digest() {
  const StartupArt& a = startup_art;
  uint64_t h = 0xCBF29CE484222325ull;
  for (const StartupPicture& p : a.pictures) {
    h = art_test_hash(h, &p.width, 8);
    if (p.pixels != nullptr) h = art_test_hash(h, p.pixels, static_cast<uint64_t>(p.width) * p.height * 4);
  }
  const uint64_t canvas = 1280ull * 800 * 4;
  h = art_test_hash(h, a.strip, canvas * 2);
  h = art_test_hash(h, a.view, canvas);
  h = art_test_hash(h, a.tint, 256ull * 128 * 4);
  h = art_test_hash(h, a.dimmed, canvas);
  h = art_test_hash(h, a.backdrop, canvas);
  h = art_test_hash(h, a.dissolve, 64000ull * 4);
  for (const MotionMaterial& m : a.motion) {
    h = art_test_hash(h, &m.count, 4);
    for (uint32_t i = 0; i < m.count; ++i) h = art_test_hash(h, &m.entries[i], sizeof(MotionEntry));
  }
  h = art_test_hash(h, a.credit_flags, sizeof a.credit_flags);
  return art_test_hash(h, &a.prompt_state, 4);
}

bool art_test_released() {
  const StartupArt& a = startup_art;
  for (const StartupPicture& p : a.pictures)
    if (p.pixels != nullptr) return false;
  for (const MotionMaterial& m : a.motion)
    if (m.entries != nullptr) return false;
  for (int32_t n = 0; n < 4; ++n)
    if (mtext_startup_atlas(n)->glyphs != nullptr) return false;
  return a.strip == nullptr && a.view == nullptr && a.tint == nullptr && a.dimmed == nullptr &&
         a.backdrop == nullptr && a.dissolve == nullptr && a.readiness == 0 && a.phase == 0 &&
         art_prep.jobs == nullptr && art_prep.sources[4].bytes == nullptr;
}

struct StartupArtFixture : PackReaderTest {
  ModernPackStartup section = modern_pack_startup();
  std::unique_ptr<HostPool> pool;
  ArtPoolRoutines saved_pool = art_pool;

  void TearDown() override {
    art_release();
    art_pool = saved_pool;
    parallel_set_cap(0);
    pool.reset();
    g_art_test_pool = nullptr;
    PackReaderTest::TearDown();
  }
  void use_four_threads() {
    pool = std::make_unique<HostPool>(art_test_four_ops());
    g_art_test_pool = pool.get();
    art_pool = art_test_pool_routines();
  }
  int32_t loads = 0;
  // Each load in a folder of its own: a file one case leaves out is not there from the one before.
  void load_section() {
    ModernPackWriter w;
    w.add_startup(section);
    ASSERT_EQ(load_folder(w, "pack" + std::to_string(loads++)), "");
  }
  // Steps until the readiness is not 0 (for at most two minutes), calling look after each step.
  int32_t prepare(const std::function<void()>& look = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < end) {
      const int32_t r = art_prepare_step();
      if (look) look();
      if (r != 0) return r;
      if (art_prep.batch > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ADD_FAILURE() << "stuck: phase " << startup_art.phase << " jobs " << art_prep.job_count << " cursor "
                  << art_prep.cursor << " batch " << art_prep.batch;
    return 0;
  }
  static int32_t count_of(const std::string& line) {
    const auto lines = pack_test_warnings();
    return static_cast<int32_t>(std::count(lines.begin(), lines.end(), line));
  }
  static int32_t count_containing(const std::string& part) {
    int32_t n = 0;
    for (const auto& line : pack_test_warnings()) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
};

struct StartupArtConcurrent : StartupArtFixture {};
struct StartupArtPrepare : StartupArtFixture {};

// The row jobs as the phase after the atlases queued them: (kind, rows) of each kind 1 and 2 job.
struct ArtStrips {
  int32_t fits = 0, fit_rows = 0, panorama = 0, panorama_rows = 0;
};
ArtStrips art_test_strips() {
  ArtStrips s;
  for (int32_t i = 0; i < art_prep.job_count; ++i) {
    const ArtJob& j = art_prep.jobs[i];
    if (j.kind == kArtJobFit) {
      ++s.fits;
      s.fit_rows = s.fit_rows == 0 || s.fit_rows == j.to - j.from ? j.to - j.from : -1;
    } else if (j.kind == kArtJobPanorama) {
      ++s.panorama;
      s.panorama_rows = s.panorama_rows == 0 || s.panorama_rows == j.to - j.from ? j.to - j.from : -1;
    }
  }
  return s;
}

// The queued jobs as "kind:index:weight" with runs of equal jobs as "xN".
std::string art_test_queue() {
  std::string out;
  std::string last;
  int32_t run = 0;
  for (int32_t i = 0; i <= art_prep.job_count; ++i) {
    std::string one;
    if (i < art_prep.job_count) {
      const ArtJob& j = art_prep.jobs[i];
      one = std::to_string(j.kind) + ":" + std::to_string(j.index) + ":" + std::to_string(j.weight);
    }
    if (one == last) {
      ++run;
      continue;
    }
    if (!last.empty()) out += last + (run > 1 ? "x" + std::to_string(run) : "") + " ";
    last = one;
    run = 1;
  }
  return out;
}

TEST_F(StartupArtConcurrent, ReadyOnOneThreadAndOnFourWithTheSamePixels) {
  // No game files here: the Birth store cannot be loaded, which costs the Birth its captions only.
  bs_assets_close();
  load_section();
  struct Run {
    int32_t threads;
    int32_t fits, fit_rows, panorama, panorama_rows;
  };
  uint64_t digest[2] = {};
  const Run runs[] = {{1, 11, 800, 2, 400}, {4, 44, 200, 8, 100}};
  for (int32_t k = 0; k < 2; ++k) {
    const Run& run = runs[k];
    if (run.threads == 1) {
      parallel_set_cap(1);
    } else {
      parallel_set_cap(0);
      use_four_threads();
    }
    ArtStrips strips;
    bool seen = false;
    std::string opened, fitted;
    ASSERT_EQ(prepare([&] {
                if (opened.empty() && startup_art.phase == 1) opened = art_test_queue();
                if (!seen && startup_art.phase == 2) {
                  strips = art_test_strips();
                  fitted = art_test_queue();
                  seen = true;
                }
              }),
              1)
        << startup_art.message;
    if (run.threads == 4) {
      // The decodes by weight (width x height / 1000 of the PNG header, at least 1): the fonts, then the
      // panorama, title, menu background, Birth pictures, briefing frame, difficulty and portraits.
      EXPECT_EQ(opened, "0:0:1 0:1:1 0:2:1 0:3:1 0:17:16 0:13:2 0:12:2 0:4:2 0:5:2 0:6:2 0:7:2 0:8:2 0:9:2 0:10:2 "
                        "0:11:2 0:14:2 0:15:1 0:16:1 ");
      // The optional pictures' decodes, the panorama's strips, then the fits: title, menu background, the
      // Birth pictures and the briefing frame.
      EXPECT_EQ(fitted, "0:18:1 0:19:1 0:20:2 2:0:200x8 1:9:200x4 1:8:200x4 1:0:200x4 1:1:200x4 1:2:200x4 "
                        "1:3:200x4 1:4:200x4 1:5:200x4 1:6:200x4 1:7:200x4 1:10:200x4 ");
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(strips.fits, run.fits) << run.threads;
    EXPECT_EQ(strips.fit_rows, run.fit_rows) << run.threads;
    EXPECT_EQ(strips.panorama, run.panorama) << run.threads;
    EXPECT_EQ(strips.panorama_rows, run.panorama_rows) << run.threads;
    // Ready: the sources and the job list are gone, the results stay.
    EXPECT_EQ(art_prep.jobs, nullptr);
    EXPECT_EQ(art_prep.sources[4 + kArtPanorama].picture.pixels, nullptr);
    EXPECT_EQ(startup_art.pictures[kArtFame].width, 1280);
    EXPECT_EQ(startup_art.pictures[kArtDifficulty].width, 48);
    EXPECT_EQ(startup_art.pictures[kArtSlotsArt].width, 16);
    EXPECT_EQ(startup_art.pictures[kArtPanorama].pixels, nullptr);
    EXPECT_NE(mtext_startup_atlas(3)->glyphs, nullptr);
    EXPECT_EQ(startup_art.prompt_state, 1);
    EXPECT_EQ(count_of("startup: the Birth's captions (QorData STR# 139) are not available; Birth shows none"),
              run.threads == 1 ? 1 : 2);
    EXPECT_EQ(count_containing("file "), 0);
    EXPECT_EQ(art_prepare_step(), 1);
    digest[k] = art_test_digest();
    art_release();
    EXPECT_TRUE(art_test_released());
  }
  EXPECT_EQ(digest[0], digest[1]);
}

// On one thread a batch takes jobs while their weights add up to at most max(1000, the largest taken).
TEST_F(StartupArtPrepare, OneThreadBatchesAreBoundedByWeight) {
  parallel_set_cap(1);
  const int32_t weights[] = {600, 300, 100, 1, 1024, 1, 2000, 500, 500};
  art_prep.jobs = static_cast<ArtJob*>(host_calloc(16 * sizeof(ArtJob)));
  art_prep.job_capacity = 16;
  for (const int32_t w : weights) art_prep.jobs[art_prep.job_count++] = ArtJob{99, 0, 0, 0, w, 0};
  const ArtJob* jobs = art_prep.jobs;
  startup_art.phase = 4;  // nothing left to prepare once the jobs ran
  std::vector<int32_t> done_after;
  for (int32_t step = 0; step < 6; ++step) {
    ASSERT_EQ(art_prepare_step(), 0);
    int32_t done = 0;
    for (int32_t i = 0; i < 9; ++i) done += jobs[i].done;
    done_after.push_back(done);
  }
  EXPECT_EQ(done_after, (std::vector<int32_t>{3, 4, 5, 6, 7, 9}));
  EXPECT_EQ(art_prep.job_count, 0);
  EXPECT_EQ(art_prepare_step(), 1);
}

TEST_F(StartupArtConcurrent, ReleaseDuringABatchWaitsAndFrees) {
  load_section();
  use_four_threads();
  // Up to the batch of the fits and the panorama strips, which is then in flight.
  int32_t batches = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (batches == 0 && std::chrono::steady_clock::now() < end) {
    ASSERT_EQ(art_prepare_step(), 0);
    if (art_prep.batch > 0 && startup_art.phase == 2) batches = art_prep.batch;
  }
  ASSERT_GT(batches, 0);
  art_release();
  EXPECT_EQ(pool->busy(), 0);
  EXPECT_TRUE(art_test_released());
  // The next step starts again from the first phase.
  EXPECT_EQ(art_prepare_step(), 0);
  EXPECT_EQ(startup_art.phase, 1);
}

TEST_F(StartupArtPrepare, EachBrokenSectionFailsOnceWithItsMessage) {
  const std::vector<uint8_t> junk(40, 0x5A);
  struct Case {
    const char* name;
    std::function<void(ModernPackStartup&)> broken;
    const char* message;
    const char* failed_file;  // the file marked failed in the pack, "" none
  };
  const std::vector<Case> cases = {
      {"no panorama role", [](ModernPackStartup& s) { s.drop_image("intro-panorama"); },
       "startup: the pack has no complete startup section", ""},
      {"no px 24 font", [](ModernPackStartup& s) { s.drop_font(24); },
       "startup: the pack has no complete startup section", ""},
      {"px 38 picture junk", [&](ModernPackStartup& s) { s.font(38)->picture.bytes = junk; },
       "startup: the Georgia 38 atlas cannot be read", "startup/fonts/georgia-38.png"},
      {"px 32 cells missing", [](ModernPackStartup& s) { s.font(32)->cells.written = false; },
       "startup: the Georgia 32 atlas cannot be read", "startup/fonts/georgia-32.json"},
      {"px 58 cells not JSON",
       [](ModernPackStartup& s) { s.font(58)->cells.bytes = std::vector<uint8_t>{'{', 'x'}; },
       "startup: the Georgia 58 cells are not valid", ""},
      {"title junk", [&](ModernPackStartup& s) { s.image("title")->file.bytes = junk; },
       "startup: the title image cannot be read", "startup/title.png"},
      {"briefing frame missing", [](ModernPackStartup& s) { s.image("briefing-frame")->file.written = false; },
       "startup: the briefing-frame image cannot be read", "startup/briefing-frame.png"},
      {"portraits junk", [&](ModernPackStartup& s) { s.image("portraits")->file.bytes = junk; },
       "startup: the portraits image cannot be read", "startup/portraits.png"},
      {"birth-03 black",
       [](ModernPackStartup& s) { s.set_image("birth-03", 8, 8, std::vector<uint32_t>(64, 0xFF000000u)); },
       "startup: birth-03 has no motion material", ""},
      {"panorama grey",
       [](ModernPackStartup& s) { s.set_image("intro-panorama", 8, 4, std::vector<uint32_t>(32, 0xFF909090u)); },
       "startup: the panorama has no motion material", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    section = modern_pack_startup();
    c.broken(section);
    load_section();
    EXPECT_EQ(prepare(), -1);
    EXPECT_STREQ(startup_art.message, c.message);
    EXPECT_EQ(count_of(c.message), 1);
    EXPECT_EQ(count_containing("file startup/"), c.failed_file[0] != 0 ? 1 : 0);
    if (c.failed_file[0] != 0) {
      EXPECT_EQ(count_of(std::string("file ") + c.failed_file), 1);
      EXPECT_EQ(pack_entry(file_of(c.failed_file))->failed, 1);
    }
    EXPECT_EQ(art_prepare_step(), -1);
    // Nothing stays prepared, the message does.
    StartupArt& a = startup_art;
    EXPECT_EQ(a.strip, nullptr);
    EXPECT_EQ(a.pictures[kArtBirthFirst].pixels, nullptr);
    EXPECT_EQ(a.pictures[kArtDifficulty].pixels, nullptr);
    EXPECT_EQ(mtext_startup_atlas(0)->glyphs, nullptr);
    EXPECT_EQ(art_prep.sources[4].bytes, nullptr);
    art_release();
    EXPECT_TRUE(art_test_released());
    EXPECT_STREQ(startup_art.message, "");
    pack_unload();
  }
}

TEST_F(StartupArtPrepare, WithoutAPackTheSectionIsIncomplete) {
  EXPECT_EQ(prepare(), -1);
  EXPECT_STREQ(startup_art.message, "startup: the pack has no complete startup section");
}

TEST_F(StartupArtPrepare, OptionalPicturesOnlyWarn) {
  struct Case {
    const char* name;
    std::function<void(ModernPackStartup&)> change;
    std::vector<std::string> warnings;  // of the optional pictures, each once
    int32_t slots_width, custom_width;
  };
  const std::vector<Case> cases = {
      {"fame junk, slots art missing, no custom art",
       [](ModernPackStartup& s) {
         s.image("fame")->file.bytes = std::vector<uint8_t>(40, 0x5A);
         s.image("slots-art")->file.written = false;
         s.drop_image("custom-art");
       },
       {"startup: the fame image cannot be read", "startup: the slots-art image cannot be read"}, 0, 0},
      {"no fame", [](ModernPackStartup& s) { s.drop_image("fame"); }, {}, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    section = modern_pack_startup();
    c.change(section);
    load_section();
    ASSERT_EQ(prepare(), 1) << startup_art.message;
    EXPECT_EQ(count_containing(" image cannot be read"), static_cast<int32_t>(c.warnings.size()));
    for (const std::string& w : c.warnings) EXPECT_EQ(count_of(w), 1) << w;
    // And the files marked failed in the pack.
    EXPECT_EQ(count_containing("file startup/"), static_cast<int32_t>(c.warnings.size()));
    EXPECT_EQ(startup_art.pictures[kArtFame].pixels, nullptr);
    EXPECT_EQ(startup_art.pictures[kArtFame].width, 0);
    EXPECT_EQ(startup_art.pictures[kArtSlotsArt].width, c.slots_width);
    EXPECT_EQ(startup_art.pictures[kArtCustomArt].width, c.custom_width);
    art_release();
    pack_unload();
  }
}

TEST_F(StartupArtPrepare, CreditLinesWiderThan1040PixelsAndPromptsWiderThanTheHeading) {
  // Only "Quality assurance" holds a capital Q: its width is the Q's advance + 16 x 10.
  int32_t line = -1;
  for (int32_t n = 0; n < kArtCreditCount; ++n)
    if (std::string(art_credit_line(n)) == "Quality assurance") line = n;
  ASSERT_GE(line, 0);
  struct Case {
    int32_t q_advance, caption_height;  // atlas 0
    int32_t p_advance, heading_height;  // atlas 1: "Pick your tribe..." is the P's advance + 17 x 10
    int32_t flag;    // of that line
    int32_t others;  // of the other lines
    int32_t prompt_state;
  };
  const Case cases[] = {
      {880, 180, 10, 50, 0, 0, 1},   // 1,040 wide, 180 high, prompts of 230 at most
      {940, 62, 210, 42, 1, 0, 1},   // 1,100 wide; "Pick your tribe..." 380 wide
      {10, 181, 10, 51, 1, 1, 2},    // every line in a caption atlas too high; a heading atlas too high
      {881, 62, 211, 42, 1, 0, 2},   // 1,041 wide; "Pick your tribe..." 381 wide
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q_advance * 1000 + c.caption_height);
    section = modern_pack_startup();
    auto atlas = [](int32_t px, int32_t height, uint32_t wide, int32_t advance) {
      std::vector<ModernPackTextGlyph> glyphs;
      for (uint32_t code = 32; code < 127; ++code) glyphs.push_back({code, 2, 2, 0, 1, code == wide ? advance : 10});
      return modern_pack_startup_font(px, modern_pack_text_atlas(px, height, px, glyphs));
    };
    *section.font(58) = atlas(58, c.caption_height, 'Q', c.q_advance);
    *section.font(38) = atlas(38, c.heading_height, 'P', c.p_advance);
    load_section();
    ASSERT_EQ(prepare(), 1) << startup_art.message;
    for (int32_t n = 0; n < kArtCreditCount; ++n)
      EXPECT_EQ(startup_art.credit_flags[n], n == line ? c.flag : c.others) << n;
    EXPECT_EQ(startup_art.prompt_state, c.prompt_state);
    art_release();
    pack_unload();
  }
}

// ---- the jobs' pixels

uint32_t art_test_at(const StartupPicture& p, int32_t x, int32_t y) { return p.pixels[y * p.width + x]; }

TEST_F(StartupArtPrepare, FittedPicturesThePanoramaStripAndTheDimmedCopy) {
  // A title whose 8 x 8 corners are transparent; a square Birth picture; the menu background white above
  // and black below.
  std::vector<uint32_t> title(64 * 40, 0xFFC0A060u);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 64; ++x)
      if ((x < 8 || x >= 56) && (y < 8 || y >= 32)) title[y * 64 + x] = 0x00FFFFFFu;
  section.set_image("title", 64, 40, title);
  section.set_image("birth-02", 40, 40, std::vector<uint32_t>(1600, 0xFF909090u));
  section.set_image("birth-03", 80, 40, std::vector<uint32_t>(3200, 0xFF909090u));
  std::vector<uint32_t> menu(64 * 40, 0xFFFFFFFFu);
  std::fill(menu.begin() + 64 * 20, menu.end(), 0xFF000000u);
  section.set_image("menu-background", 64, 40, menu);
  // A panorama of 2000 x 800: scale 1.28 fills the 2560 x 1024 band. Blue rises by 10 a row from row 100,
  // so a row's blue tells where the strip sampled.
  std::vector<uint32_t> pano(2000u * 800u);
  for (int32_t y = 0; y < 800; ++y) {
    const uint32_t blue = static_cast<uint32_t>(std::clamp((y - 100) * 10, 0, 255));
    std::fill(pano.begin() + y * 2000, pano.begin() + (y + 1) * 2000, 0xFF803000u | blue);
  }
  section.set_image("intro-panorama", 2000, 800, pano);
  load_section();
  ASSERT_EQ(prepare(), 1) << startup_art.message;
  const StartupArt& a = startup_art;
  const StartupPicture& t = a.pictures[kArtTitle];
  for (const auto& [x, y] : {std::pair{0, 0}, {1279, 0}, {0, 799}, {1279, 799}, {100, 100}})
    EXPECT_EQ(art_test_at(t, x, y), 0u) << x << "," << y;
  // Premultiplied and opaque inside.
  EXPECT_EQ(art_test_at(t, 640, 400), 0xFFC0A060u);
  // 40 x 40 into 1280 x 800: 800 x 800 from column 240, bars of 0x131517 either side.
  const StartupPicture& b = a.pictures[1];
  EXPECT_EQ(art_test_at(b, 0, 400), kArtLetterbox);
  EXPECT_EQ(art_test_at(b, 239, 400), kArtLetterbox);
  EXPECT_EQ(art_test_at(b, 240, 400), 0x909090u);
  EXPECT_EQ(art_test_at(b, 1039, 400), 0x909090u);
  EXPECT_EQ(art_test_at(b, 1040, 400), kArtLetterbox);
  EXPECT_EQ(art_test_at(a.pictures[0], 0, 400), 0x909090u);
  // 80 x 40: 1280 x 640 from row 80, bars above and below.
  const StartupPicture& wide = a.pictures[2];
  EXPECT_EQ(art_test_at(wide, 640, 79), kArtLetterbox);
  EXPECT_EQ(art_test_at(wide, 640, 80), 0x909090u);
  EXPECT_EQ(art_test_at(wide, 640, 719), 0x909090u);
  EXPECT_EQ(art_test_at(wide, 640, 720), kArtLetterbox);
  // The dimmed copy: 53/85 of the colour and 32/85 of 0x212528.
  EXPECT_EQ(a.dimmed[100 * 1280 + 640], 0xABACAEu);  // (171, 172, 174)
  EXPECT_EQ(a.dimmed[700 * 1280 + 640], 0x0C0D0Fu);  // (12, 13, 15)

  const uint32_t* strip = startup_art.strip;
  auto at = [&](int32_t x, int32_t y) { return strip[y * 2560 + x]; };
  for (const int32_t y : {0, 47, 752, 799})
    for (const int32_t x : {0, 500, 2559}) EXPECT_EQ(at(x, y), 0u) << x << "," << y;
  // Row 48 samples the panorama at row 160.5 / 1.28 - 0.5, about 124.9: rows 124 and 125 hold blue 240
  // and 250.
  EXPECT_EQ(at(1500, 48), 0x8030F8u);
  EXPECT_EQ(at(1500, 751), 0x8030FFu);
  // The fade: g 0 at column 0, 128 at 64, 255 at 127; unchanged from 128.
  EXPECT_EQ(at(0, 400), 0u);
  EXPECT_EQ(at(64, 400), 0x401880u);
  EXPECT_EQ(at(127, 400), 0x8030FFu);
  EXPECT_EQ(at(128, 400), 0x8030FFu);
  // The view is the strip's right half.
  for (const int32_t y : {48, 400, 751})
    EXPECT_EQ(std::memcmp(startup_art.view + y * 1280, strip + y * 2560 + 1280, 1280 * 4), 0) << y;
}

TEST(StartupArtJobs, TheDissolveOrderIsAPermutation) {
  std::vector<int32_t> order(64000, -1);
  startup_art.dissolve = order.data();
  ArtJob job{kArtJobDissolve, 0, 0, 0, 40, 0};
  art_run_job(&job, 0);
  startup_art.dissolve = nullptr;
  EXPECT_EQ(job.done, 1);
  std::vector<uint8_t> seen(64000, 0);
  for (int32_t i = 0; i < 64000; ++i) {
    ASSERT_GE(order[i], 0);
    ASSERT_LT(order[i], 64000);
    ++seen[order[i]];
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 64000);
  EXPECT_EQ(order[46079], 0);  // the register's first value is 0xB400
  EXPECT_EQ(order[0], 63999);  // and value 1 comes last
}

// Every pixel of a fit and of panorama rows against the bilinear sample at the pixel's own position, for
// sources whose scales leave fractions everywhere.
TEST(StartupArtJobs, RowsSampleTheSourceAtEachPixelsCentre) {
  auto texture = [](int32_t w, int32_t h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t k = 0; k < px.size(); ++k) px[k] = static_cast<uint32_t>(k * 2654435761u) | 0x01000000u;
    return px;
  };
  std::vector<uint32_t> title = texture(7, 5), pano = texture(9, 4);
  std::vector<uint32_t> canvas(1280u * 800u), strip(2560u * 800u, 1), view(1280u * 800u, 1);
  const StartupPicture src{7, 5, title.data()};
  art_prep.sources[4 + kArtTitle].picture = src;
  art_prep.sources[4 + kArtPanorama].picture = StartupPicture{9, 4, pano.data()};
  startup_art.pictures[kArtTitle] = StartupPicture{1280, 800, canvas.data()};
  startup_art.strip = strip.data();
  startup_art.view = view.data();
  // 7 x 5 at 800 / 5 = 160: 1120 wide from x 80; 9 x 4 at 1024 / 4 = 256 into the band: 2304 wide from 128.
  art_prep.fits[kArtTitle] = ArtFit{160, 1120, 800, 80, 0, 0};
  art_prep.fits[kArtPanorama] = ArtFit{256, 2304, 1024, 128, 0, 0};
  for (const int32_t keep : {1, 0}) {
    art_prep.fits[kArtTitle].keep_alpha = keep;
    ArtJob job{kArtJobFit, kArtTitle, 0, 800, 800, 0};
    art_run_job(&job, 0);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 800; ++y)
      for (int32_t x = 0; x < 1280; ++x) {
        uint32_t want = keep ? 0 : kArtLetterbox;
        if (x + 0.5 >= 80 && x + 0.5 < 1200) {
          want = art_sample(src, (x + 0.5 - 80) / 160 - 0.5, (y + 0.5) / 160 - 0.5);
          if (!keep) want &= 0xFFFFFF;
        }
        wrong += canvas[y * 1280 + x] != want;
      }
    EXPECT_EQ(wrong, 0) << keep;
  }
  ArtJob job{kArtJobPanorama, 0, 40, 60, 40, 0};
  art_run_job(&job, 0);
  int32_t wrong = 0;
  for (int32_t y = 40; y < 60; ++y)
    for (int32_t x = 0; x < 2560; ++x) {
      uint32_t want = 0;
      if (y >= 48) {
        want = art_sample(art_prep.sources[4 + kArtPanorama].picture, (x + 0.5 - 128) / 256 - 0.5,
                          (y + 112.5) / 256 - 0.5) & 0xFFFFFF;
        if (x < 128) {
          const int64_t g = ((97920 - 510 * int64_t{x}) * x * x + (1 << 20)) >> 21;
          want = static_cast<uint32_t>((want >> 16 & 0xFF) * g / 255) << 16 |
                 static_cast<uint32_t>((want >> 8 & 0xFF) * g / 255) << 8 |
                 static_cast<uint32_t>((want & 0xFF) * g / 255);
        }
      }
      wrong += strip[y * 2560 + x] != want;
      if (x >= 1280) wrong += view[y * 1280 + x - 1280] != want;
    }
  EXPECT_EQ(wrong, 0);
  art_prep.sources[4 + kArtTitle].picture = StartupPicture{};
  art_prep.sources[4 + kArtPanorama].picture = StartupPicture{};
  startup_art.pictures[kArtTitle] = StartupPicture{};
  startup_art.strip = startup_art.view = nullptr;
  std::memset(art_prep.fits, 0, sizeof art_prep.fits);
}

TEST(StartupArtJobs, DecodingARowByItsMode) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t mode;
    int32_t state;
    uint32_t pixel;
  };
  const std::vector<uint8_t> png = modern_pack_png_solid(3, 2, 0x80FF4020u);
  const std::vector<Case> cases = {
      {"as stored", png, kArtAsStored, kArtDecoded, 0x80FF4020u},
      {"opaque", png, kArtOpaque, kArtDecoded, 0xFFFF4020u},
      {"premultiplied", png, kArtPremultiplied, kArtDecoded, 0x80802010u},
      {"not a PNG", std::vector<uint8_t>(40, 0x5A), kArtOpaque, kArtDecodeFailed, 0},
      {"cut short", std::vector<uint8_t>(png.begin(), png.begin() + 30), kArtOpaque, kArtDecodeFailed, 0},
      {"above the pack's bound", modern_pack_png_solid(40, 30, 0xFF000000u), kArtOpaque, kArtDecodeFailed, 0},
  };
  art_prep.pixel_bound = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArtSource& s = art_prep.sources[5];
    s = ArtSource{};
    s.bytes = static_cast<uint8_t*>(host_calloc(c.bytes.size()));
    std::memcpy(s.bytes, c.bytes.data(), c.bytes.size());
    s.length = c.bytes.size();
    s.mode = c.mode;
    s.state = kArtBytesRead;
    ArtJob job{kArtJobDecode, 5, 0, 0, 1, 0};
    art_run_job(&job, 0);
    EXPECT_EQ(job.done, 1);
    EXPECT_EQ(s.state, c.state);
    EXPECT_EQ(s.bytes, nullptr);
    EXPECT_EQ(s.length, 0u);
    if (c.state == kArtDecoded) {
      ASSERT_NE(s.picture.pixels, nullptr);
      EXPECT_EQ(s.picture.width, 3);
      EXPECT_EQ(s.picture.pixels[5], c.pixel);
    } else {
      EXPECT_EQ(s.picture.pixels, nullptr);
      EXPECT_NE(s.message[0], 0);
    }
    host_free(s.picture.pixels);
    s = ArtSource{};
  }
  art_prep.pixel_bound = 0;
}

TEST(StartupArtJobs, BilinearSampleAndBlends) {
  uint32_t px[4] = {0xFF000000u, 0xFF0000FFu, 0x00FF0000u, 0x00FFFFFFu};
  const StartupPicture p{2, 2, px};
  EXPECT_EQ(art_sample(p, 0, 0), 0xFF000000u);
  EXPECT_EQ(art_sample(p, -5, 9), 0x00FF0000u);  // clamped to the lower left
  EXPECT_EQ(art_sample(p, 1, 1), 0x00FFFFFFu);
  EXPECT_EQ(art_sample(p, 0.5, 0), 0xFF00007Fu);  // fx = 127
  EXPECT_EQ(art_sample(p, 0, 0.5), 0x807F0000u);
  EXPECT_EQ(art_lerp_colour(0xFF000000u, 0x00FFFFFFu, 255), 0x00FFFFFFu);
  EXPECT_EQ(art_lerp_colour(0x10203040u, 0x50607080u, 0), 0x10203040u);
  EXPECT_EQ(art_blend_rgb(0xFF000000u, 0xFF0000FFu, 51), 0x000033u);
}

}  // namespace
