// The startup art's jobs. Each reads only what earlier phases made and writes its own rows, its own
// source row or its own table, so the jobs of a batch run on any threads at once without a lock.
#include <algorithm>
#include <cstring>

#include "formats/png_read.h"
#include "host/host_api.h"
#include "modern/screens/modern_startup_art.h"

namespace {

void art_job_decode(int32_t row) {
  ArtSource& s = art_prep.sources[row];
  PngImage image{};
  if (png_read(s.bytes, s.length, &image, s.message, sizeof s.message, art_prep.pixel_bound) != 0) {
    s.state = kArtDecodeFailed;
  } else {
    s.state = kArtDecoded;
    s.picture = StartupPicture{image.width, image.height, image.pixels};
    const uint64_t count = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height);
    if (s.mode == kArtOpaque) {
      for (uint64_t i = 0; i < count; ++i) image.pixels[i] |= 0xFF000000u;
    } else if (s.mode == kArtPremultiplied) {
      for (uint64_t i = 0; i < count; ++i) {
        const uint32_t p = image.pixels[i];
        const uint32_t a = p >> 24;
        const uint32_t r = (p >> 16 & 0xFF) * a / 255;
        const uint32_t g = (p >> 8 & 0xFF) * a / 255;
        const uint32_t b = (p & 0xFF) * a / 255;
        image.pixels[i] = a << 24 | r << 16 | g << 8 | b;
      }
    }
  }
  host_free(s.bytes);
  s.bytes = nullptr;
  s.length = 0;
}

// One axis of the bilinear sample: the clamped coordinate's cell, its neighbour and the fraction by 255.
// The sample is separable, so a job works out each column and each row once, not once a pixel.
struct ArtJobAxis {
  int32_t i0, i1, f;
};

ArtJobAxis art_job_axis(double v, int32_t size) {
  if (!(v > 0)) v = 0;
  if (v > size - 1) v = size - 1;
  const int32_t i0 = static_cast<int32_t>(v);
  return ArtJobAxis{i0, i0 + 1 < size ? i0 + 1 : i0, static_cast<int32_t>((v - i0) * 255)};
}

uint32_t art_job_sample(const StartupPicture& src, const ArtJobAxis& ax, const ArtJobAxis& ay) {
  const uint32_t* upper = src.pixels + static_cast<int64_t>(ay.i0) * src.width;
  const uint32_t* lower = src.pixels + static_cast<int64_t>(ay.i1) * src.width;
  return art_lerp_colour(art_lerp_colour(upper[ax.i0], upper[ax.i1], ax.f),
                         art_lerp_colour(lower[ax.i0], lower[ax.i1], ax.f), ay.f);
}

// The columns of a job, -1 in i0 where the pixel's centre lies left or right of the fitted picture.
ArtJobAxis* art_job_columns(const StartupPicture& src, const ArtFit& f, int32_t width, bool clip) {
  auto* columns = static_cast<ArtJobAxis*>(host_calloc(static_cast<uint64_t>(width) * sizeof(ArtJobAxis)));
  for (int32_t x = 0; x < width; ++x) {
    const double cx = x + 0.5;
    columns[x] = clip && (cx < f.x || cx >= f.x + f.width) ? ArtJobAxis{-1, -1, 0}
                                                           : art_job_axis((cx - f.x) / f.scale - 0.5, src.width);
  }
  return columns;
}

void art_job_fit(int32_t n, int32_t from, int32_t to) {
  const StartupPicture src = art_prep.sources[kArtFontCount + n].picture;
  const ArtFit& f = art_prep.fits[n];
  uint32_t* out = startup_art.pictures[n].pixels;
  const uint32_t outside = f.keep_alpha != 0 ? 0 : kArtLetterbox;
  const uint32_t keep = f.keep_alpha != 0 ? 0xFFFFFFFFu : 0xFFFFFFu;
  ArtJobAxis* columns = art_job_columns(src, f, kArtCanvasWidth, true);
  for (int32_t y = from; y < to; ++y) {
    const double cy = y + 0.5;
    uint32_t* line = out + static_cast<int64_t>(y) * kArtCanvasWidth;
    if (cy < f.y || cy >= f.y + f.height) {
      std::fill(line, line + kArtCanvasWidth, outside);
      continue;
    }
    const ArtJobAxis row = art_job_axis((cy - f.y) / f.scale - 0.5, src.height);
    for (int32_t x = 0; x < kArtCanvasWidth; ++x)
      line[x] = columns[x].i0 < 0 ? outside : art_job_sample(src, columns[x], row) & keep;
  }
  host_free(columns);
}

// The fade of the strip's first 128 columns: a smooth step from 0 to 255.
uint32_t art_job_fade(uint32_t v, int32_t x) {
  const int64_t g = ((97920 - 510 * static_cast<int64_t>(x)) * x * x + (1 << 20)) >> 21;
  const uint32_t r = static_cast<uint32_t>((v >> 16 & 0xFF) * g / 255);
  const uint32_t gr = static_cast<uint32_t>((v >> 8 & 0xFF) * g / 255);
  const uint32_t b = static_cast<uint32_t>((v & 0xFF) * g / 255);
  return r << 16 | gr << 8 | b;
}

void art_job_panorama(int32_t from, int32_t to) {
  const StartupPicture src = art_prep.sources[kArtFontCount + kArtPanorama].picture;
  const ArtFit& f = art_prep.fits[kArtPanorama];
  ArtJobAxis* columns = art_job_columns(src, f, kArtStripWidth, false);
  for (int32_t y = from; y < to; ++y) {
    uint32_t* line = startup_art.strip + static_cast<int64_t>(y) * kArtStripWidth;
    uint32_t* view = startup_art.view + static_cast<int64_t>(y) * kArtCanvasWidth;
    const bool shown = y >= 48 && y <= 751;
    // The panorama's fit into 2560 x 1024 is shown from its row 112 on.
    const ArtJobAxis row = art_job_axis((y + 112.5 - f.y) / f.scale - 0.5, src.height);
    for (int32_t x = 0; x < kArtStripWidth; ++x) {
      uint32_t v = shown ? art_job_sample(src, columns[x], row) & 0xFFFFFF : 0;
      if (x < 128) v = art_job_fade(v, x);
      line[x] = v;
      if (x >= kArtCanvasWidth) view[x - kArtCanvasWidth] = v;
    }
  }
  host_free(columns);
}

void art_job_motion(int32_t n) {
  StartupArt& a = startup_art;
  a.motion_result[n] = n < 8 ? mstart_motion_build(a.pictures[n].pixels, n, 0, &a.motion[n])
                             : mstart_motion_build(a.view, 0, 1, &a.motion[n]);
}

void art_job_tint() {
  const StartupPicture sheet = startup_art.pictures[kArtDifficulty];
  for (int32_t i = 0; i < kArtTintWidth * kArtTintHeight; ++i) {
    const int32_t column = i & 255;
    const int32_t row = i >> 8;
    startup_art.tint[i] =
        art_sample(sheet, 1200 + column * 220.0 / 256, 600 + row * 150.0 / 128) & 0xFFFFFF;
  }
}

// 53/85 of the colour and 32/85 of 0x212528.
void art_job_dim(int32_t from, int32_t to) {
  const uint32_t* in = startup_art.pictures[kArtMenuBackground].pixels;
  uint32_t* out = startup_art.dimmed;
  for (int64_t i = static_cast<int64_t>(from) * kArtCanvasWidth; i < static_cast<int64_t>(to) * kArtCanvasWidth; ++i) {
    const uint32_t p = in[i];
    const uint32_t r = (53 * (p >> 16 & 0xFF) + 1056) / 85;
    const uint32_t g = (53 * (p >> 8 & 0xFF) + 1184) / 85;
    const uint32_t b = (53 * (p & 0xFF) + 1280) / 85;
    out[i] = r << 16 | g << 8 | b;
  }
}

// Ranks from a 16-bit Galois shift register: it runs through 1..65535 once, so every cell of
// 0..63,999 gets exactly one rank.
void art_job_dissolve() {
  int32_t* order = startup_art.dissolve;
  uint32_t v = 1;
  int32_t rank = 0;
  for (int32_t step = 0; step < 65535 && rank < kArtDissolveCount; ++step) {
    v = (v >> 1) ^ ((v & 1) != 0 ? 0xB400u : 0);
    if (v >= 1 && v <= static_cast<uint32_t>(kArtDissolveCount)) order[v - 1] = rank++;
  }
}

}  // namespace

void art_run_job(void* jobs, int32_t i) {
  ArtJob& job = static_cast<ArtJob*>(jobs)[i];
  switch (job.kind) {
    case kArtJobDecode: art_job_decode(job.index); break;
    case kArtJobFit: art_job_fit(job.index, job.from, job.to); break;
    case kArtJobPanorama: art_job_panorama(job.from, job.to); break;
    case kArtJobMotion: art_job_motion(job.index); break;
    case kArtJobTint: art_job_tint(); break;
    case kArtJobDim: art_job_dim(job.from, job.to); break;
    case kArtJobDissolve: art_job_dissolve(); break;
    default: break;
  }
  job.done = 1;
}

void art_job_pool_item(void* indexes, int32_t i) { art_run_job(art_prep.jobs, static_cast<int32_t*>(indexes)[i]); }
