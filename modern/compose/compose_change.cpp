// The change tables: lookup and building with their retry rule, the count over a rectangle, the
// static test of an asset's footprint and the time of the next compose. Ready records are never
// changed until the tables are freed (between composes), so their readers take no lock; creation
// and building take stripe 1 while a compose runs on the pool.
#include "modern/compose/compose_change.h"

#include <algorithm>
#include <cmath>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "host/host_verify.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/pack/pack_routines.h"

namespace {

constexpr uint32_t kChangeStripe = 1;

// The frames array is compared by address, not by its ids, so equal lists stored in two places get
// two records. The terrain flag is no part of the key: a record keeps the flag of whoever asked
// first.
bool same_key(const ChangeTable& t, const int32_t* frames, int32_t count, int32_t step) {
  return t.frames == frames && t.frame_count == count && t.scale_step == step;
}

// Finds or appends the record of the key; null when all 64 are taken.
ChangeTable* find_or_add(const int32_t* frames, int32_t count, int32_t step, int32_t terrain) {
  ComposeRecord& rec = compose_self();
  const int32_t n = rec.change_table_records.load();
  for (int32_t i = 0; i < n; ++i)
    if (same_key(rec.change_tables[i], frames, count, step)) return &rec.change_tables[i];
  // The search comes before this limit, so animations that already have a record are still found
  // when the array is full.
  if (n >= kComposeChangeTables) return nullptr;
  ChangeTable& t = rec.change_tables[n];
  t.frames = frames;
  t.frame_count = count;
  t.scale_step = step;
  t.terrain = terrain;
  t.state.store(kChangeNotBuilt);
  t.last_attempt = 0;
  t.width = t.height = 0;
  t.sums = nullptr;
  // The count goes up only after the fields are filled in, because pool threads walk the first n
  // records without the stripe and must not meet a half-written one.
  rec.change_table_records.store(n + 1);
  return &t;
}

// A failed table stays failed until the tables are freed, while one that is merely not built is
// tried again after the wait. An attempt at clock 1000 leaves 1001 in last_attempt, so the next
// one runs at clock 1501 or later.
ChangeTable* due_or_null(ChangeTable* t) {
  if (t == nullptr) return nullptr;
  const int32_t state = t->state.load();
  if (state == kChangeReady) return t;
  if (state == kChangeFailed) return nullptr;
  if (t->last_attempt != 0 && compose_self().anim_clock < static_cast<int64_t>(t->last_attempt) + kComposeChangeRetryMs)
    return nullptr;
  return compose_change_table_build(t) != 0 ? t : nullptr;
}

// Returns 0 so that the builder can record the failure and report it in one statement.
int32_t fail(ChangeTable* t) {
  t->state.store(kChangeFailed);
  return 0;
}

// Half a footprint at most this far out still has a rectangle worth counting.
constexpr double kStaticReach = 1'000'000.0;

// Gives a half-open range with a pixel or more to spare on each side: centre 10 and half 2.5 in a
// size of 64 give 6 to 14. The result is never empty, so a footprint wholly outside the image
// still counts its nearest edge pixel. The size must be at least 1, which holds for every ready
// table.
void static_range(double centre, double half, int32_t size, int32_t* lo, int32_t* hi) {
  *lo = std::clamp(static_cast<int32_t>(std::trunc(centre - half)) - 1, 0, size - 1);
  *hi = std::clamp(static_cast<int32_t>(std::trunc(centre + half)) + 2, *lo + 1, size);
}

}  // namespace

ChangeTable* compose_change_table(const int32_t* frames, int32_t frame_count, int32_t scale_step, int32_t terrain) {
  ComposeRecord& rec = compose_self();
  if (rec.change_tables_off != 0) return nullptr;
  // Outside a pool compose nothing else touches the records, so this path can create and build
  // without the stripe.
  if (rec.on_pool == 0) return due_or_null(find_or_add(frames, frame_count, scale_step, terrain));
  const int32_t n = rec.change_table_records.load();
  for (int32_t i = 0; i < n; ++i) {
    ChangeTable& t = rec.change_tables[i];
    // Only ready tables may be returned from this unlocked walk; a record in another state may be
    // in the middle of being built by the stripe's holder.
    if (same_key(t, frames, frame_count, scale_step) && t.state.load() == kChangeReady) return &t;
  }
  host_stripe_lock(kChangeStripe);
  // The record is searched for again under the stripe, so one that another thread added or
  // finished since the walk above is used instead of being created twice.
  ChangeTable* t = due_or_null(find_or_add(frames, frame_count, scale_step, terrain));
  host_stripe_unlock(kChangeStripe);
  return t;
}

int32_t compose_change_table_build(ChangeTable* t) {
  ComposeRecord& rec = compose_self();
  // Kept because the next line overwrites it; whether this was a first attempt or a retry decides
  // what is reported at the end.
  const uint64_t previous = t->last_attempt;
  t->last_attempt = static_cast<uint64_t>(rec.anim_clock) + 1;
  // A frame that is not available yet leaves the state at not built, so the table can be retried.
  // The failures further down are final. The attempt time is already set here, so missing images
  // also start the wait.
  for (int32_t i = 0; i < t->frame_count; ++i)
    if (pack_routines.image_available(t->frames[i], t->scale_step) == 0) return 0;
  if (t->frame_count < 1) return fail(t);
  PackImage first{};
  // The product is taken in 64 bits so that large sizes cannot overflow before the limit is
  // applied. The limit also keeps every sum well inside int32_t.
  if (compose_image_at_step(t->frames[0], t->scale_step, &first) != 0 || first.pixels == nullptr ||
      first.width <= 0 || first.height <= 0 ||
      int64_t{first.width} * first.height > kComposeChangeMaxPixels)
    return fail(t);
  const int32_t w = first.width, h = first.height;
  // Frames are taken one by one as each row is summed; their sizes are checked first.
  PackImage* others = new PackImage[static_cast<size_t>(t->frame_count)];
  // Entry 0 of the array stays unused so that its indices match those of the frames.
  for (int32_t i = 1; i < t->frame_count; ++i) {
    if (compose_image_at_step(t->frames[i], t->scale_step, &others[i]) != 0 || others[i].pixels == nullptr ||
        others[i].width != w || others[i].height != h) {
      delete[] others;
      return fail(t);
    }
  }
  const int64_t stride = int64_t{w} + 1;
  // The extra first row and column stay zero from this initialisation, which lets the count read
  // the image's top and left edges without a special case.
  int32_t* sums = new int32_t[static_cast<size_t>(stride * (h + 1))]();
  int64_t total = 0;
  for (int32_t y = 0; y < h; ++y) {
    int32_t row = 0;
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t v = first.pixels[int64_t{y} * w + x];
      // One differing frame is enough, and the break keeps the pixel from being counted more than
      // once.
      for (int32_t i = 1; i < t->frame_count; ++i) {
        if (others[i].pixels[int64_t{y} * w + x] != v) {
          ++row;
          break;
        }
      }
      // Each entry is the one above it plus this row's changing pixels so far.
      sums[(y + 1) * stride + x + 1] = sums[y * stride + x + 1] + row;
    }
    // Checked after every row, so a busy animation is given up early. A 10 x 10 image may have 50
    // changing pixels; with 51 it fails.
    total += row;
    // Tables of animations that change in more than half their pixels would save nothing.
    if (2 * total > int64_t{w} * h) {
      delete[] sums;
      delete[] others;
      return fail(t);
    }
  }
  delete[] others;
  t->width = w;
  t->height = h;
  t->sums = sums;
  // The state is stored last: a thread that sees the ready state without holding the stripe then
  // also sees the size and the sums.
  t->state.store(kChangeReady);
  if (t->terrain != 0) {
    // Terrain samplers on other pool threads read the generation without stripe 1.
    std::atomic_ref<int32_t>(rec.change_generation).fetch_add(1, std::memory_order_relaxed);
    if (previous != 0)
      rec.change_images_changed = 1;
    else if (host_modern_verify() != 0)
      rec.change_built_count += 1;
  }
  return 1;
}

// Builds without taking the stripe, so no pool thread may be looking up tables meanwhile.
void compose_change_tables_retry_due(int32_t all) {
  ComposeRecord& rec = compose_self();
  const int32_t n = rec.change_table_records.load();
  for (int32_t i = 0; i < n; ++i) {
    ChangeTable& t = rec.change_tables[i];
    if ((all == 0 && t.terrain == 0) || t.state.load() != kChangeNotBuilt) continue;
    if (rec.anim_clock >= static_cast<int64_t>(t.last_attempt) + kComposeChangeRetryMs) compose_change_table_build(&t);
  }
}

void compose_change_tables_retry() { compose_change_tables_retry_due(0); }

// Every ChangeTable pointer handed out earlier becomes unusable here, since its sums are deleted
// and its slot will be given to another key.
void compose_change_tables_free() {
  ComposeRecord& rec = compose_self();
  compose_anim_cells_free();
  for (ChangeTable& t : rec.change_tables) {
    delete[] t.sums;
    t.sums = nullptr;
    t.frames = nullptr;
    t.frame_count = t.scale_step = t.terrain = 0;
    t.state.store(kChangeNotBuilt);
    t.last_attempt = 0;
    t.width = t.height = 0;
  }
  rec.change_generation += 1;
  rec.change_table_records.store(0);
}

void compose_set_change_tables(int32_t on) {
  // The stored flag has the opposite sense to the parameter. Freeing in both directions also means
  // that failed tables get a new chance after switching on.
  compose_self().change_tables_off = on != 0 ? 0 : 1;
  compose_change_tables_free();
}

// The rectangle is half-open and is clamped to the image; an inverted one collapses to nothing and
// counts 0. The table must be ready, as the sums are read unchecked.
int32_t compose_change_table_count(const ChangeTable* t, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  x0 = std::clamp(x0, 0, t->width);
  y0 = std::clamp(y0, 0, t->height);
  x1 = std::clamp(x1, x0, t->width);
  y1 = std::clamp(y1, y0, t->height);
  const int64_t s = int64_t{t->width} + 1;
  const int32_t* a = t->sums;
  // With one changing pixel at (2, 1), the rectangle 1, 0 to 3, 2 reads 0 + 1 - 0 - 0 = 1.
  return a[y0 * s + x0] + a[y1 * s + x1] - a[y1 * s + x0] - a[y0 * s + x1];
}

ChangeTable* compose_asset_change_table(const PackAsset* asset) {
  return compose_change_table(asset->frames.images, asset->frames.count, 0, 0);
}

// Returns 1 only when a ready table shows no changing pixel under the footprint. Every case that
// cannot be decided gives 0, and so does an asset with a single frame.
int32_t compose_asset_static(const PackAsset* asset, double x, double y, double step_x, double step_y, int32_t wide) {
  if (compose_self().change_tables_off != 0 || asset == nullptr || asset->frames.count <= 1) return 0;
  const ChangeTable* t = compose_asset_change_table(asset);
  if (t == nullptr) return 0;
  double hx, hy;
  if (wide != 0) {
    // The wide footprint is square and takes the larger step, at least 1: a step of 2 reaches 10
    // pixels each way, against 3 for the narrow one.
    hx = hy = std::max({step_x, step_y, 1.0}) * 3.5 + 3;
  } else {
    hx = step_x / 2 + 2;
    hy = step_y / 2 + 2;
  }
  // Written as a negated test so that a NaN also ends here. It must come before static_range,
  // whose conversion to int32_t is undefined for values out of range.
  if (!(x - hx >= -kStaticReach && x + hx <= kStaticReach && y - hy >= -kStaticReach && y + hy <= kStaticReach))
    return 0;
  int32_t x_lo, x_hi, y_lo, y_hi;
  static_range(x, hx, t->width, &x_lo, &x_hi);
  static_range(y, hy, t->height, &y_lo, &y_hi);
  return compose_change_table_count(t, x_lo, y_lo, x_hi, y_hi) == 0 ? 1 : 0;
}

int64_t compose_next_compose_time(uint64_t requested, uint64_t compose_start_us) {
  const int64_t clock = compose_self().anim_clock;
  const uint64_t now = host_clock_us();
  // The comparison guards the unsigned subtraction, which would wrap to a huge time if the clock
  // read earlier than the start.
  const int64_t elapsed_ms = now > compose_start_us ? static_cast<int64_t>((now - compose_start_us) / 1000) : 0;
  const int64_t wanted = requested == ~uint64_t{0} ? clock + 80 : static_cast<int64_t>(requested);
  // A slow compose pushes the next one back: at clock 1000 with nothing requested the wish is
  // 1080, but after 30 ms of composing the result is 1120.
  return std::max(wanted, clock + 4 * elapsed_ms);
}

int32_t compose_image_at_step(int32_t image, int32_t scale_step, PackImage* out) {
  if (scale_step > 0) return pack_routines.image_scaled(image, scale_step, out);
  return pack_routines.image(image, out);
}
