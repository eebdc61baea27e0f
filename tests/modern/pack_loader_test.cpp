// The background loader on a real thread: the queue's order with the compositor on and off, the
// limit raised and the thread started again, a request jumping the queue, a wait on a picture
// being decoded, a job whose file was decoded meanwhile, trimming, no queue, and a stop mid-decode.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_record.h"
#include "pack_reader_fixture.h"

namespace {

struct PackLoaderConcurrent : PackReaderTest {
  // Steps until the loader's thread is joined (or the time runs out).
  static void run_to_end() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pack_loader_status(nullptr, nullptr) == 1 && std::chrono::steady_clock::now() < until) {
      pack_loader_step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pack_loader_step();
    ASSERT_NE(pack_loader_status(nullptr, nullptr), 1);
  }
  // Polls the file's job (without adopting anything) until its state is one of the two.
  static int32_t wait_state(int32_t file, int32_t a, int32_t b) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int32_t s = pack_loader_job_state(file);
    while (s != a && s != b && std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
      s = pack_loader_job_state(file);
    }
    return s;
  }
  static int32_t job_of(const char* name) {
    const PackFileEntry* e = pack_entry(file_of(name));
    return e != nullptr ? e->job : -1;
  }
};

const char kPackLoaderManifest[] = R"({"assets":[{"pic":1,"file":"asset.png","tint":"assettint.png"},
    {"pic":2,"file":"notes.txt"},{"pic":3,"file":".png"}],
  "terrain":{"sheet":"sheet.png","cell":128,"animated":[{"cells":[[0,0]],"frames":{"files":["anim.png"],"period_ms":9}}],
             "overrides":[{"key":1,"file":"override.png"}]},
  "glyphs":[{"atlas":"atlas.png","cells":"cells.json"}],
  "materials":[{"index":1,"file":"material.png"}],
  "chrome":[{"element":"e","file":"chrome.png"}],
  "cursors":[{"cursor":"c","file":"cursor.png"}],
  "rules":[{"file":"rule.png","match":{}}],
  "startup":{"images":[{"role":"r","file":"title.png"},{"role":"s","file":"startup/skip.png"}],
             "fonts":[{"px":10,"file":"font.png","cells":"font.json"}]}})";

ModernPackWriter pack_loader_pack() {
  ModernPackWriter w;
  w.set_manifest(kPackLoaderManifest);
  for (const char* name : {"asset.png", "assettint.png", "anim.png", "override.png", "atlas.png", "material.png",
                           "chrome.png", "cursor.png", "rule.png", "title.png", "startup/skip.png", "font.png"})
    w.add_png(name, 8, 8, 0xFF336699u);
  w.add_png("sheet.png", 64, 64, 0xFF112233u).add("cells.json", {'{', '}'}).add("font.json", {'{', '}'});
  return w;
}

// What is shown first comes first; with the compositor off the assets and the startup pictures
// wait beyond the limit until it comes on, when the thread is started again for them.
TEST_F(PackLoaderConcurrent, QueueOrderAndTheLimitRaised) {
  struct Order {
    bool on;
    std::vector<const char*> names;
    int32_t limit;
  };
  const Order orders[] = {
      {true,
       {"title.png", "font.png", "sheet.png", "atlas.png", "anim.png", "override.png", "material.png", "chrome.png",
        "rule.png", "asset.png", "assettint.png"},
       11},
      {false,
       {"font.png", "sheet.png", "atlas.png", "anim.png", "override.png", "material.png", "chrome.png", "rule.png",
        "asset.png", "assettint.png", "title.png"},
       8},
  };
  for (const Order& o : orders) {
    pack_test_compositor(o.on);
    ASSERT_EQ(load_zip(pack_loader_pack(), "", o.on ? "on.zip" : "off.zip"), "");
    EXPECT_EQ(pack_loader_status(nullptr, nullptr), 0);
    pack_loader_step();
    int32_t length = 0;
    EXPECT_EQ(pack_loader_status(&length, nullptr), 1);
    ASSERT_EQ(length, static_cast<int32_t>(o.names.size()));
    for (size_t i = 0; i < o.names.size(); ++i) EXPECT_EQ(job_of(o.names[i]), static_cast<int32_t>(i) + 1) << o.names[i];
    for (const char* never : {"cursor.png", "cells.json", "font.json", "startup/skip.png", "notes.txt", ".png"})
      EXPECT_EQ(job_of(never), 0) << never;
    EXPECT_EQ(pack_loader_limit(), o.limit);
    run_to_end();
    EXPECT_EQ(pack_loader_status(nullptr, nullptr), 2);
    EXPECT_EQ(pack_image_ready(file_of("sheet.png"), 0), 1);
    EXPECT_EQ(pack_image_ready(file_of("sheet.png"), 5), 1);  // 128: five halvings down to 4
    EXPECT_EQ(pack_reader.files[file_of("sheet.png")].reduced[5], 0);
    EXPECT_EQ(pack_image_ready(file_of("asset.png"), 0), o.on ? 1 : 0);
    if (!o.on) {
      EXPECT_EQ(pack_loader_job_state(file_of("asset.png")), 0);
      pack_test_compositor(true);
      pack_loader_step();
      EXPECT_EQ(pack_loader_limit(), 11);
      run_to_end();
      EXPECT_EQ(pack_image_ready(file_of("asset.png"), 0), 1);
      EXPECT_EQ(pack_image_ready(file_of("title.png"), 0), 1);
    }
    int32_t cursor = 0;
    pack_loader_status(&length, &cursor);
    EXPECT_EQ(cursor, length);
    EXPECT_EQ(pack_image_ready(file_of("cursor.png"), 0), 0);
    pack_unload();
    EXPECT_EQ(pack_loader_status(nullptr, nullptr), 0);
  }
}

// The compositor comes on after the thread ended but before a step joined it: the thread is
// joined and started again for what lay beyond the limit.
TEST_F(PackLoaderConcurrent, TheLimitRaisedAfterTheThreadEndedUnjoined) {
  pack_test_compositor(false);
  ASSERT_EQ(load_folder(pack_loader_pack()), "");
  pack_loader_step();
  ASSERT_EQ(pack_loader_limit(), 8);
  ASSERT_EQ(wait_state(file_of("rule.png"), 2, 3), 2);  // the last job below the limit
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the thread finds nothing more and ends
  EXPECT_EQ(pack_loader_status(nullptr, nullptr), 1);           // not joined yet
  pack_test_compositor(true);
  pack_loader_step();
  EXPECT_EQ(pack_loader_limit(), 11);
  run_to_end();
  EXPECT_EQ(pack_image_ready(file_of("asset.png"), 0), 1);
  EXPECT_EQ(pack_image_ready(file_of("title.png"), 0), 1);
}

ModernPackWriter pack_loader_many(int32_t n, int32_t side) {
  ModernPackWriter w;
  std::string manifest = R"({"assets":[)";
  for (int32_t i = 0; i < n; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    manifest += (i ? "," : "") + std::string(R"({"pic":1,"file":")") + name + "\"}";
    w.add_png(name, side, side, 0xFF000000u | static_cast<uint32_t>(i));
  }
  w.set_manifest(manifest + "]}");
  return w;
}

TEST_F(PackLoaderConcurrent, ARequestJumpsTheQueue) {
  pack_test_compositor(true);
  ModernPackWriter w = pack_loader_many(40, 32);
  // The first picture is slow to decode, so the request is in before the thread looks again.
  std::vector<uint32_t> noise(512 * 512);
  uint32_t x = 1;
  for (uint32_t& v : noise) v = (x = x * 1103515245u + 12345u) | 0xFF000000u;
  w.files[0].second = modern_pack_png(512, 512, noise);
  ASSERT_EQ(load_folder(w), "");
  const int32_t last = 39;
  pack_loader_step();
  ASSERT_EQ(wait_state(0, 1, 2), 1);
  EXPECT_EQ(pack_image_pending(last), 1);
  ASSERT_EQ(wait_state(last, 2, 3), 2);
  EXPECT_EQ(pack_loader_job_order(0), 1);
  EXPECT_LE(pack_loader_job_order(last), 3);  // next, unless the first was done before the request came
  EXPECT_EQ(pack_image_pending(last), 0);  // decoded, if not yet adopted
  run_to_end();
  EXPECT_EQ(pack_image_pending(last), 0);
  PackImage im{};
  ASSERT_EQ(pack_image(last, &im), 0);
  EXPECT_EQ(im.pixels[0], 0xFF000027u);
}

// A picture wanted while the thread decodes it waits for the thread, then is adopted; a wanted
// one is announced once it arrived.
TEST_F(PackLoaderConcurrent, AWaitOnThePictureBeingDecoded) {
  pack_test_compositor(true);
  ASSERT_EQ(load_folder(pack_loader_many(12, 384)), "");
  EXPECT_EQ(pack_image_want(11), 0);  // no thread yet
  pack_loader_step();
  EXPECT_EQ(pack_image_want(11), 1);
  EXPECT_EQ(pack_image_want(11), 1);  // counted once
  int32_t busy = -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (busy < 0 && std::chrono::steady_clock::now() < until)
    for (int32_t f = 0; f < 11 && busy < 0; ++f)
      if (pack_loader_job_state(f) == 1) busy = f;
  ASSERT_GE(busy, 0);
  PackImage im{};
  ASSERT_EQ(pack_image(busy, &im), 0);
  EXPECT_EQ(im.width, 384);
  EXPECT_EQ(im.pixels[0], 0xFF000000u | static_cast<uint32_t>(busy));
  EXPECT_EQ(pack_loader_job_state(busy), -1);  // taken over
  EXPECT_EQ(pack_images_arrived(), 0);
  run_to_end();
  EXPECT_EQ(pack_images_arrived(), 1);
  EXPECT_EQ(pack_images_arrived(), 0);
  EXPECT_EQ(pack_reader.decoded_total, 12u * 384 * 384 * 4);
}

TEST_F(PackLoaderConcurrent, AJobDecodedMeanwhileIsFreedOnAdoption) {
  pack_test_compositor(true);
  ASSERT_EQ(load_folder(pack_loader_many(1, 16)), "");
  pack_loader_step();
  ASSERT_EQ(wait_state(0, 2, 3), 2);
  // The main thread decodes the file itself while the finished job waits to be adopted.
  const int32_t job = pack_reader.files[0].job;
  pack_reader.files[0].job = 0;
  PackImage own{};
  ASSERT_EQ(pack_image(0, &own), 0);
  pack_reader.files[0].job = job;
  run_to_end();
  PackImage im{};
  ASSERT_EQ(pack_image(0, &im), 0);
  EXPECT_EQ(im.pixels, own.pixels);
  EXPECT_EQ(pack_reader.decoded_total, 16u * 16 * 4);
}

TEST_F(PackLoaderConcurrent, StartupSkippedWhileTrimming) {
  pack_test_compositor(true);
  ModernPackWriter w;
  w.set_manifest(R"({"assets":[{"pic":1,"file":"startup/a.png"},{"pic":2,"file":"b.png"}]})")
      .add_png("startup/a.png", 4, 4, 0xFF0000AAu)
      .add_png("b.png", 4, 4, 0xFF0000BBu);
  ASSERT_EQ(load_folder(w), "");
  pack_trim_images(1);
  pack_loader_step();
  EXPECT_EQ(wait_state(0, 2, 3), 3);
  EXPECT_EQ(wait_state(1, 2, 3), 2);
  run_to_end();
  EXPECT_EQ(pack_image_ready(0, 0), 0);
  EXPECT_EQ(pack_image_ready(1, 0), 1);
  PackImage im{};
  ASSERT_EQ(pack_image(0, &im), 0);  // left to on-demand decoding
  EXPECT_EQ(im.pixels[0], 0xFF0000AAu);
}

// The loader decodes ahead while what it has planned stays within half the budget, the bound
// included: an 8 x 8 sheet with one halved level plans 256 + 85 bytes, each 4 x 4 picture 64.
// A picture past the bound is left to the main thread, and what it would have planned is not
// counted.
TEST_F(PackLoaderConcurrent, HalfTheBudgetAndNoMore) {
  struct Case {
    uint64_t budget;
    int32_t sheet, a, b;  // the job's end state: 2 decoded, 3 left to the main thread
  } cases[] = {
      {2 * 405, 2, 2, 3},  // the sheet and a.png fill the half exactly
      {2 * 405 - 2, 2, 3, 3},
      {2 * 341, 2, 3, 3},  // the sheet alone fills it
      {2 * 341 - 2, 3, 2, 2},
  };
  ModernPackWriter w;
  w.set_manifest(R"({"terrain":{"sheet":"sheet.png","cell":8},
      "chrome":[{"element":"a","file":"a.png"},{"element":"b","file":"b.png"}]})")
      .add_png("sheet.png", 8, 8, 0xFF112233u)
      .add_png("a.png", 4, 4, 0xFF0000AAu)
      .add_png("b.png", 4, 4, 0xFF0000BBu);
  int32_t n = 0;
  for (const Case& c : cases) {
    pack_set_budget(c.budget);
    ASSERT_EQ(load_folder(w, "p" + std::to_string(n++)), "");
    pack_loader_step();
    EXPECT_EQ(wait_state(file_of("sheet.png"), 2, 3), c.sheet) << c.budget;
    EXPECT_EQ(wait_state(file_of("a.png"), 2, 3), c.a) << c.budget;
    EXPECT_EQ(wait_state(file_of("b.png"), 2, 3), c.b) << c.budget;
    run_to_end();
    pack_unload();
  }
}

TEST_F(PackLoaderConcurrent, NoPicturesNoThread) {
  ASSERT_EQ(load_manifest(R"({"glyphs":[{"font_file":"f.ttf","cells":"c.json"}],"cursors":[{"cursor":"a","file":"a.png"}]})"),
            "");
  pack_loader_step();
  int32_t length = -1;
  EXPECT_EQ(pack_loader_status(&length, nullptr), 2);
  EXPECT_EQ(length, 0);
  pack_loader_step();
  EXPECT_EQ(pack_loader_status(nullptr, nullptr), 2);
  EXPECT_EQ(pack_image_pending(1), 0);
}

TEST_F(PackLoaderConcurrent, StopMidDecode) {
  pack_test_compositor(true);
  ASSERT_EQ(load_zip(pack_loader_many(16, 256)), "");
  pack_loader_step();
  ASSERT_EQ(wait_state(0, 1, 2) > 0, true);
  pack_unload();
  EXPECT_EQ(pack_loader_status(nullptr, nullptr), 0);
  EXPECT_EQ(pack_is_loaded(), 0);
  // The program's exit stops and joins it too, the pack staying loaded.
  ASSERT_EQ(load_zip(pack_loader_many(16, 256), "", "exit.zip"), "");
  pack_loader_step();
  ASSERT_EQ(wait_state(0, 1, 2) > 0, true);
  host_hook_routines.stop_pack_loader();
  EXPECT_EQ(pack_loader_status(nullptr, nullptr), 0);
  EXPECT_EQ(pack_is_loaded(), 1);
  // The next pack starts a loader of its own.
  ASSERT_EQ(load_zip(pack_loader_many(2, 8), "", "again.zip"), "");
  pack_loader_step();
  run_to_end();
  EXPECT_EQ(pack_image_ready(1, 0), 1);
}

// Band threads of a compose ask for the same pictures and variants at once while the loader
// works: each picture is decoded once, every thread sees it whole, nothing is freed meanwhile.
struct PackBandWork {
  std::atomic<int32_t> failures{0};
  std::atomic<uint64_t> sum{0};
};

void pack_band_item(void* context, int32_t index) {
  auto* work = static_cast<PackBandWork*>(context);
  const int32_t file = index % 24;
  PackImage im{};
  const int32_t r = index % 3 == 0 ? pack_image_scaled(file, 1 + index % 4, &im) : pack_image(file, &im);
  if (r != 0 || im.pixels == nullptr) {
    work->failures.fetch_add(1);
    return;
  }
  work->sum.fetch_add(im.pixels[0] & 0xFF);
  pack_image_pending(file);
  pack_image_ready(file, 2);
}

TEST_F(PackLoaderConcurrent, BandsDecodeAndHalveTogether) {
  pack_test_compositor(true);
  ASSERT_EQ(load_zip(pack_loader_many(24, 64)), "");
  pack_loader_step();
  pack_reserve_variants();
  compose_self().on_pool = 1;
  PackBandWork work;
  parallel_for(480, pack_band_item, &work);
  compose_self().on_pool = 0;
  pack_evict_idle();
  EXPECT_EQ(work.failures.load(), 0);
  uint64_t expected = 0;
  for (int32_t i = 0; i < 480; ++i) expected += static_cast<uint32_t>(i % 24);
  EXPECT_EQ(work.sum.load(), expected);
  run_to_end();
  EXPECT_EQ(pack_reader.files[0].busy, 0);
  for (int32_t f = 0; f < 24; ++f) EXPECT_EQ(pack_image_ready(f, 0), 1) << f;
}

}  // namespace
