// The startup art's steps: the four phases on the main thread, the batches of jobs on the pool, the
// failure path and the release. The jobs themselves are in modern_startup_art_jobs.cpp.
#include "modern/screens/modern_startup_art.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/host_api.h"
#include "modern/chrome/mtext.h"
#include "modern/pack/pack_reader.h"
#include "present/birth/bs_store.h"

// Static storage starts zeroed, so readiness begins as kArtPreparing and phase as 0, and the first
// art_prepare_step opens the pack. The pixel buffers here are shared with the pool's jobs, so they
// are freed only when no batch is in flight.
StartupArt startup_art;
ArtPrep art_prep;

namespace {

// Indexed by atlas number, so entry n must match mtext_startup_atlas(n) and source row n.
constexpr int32_t kArtFontPx[kArtFontCount] = {58, 38, 32, 24};
// Indexed by image number, in step with kArtModes and the ArtImage enum. A new role has to be
// added at the same place in each.
constexpr const char* kArtRoles[kArtImageCount] = {
    "birth-01", "birth-02", "birth-03", "birth-04", "birth-05", "birth-06", "birth-07", "birth-08",
    "menu-background", "title", "briefing-frame", "difficulty", "portraits", "intro-panorama",
    "slots-art", "custom-art", "fame"};
// The title is the one picture decoded as premultiplied, and the one art_fit is told to keep alpha
// for.
constexpr int32_t kArtModes[kArtImageCount] = {
    kArtOpaque, kArtOpaque, kArtOpaque, kArtOpaque, kArtOpaque, kArtOpaque, kArtOpaque, kArtOpaque,
    kArtOpaque, kArtPremultiplied, kArtOpaque, kArtAsStored, kArtAsStored, kArtAsStored,
    kArtAsStored, kArtAsStored, kArtOpaque};
constexpr int32_t kArtRequired = 14;  // images 0..13

// The big pictures first, so that a batch bounded by weight starts with the longest decodes.
constexpr int32_t kArtDecodeOrder[] = {13, 9, 8, 0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12};
// The order decides which unreadable picture is named in the failure message when several are bad.
constexpr int32_t kArtCheckOrder[] = {8, 9, 10, 0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13};
// Leaves out 11 and 12, which are kept at their stored size, and 13, which gets the wide strip's
// geometry instead of a canvas.
constexpr int32_t kArtFitOrder[] = {9, 8, 0, 1, 2, 3, 4, 5, 6, 7, 10};

// The array size is fixed by kArtCreditCount. With fewer strings than that, the trailing entries
// would be null and would reach mtext_from_utf8 in the finish phase.
constexpr const char* kArtCredits[kArtCreditCount] = {
    "qor64 presents",
    "Design",
    "the qor64 project",
    "Graphics",
    "the qor64 artists",
    "Startup pictures",
    "the qor64 pack makers",
    "Music",
    "the qor64 composers",
    "Sound",
    "the qor64 sound team",
    "Quality assurance",
    "the qor64 testers",
    "Play testing",
    "the qor64 players",
    "Reconstruction",
    "the qor64 developers",
    "Native code",
    "the qor64 maintainers",
    "Thanks for playing",
};
constexpr const char* kArtPrompts[kArtPromptCount] = {
    "Difficulty Level...", "Level of Competition...", "Pick your tribe...", "Name of your Tribe...",
    "Your Name...",
};

constexpr uint64_t kArtCanvasPixels = static_cast<uint64_t>(kArtCanvasWidth) * kArtCanvasHeight;

// Fonts take the first four rows, so image 9, the title, is source row 13.
ArtSource& art_image_row(int32_t image) { return art_prep.sources[kArtFontCount + image]; }

// Sets the failure message; the phase routine then answers -1.
int32_t art_fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(startup_art.message, sizeof startup_art.message, format, args);
  va_end(args);
  return -1;
}

// Appends one job with its done flag clear and a weight of at least 1. The array grows from 256 by
// doubling, which moves it, so nothing may be queued while the pool holds a pointer into it.
// art_prepare_step keeps to this by running a phase only once the previous batch is over.
void art_queue(int32_t kind, int32_t index, int32_t from, int32_t to, int32_t weight) {
  ArtPrep& p = art_prep;
  if (p.job_count == p.job_capacity) {
    const int32_t grown = p.job_capacity == 0 ? 256 : p.job_capacity * 2;
    auto* jobs = static_cast<ArtJob*>(host_calloc(static_cast<uint64_t>(grown) * sizeof(ArtJob)));
    if (p.job_count > 0) std::memcpy(jobs, p.jobs, static_cast<size_t>(p.job_count) * sizeof(ArtJob));
    host_free(p.jobs);
    p.jobs = jobs;
    p.job_capacity = grown;
  }
  p.jobs[p.job_count++] = ArtJob{kind, index, from, to, std::max(weight, 1), 0};
}

void art_jobs_free() {
  host_free(art_prep.jobs);
  art_prep.jobs = nullptr;
  art_prep.job_count = art_prep.job_capacity = art_prep.cursor = art_prep.batch = 0;
}

// A job over canvas rows as k strips, k the pool's size (doubled for the panorama), 1..800.
void art_queue_strips(int32_t kind, int32_t index, int32_t k, int32_t weight_per_row) {
  // The bounds come from one formula, so neighbouring strips meet without gap or overlap: k = 3
  // gives rows 0..266, 266..533 and 533..800, the end being exclusive. A weight_per_row of 0 marks
  // cheap rows and counts a quarter per row, so a 200-row strip weighs 50.
  k = std::clamp(k, 1, kArtCanvasHeight);
  for (int32_t i = 0; i < k; ++i) {
    const int32_t from = i * kArtCanvasHeight / k;
    const int32_t to = (i + 1) * kArtCanvasHeight / k;
    if (to <= from) continue;
    const int32_t rows = to - from;
    art_queue(kind, index, from, to, weight_per_row > 0 ? rows * weight_per_row : rows / 4);
  }
}

// Never below 1, because the result is used both as a strip count and as a factor in the batch's
// weight limit.
int32_t art_pool_size() { return std::max(art_pool.worker_count(), 1); }

// Queues a decode only for a row whose bytes were read. A missing or unreadable file keeps its
// state, which the later phases inspect.
void art_queue_decode(int32_t row) {
  const ArtSource& s = art_prep.sources[row];
  if (s.state != kArtBytesRead) return;
  int32_t weight = 1;
  // The weight is estimated before decoding from the big-endian width and height at bytes 16 and
  // 20, where a PNG header has them. 1280 x 800 gives 1024. The product of two 32-bit values fits
  // in 64 bits, and the clamp comes before the narrowing. A shorter file is still queued, with
  // weight 1.
  if (s.length >= 24) {
    const uint8_t* b = s.bytes;
    const uint64_t w = static_cast<uint64_t>(b[16]) << 24 | static_cast<uint64_t>(b[17]) << 16 |
                       static_cast<uint64_t>(b[18]) << 8 | b[19];
    const uint64_t h = static_cast<uint64_t>(b[20]) << 24 | static_cast<uint64_t>(b[21]) << 16 |
                       static_cast<uint64_t>(b[22]) << 8 | b[23];
    weight = static_cast<int32_t>(std::clamp<uint64_t>(w * h / 1000, 1, 1000000));
  }
  art_queue(kArtJobDecode, row, 0, 0, weight);
}

// Reads the file's bytes into a row or a cells slot: 1 read, -1 failed with the reason.
template <class Slot>
void art_read(Slot& slot) {
  // An optional picture absent from the pack stays kArtNotOpened, which is neither a read nor a
  // failure.
  if (slot.file < 0) return;
  const int32_t r = pack_file_read_msg(slot.file, &slot.bytes, &slot.length, slot.message, sizeof slot.message);
  slot.state = r == 0 ? kArtBytesRead : kArtReadFailed;
}

void art_picture_free(StartupPicture& picture) {
  host_free(picture.pixels);
  picture = StartupPicture{};
}

// Drops the working data but not the results in startup_art. Pictures that were handed over to
// startup_art must have been emptied in their row first, or they would be freed here.
void art_sources_free() {
  for (ArtSource& s : art_prep.sources) {
    host_free(s.bytes);
    art_picture_free(s.picture);
    s = ArtSource{};
  }
  for (ArtCells& c : art_prep.cells) {
    host_free(c.bytes);
    c = ArtCells{};
  }
  std::memset(art_prep.fits, 0, sizeof art_prep.fits);
  art_jobs_free();
}

// The source's picture is then on a canvas of its own, filled by kind 1 strips.
void art_fit(int32_t n, int32_t keep_alpha) {
  // Scales the whole picture to fit inside the canvas and centres it. A 640 x 480 source gets
  // min(2, 1.667) = 1.667, so it is about 1066.7 x 800 with x = 53.3 doubled as the total margin,
  // 106.7 on each side. The divisions need a non-empty picture, so callers check art_decoded
  // first.
  const StartupPicture& src = art_image_row(n).picture;
  ArtFit& f = art_prep.fits[n];
  f.scale = std::min(static_cast<double>(kArtCanvasWidth) / src.width,
                     static_cast<double>(kArtCanvasHeight) / src.height);
  f.width = f.scale * src.width;
  f.height = f.scale * src.height;
  f.x = (kArtCanvasWidth - f.width) / 2;
  f.y = (kArtCanvasHeight - f.height) / 2;
  f.keep_alpha = keep_alpha;
  StartupPicture& dst = startup_art.pictures[n];
  art_picture_free(dst);
  dst = StartupPicture{kArtCanvasWidth, kArtCanvasHeight, static_cast<uint32_t*>(host_calloc(kArtCanvasPixels * 4))};
  art_queue_strips(kArtJobFit, n, art_pool_size(), 1);
}

// The state alone is not enough: the fit divides by the picture's width and height, so an empty
// picture counts as not decoded.
bool art_decoded(const ArtSource& s) {
  return s.state == kArtDecoded && s.picture.pixels != nullptr && s.picture.width > 0 && s.picture.height > 0;
}

// A file that could not be read or decoded is marked failed in the pack with its reason.
void art_mark_failed(const ArtSource& s) {
  if (s.file >= 0 && s.state != kArtDecoded) pack_file_fail(s.file, s.message);
}

void art_warn_image(int32_t n) {
  char line[160];
  std::snprintf(line, sizeof line, "startup: the %s image cannot be read", kArtRoles[n]);
  pack_warn(line);
}

int32_t art_phase_open() {
  // The pack's fonts and required images are all looked up before the first file is read, so an
  // incomplete section fails without any reading. Images 14..16 may be missing and then keep file
  // -1.
  if (pack_is_loaded() == 0) return art_fail("startup: the pack has no complete startup section");
  int32_t cells[kArtFontCount];
  int32_t fonts[kArtFontCount];
  for (int32_t n = 0; n < kArtFontCount; ++n) {
    cells[n] = -1;
    fonts[n] = pack_startup_font(kArtFontPx[n], &cells[n]);
    if (fonts[n] < 0) return art_fail("startup: the pack has no complete startup section");
  }
  int32_t files[kArtImageCount];
  for (int32_t n = 0; n < kArtImageCount; ++n) {
    files[n] = pack_startup_image(kArtRoles[n]);
    if (n < kArtRequired && files[n] < 0) return art_fail("startup: the pack has no complete startup section");
  }
  // The pack's own bound on a picture: a file declares its size, and a hostile one would size the buffers.
  art_prep.pixel_bound = std::max<uint64_t>(pack_budget() / 4, 1);
  for (int32_t n = 0; n < kArtFontCount; ++n) {
    ArtSource& s = art_prep.sources[n];
    s.file = fonts[n];
    s.mode = kArtAsStored;
    art_read(s);
    art_prep.cells[n].file = cells[n];
    art_read(art_prep.cells[n]);
  }
  for (int32_t n = 0; n < kArtImageCount; ++n) {
    ArtSource& s = art_image_row(n);
    s.file = files[n];
    s.mode = kArtModes[n];
    art_read(s);
  }
  // Read failures do not stop this phase. They are reported by name in the next one, once the
  // decodes have run.
  for (int32_t n = 0; n < kArtFontCount; ++n) art_queue_decode(n);
  for (const int32_t n : kArtDecodeOrder) art_queue_decode(kArtFontCount + n);
  return 0;
}

int32_t art_phase_atlases() {
  for (int32_t n = 0; n < kArtFontCount; ++n) {
    ArtSource& s = art_prep.sources[n];
    ArtCells& c = art_prep.cells[n];
    const bool picture_ok = art_decoded(s);
    const bool cells_ok = c.state == kArtBytesRead;
    if (!picture_ok) art_mark_failed(s);
    if (!cells_ok && c.file >= 0) pack_file_fail(c.file, c.message);
    // Both files are marked before this return, so a font with a bad picture and bad cells has
    // both recorded in the pack.
    if (!picture_ok || !cells_ok) return art_fail("startup: the Georgia %d atlas cannot be read", kArtFontPx[n]);
    TextAtlas* atlas = mtext_startup_atlas(n);
    mtext_atlas_free(atlas);
    const int32_t r = mtext_atlas_load(atlas, s.picture.pixels, s.picture.width, s.picture.height,
                                       reinterpret_cast<const char*>(c.bytes), c.length);
    // The inputs are released before the load result is looked at, so success and failure share
    // one cleanup. Clearing the pointer keeps art_sources_free from freeing the bytes again.
    host_free(c.bytes);
    c.bytes = nullptr;
    c.length = 0;
    art_picture_free(s.picture);
    if (r != 0) return art_fail("startup: the Georgia %d cells are not valid", kArtFontPx[n]);
  }
  // Each required image is checked before any fit geometry is worked out, since a fit divides by
  // the picture's size.
  for (const int32_t n : kArtCheckOrder) {
    const ArtSource& s = art_image_row(n);
    if (art_decoded(s)) continue;
    art_mark_failed(s);
    return art_fail("startup: the %s image cannot be read", kArtRoles[n]);
  }
  // These two are used at their stored size, so ownership of the pixels simply moves. Emptying the
  // row keeps the next phase's freeing from releasing them.
  for (const int32_t n : {kArtDifficulty, kArtPortraits}) {
    art_picture_free(startup_art.pictures[n]);
    startup_art.pictures[n] = art_image_row(n).picture;
    art_image_row(n).picture = StartupPicture{};
  }
  // The optional pictures are decoded only after the required ones have passed. Their failures are
  // dealt with in the finish phase.
  for (const int32_t n : {kArtSlotsArt, kArtCustomArt, kArtFame}) art_queue_decode(kArtFontCount + n);

  const StartupPicture& pano = art_image_row(kArtPanorama).picture;
  ArtFit& f = art_prep.fits[kArtPanorama];
  // The panorama is fitted to 2560 x 1024 although the strip has 800 rows. A 2000 x 800 picture
  // gets scale 1.28 and fills 2560 x 1024 exactly, with x and y at 0.
  f.scale = std::min(static_cast<double>(kArtStripWidth) / pano.width, 1024.0 / pano.height);
  f.width = f.scale * pano.width;
  f.height = f.scale * pano.height;
  f.x = (kArtStripWidth - f.width) / 2;
  f.y = (1024 - f.height) / 2;
  f.keep_alpha = 0;
  startup_art.strip =
      static_cast<uint32_t*>(host_calloc(static_cast<uint64_t>(kArtStripWidth) * kArtCanvasHeight * 4));
  startup_art.view = static_cast<uint32_t*>(host_calloc(kArtCanvasPixels * 4));
  // Weight 2 per row, against 1 for a fit, because a strip row is twice as wide as a canvas row.
  art_queue_strips(kArtJobPanorama, 0, art_pool_size() * 2, 2);

  for (const int32_t n : kArtFitOrder) art_fit(n, n == kArtTitle ? 1 : 0);
  return 0;
}

int32_t art_phase_derive() {
  // The fit and panorama jobs read these sources, and they are finished by the time this phase
  // runs. Freeing the sources first lowers the memory in use before the new buffers are allocated.
  for (int32_t n = 0; n <= kArtPanorama; ++n) art_picture_free(art_image_row(n).picture);
  for (int32_t n = 0; n < kArtMotionCount; ++n) art_queue(kArtJobMotion, n, 0, 0, 800);
  startup_art.tint =
      static_cast<uint32_t*>(host_calloc(static_cast<uint64_t>(kArtTintWidth) * kArtTintHeight * 4));
  startup_art.tint_width = kArtTintWidth;
  startup_art.tint_height = kArtTintHeight;
  art_queue(kArtJobTint, 0, 0, 0, 40);
  startup_art.dissolve = static_cast<int32_t*>(host_calloc(static_cast<uint64_t>(kArtDissolveCount) * 4));
  art_queue(kArtJobDissolve, 0, 0, 0, 40);
  startup_art.dimmed = static_cast<uint32_t*>(host_calloc(kArtCanvasPixels * 4));
  art_queue_strips(kArtJobDim, 0, art_pool_size(), 0);
  // The fame picture's decode ran in the batch just finished, so its fit can only be queued now.
  // It is optional, and a failed decode is left for the finish phase.
  if (art_decoded(art_image_row(kArtFame))) art_fit(kArtFame, 0);
  return 0;
}

int32_t art_phase_finish() {
  StartupArt& a = startup_art;
  // Motion jobs leave their result in motion_result, and a non-zero value for any of the nine
  // fails the whole preparation. Slots 0..7 are reported with the pictures' own numbering, 01..08.
  for (int32_t n = 0; n < 8; ++n)
    if (a.motion_result[n] != 0) return art_fail("startup: birth-%02d has no motion material", n + 1);
  if (a.motion_result[8] != 0) return art_fail("startup: the panorama has no motion material");

  const TextAtlas* caption = mtext_startup_atlas(0);
  for (int32_t n = 0; n < kArtCreditCount; ++n) {
    uint32_t codes[128];
    const uint64_t count = mtext_from_utf8(kArtCredits[n], codes, 128);
    // The conditional applies to both tests together. The flag is 1 when the line is wider than
    // 1040 in the 58 px atlas, or when that atlas is taller than 180, which would flag every line.
    a.credit_flags[n] = mtext_width(caption, codes, count) > 1040 || caption->height > 180 ? 1 : 0;
  }
  // Starts as measured and fitting. One prompt wider than 380, or a heading atlas taller than 50,
  // turns it to 2 for the whole set.
  a.prompt_state = 1;
  const TextAtlas* heading = mtext_startup_atlas(1);
  for (const char* prompt : kArtPrompts) {
    uint32_t codes[128];
    const uint64_t count = mtext_from_utf8(prompt, codes, 128);
    if (mtext_width(heading, codes, count) > 380 || heading->height > 50) a.prompt_state = 2;
  }

  a.backdrop = static_cast<uint32_t*>(host_calloc(kArtCanvasPixels * 4));
  // A borrowed view of a.dimmed, which startup_art still owns, so it must not be passed to
  // art_picture_free. The backdrop waits for this phase because the dimming strips have to be
  // finished first.
  const StartupPicture dimmed{kArtCanvasWidth, kArtCanvasHeight, a.dimmed};
  mstart_title_backdrop(a.backdrop, a.pictures[kArtMenuBackground], a.pictures[kArtTitle], dimmed);

  // Missing captions only cause a warning; the preparation still ends as ready.
  if (bs_assets_status() != kBsOpen && bs_assets_open() != 0)
    pack_warn("startup: the Birth's captions (QorData STR# 139) are not available; Birth shows none");

  // An optional picture absent from the pack is passed over silently. One that is present but
  // unreadable is marked and warned about, and its slot stays empty while the art still becomes
  // ready.
  for (const int32_t n : {kArtSlotsArt, kArtCustomArt}) {
    ArtSource& s = art_image_row(n);
    if (s.file < 0) continue;
    art_picture_free(a.pictures[n]);
    if (art_decoded(s)) {
      a.pictures[n] = s.picture;
      s.picture = StartupPicture{};
      continue;
    }
    art_mark_failed(s);
    art_warn_image(n);
  }
  const ArtSource& fame = art_image_row(kArtFame);
  // Unlike the two above, fame was fitted onto a canvas of its own, so the source picture stays in
  // its row and is freed with the other sources.
  if (fame.file >= 0 && (!art_decoded(fame) || a.pictures[kArtFame].pixels == nullptr)) {
    art_mark_failed(fame);
    art_warn_image(kArtFame);
    art_picture_free(a.pictures[kArtFame]);
  }
  return 1;
}

// The current phase's routine: -1 failed, 1 finished, 0 advanced to the next phase.
int32_t art_run_phase() {
  // The phase number advances before the routine runs. The jobs a routine queues are completed
  // before art_prepare_step calls here again, so each phase can rely on the previous one's output.
  const int32_t phase = startup_art.phase;
  if (phase > 3) return 1;
  startup_art.phase = phase + 1;
  switch (phase) {
    case 0: return art_phase_open();
    case 1: return art_phase_atlases();
    case 2: return art_phase_derive();
    default: return art_phase_finish();
  }
}

// With helpers every pending job goes to them at once; otherwise a batch bounded by weight runs here.
void art_start_batch() {
  ArtPrep& p = art_prep;
  const int32_t pending = p.job_count - p.cursor;
  if (pending <= 0) return;
  const int32_t n = art_pool_size();
  // The cursor stays at the start of the batch while helpers work on it, and a non-zero batch
  // tells the next step to wait. If the pool refuses the start, the bounded batch below is used
  // instead.
  if (n >= 2 && art_pool.parallel_start(pending, art_run_job, p.jobs + p.cursor) == 0) {
    p.batch = pending;
    return;
  }
  int64_t sum = 0;
  int32_t largest = 0;
  int32_t take = 0;
  while (take < pending) {
    const int32_t w = p.jobs[p.cursor + take].weight;
    const int32_t widest = std::max(largest, w);
    // The first job is always taken, however heavy, so each step makes progress. With one worker,
    // weights 400, 400, 400 stop after two, since 1200 exceeds 1000. A job of 3000 raises the
    // limit to 3000, and a following 1500 waits for the next step.
    if (take > 0 && sum + w > static_cast<int64_t>(n) * std::max(1000, widest)) break;
    sum += w;
    largest = widest;
    ++take;
  }
  art_pool.parallel_for(take, art_run_job, p.jobs + p.cursor);
  p.cursor += take;
  if (p.cursor >= p.job_count) p.job_count = p.cursor = 0;
}

void art_release_all() {
  // Must come first: jobs in flight still write to the buffers freed below.
  if (art_prep.batch > 0) art_pool.parallel_finish();
  art_sources_free();
  StartupArt& a = startup_art;
  for (StartupPicture& picture : a.pictures) art_picture_free(picture);
  for (MotionMaterial& material : a.motion) mstart_motion_free(&material);
  host_free(a.strip);
  host_free(a.view);
  host_free(a.tint);
  host_free(a.dimmed);
  host_free(a.backdrop);
  host_free(a.dissolve);
  for (int32_t n = 0; n < kArtFontCount; ++n) mtext_atlas_free(mtext_startup_atlas(n));
  // Resetting the whole struct also puts readiness and phase back to 0, so a later step prepares
  // the art again from the start.
  a = StartupArt{};
}

}  // namespace

int32_t art_prepare_step() {
  StartupArt& a = startup_art;
  ArtPrep& p = art_prep;
  // Ready and failed are both final until art_release, so a failure is not retried on each call.
  if (a.readiness != kArtPreparing) return a.readiness;
  if (p.batch > 0) {
    if (art_pool.parallel_busy() != 0) return 0;
    // Items a helper never claimed (none unless the pool stopped handing out) run here.
    int32_t* left = static_cast<int32_t*>(host_calloc(static_cast<uint64_t>(p.batch) * 4));
    int32_t left_count = 0;
    for (int32_t i = p.cursor; i < p.cursor + p.batch; ++i)
      if (p.jobs[i].done == 0) left[left_count++] = i;
    art_pool.parallel_for(left_count, art_job_pool_item, left);
    host_free(left);
    p.cursor += p.batch;
    p.batch = 0;
    if (p.cursor < p.job_count) {
      art_start_batch();
      return 0;
    }
    p.job_count = p.cursor = 0;
  }
  if (p.cursor >= p.job_count) {
    p.job_count = p.cursor = 0;
    const int32_t r = art_run_phase();
    if (r < 0) {
      // art_release_all clears startup_art, the message included, so the text is saved around it.
      // The readiness is set afterwards for the same reason.
      char message[sizeof a.message];
      std::memcpy(message, a.message, sizeof message);
      art_release_all();
      std::memcpy(a.message, message, sizeof message);
      a.readiness = kArtFailed;
      pack_warn(a.message);
      return kArtFailed;
    }
    if (r > 0) {
      // Only working data goes here; the prepared pictures, tables and atlases stay until
      // art_release.
      art_sources_free();
      a.readiness = kArtReady;
      return kArtReady;
    }
    // A phase that queued nothing still ends the step, and the next call runs the following phase.
    if (p.job_count == 0) return 0;
  }
  art_start_batch();
  return 0;
}

void art_release() { art_release_all(); }

const char* art_credit_line(int32_t n) { return n >= 0 && n < kArtCreditCount ? kArtCredits[n] : nullptr; }
const char* art_setup_prompt(int32_t n) { return n >= 0 && n < kArtPromptCount ? kArtPrompts[n] : nullptr; }
