// The background loader: one thread of below-normal priority reads and decodes the pack's
// pictures ahead of need, what is shown first at the front, through its own ZIP handle and its
// own copies of the pack's source; the main thread adopts what it finished into the file table.
// The loader lock guards the job states and the flags; it is never held while reading or decoding.
#include <algorithm>
#include <cstring>

#include "formats/png_read.h"
#include "host/host_api.h"
#include "host/host_pool.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/pack/pack_reader.h"

namespace {

struct LevelImage {
  int32_t width, height;
  uint32_t* pixels;
};

struct Job {
  int32_t file;
  int32_t levels;     // halved variants made after decoding, 0..11
  char* name;
  int32_t state;      // 0 queued, 1 being decoded, 2 decoded, 3 skipped or failed, 4 taken back
  int32_t waited;
  int32_t taken_order;  // 1-based place among the jobs the thread took, 0 not taken
  LevelImage level_images[12];
};

struct Loader {
  Job* queue;
  int32_t length, capacity;
  int32_t next, request, limit;
  int32_t pending_waits, arrived;
  int32_t take_cursor;
  int32_t taken_count;
  int32_t stop, finished, built, running;
  uint64_t half_budget, planned, budget;
  int32_t zip;
  char16_t* path;
  char zip_prefix[1024];
};
Loader loader;

struct Lock {
  Lock() { host_pack_lock(); }
  ~Lock() { host_pack_unlock(); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

uint64_t sat_mul(uint64_t a, uint64_t b) {
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}
uint64_t sat_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

bool ends_png(const char* name) {
  const size_t n = std::strlen(name);
  if (n < 5) return false;
  const char* e = name + n - 4;
  return e[0] == '.' && (e[1] | 32) == 'p' && (e[2] | 32) == 'n' && (e[3] | 32) == 'g';
}

void queue_image(int32_t file, int32_t levels) {
  PackFileEntry* e = pack_entry(file);
  if (e == nullptr || e->base >= 0 || e->job != 0 || e->failed != 0 || e->pixels != nullptr) return;
  if (!ends_png(e->name)) return;
  Loader& l = loader;
  l.queue = pack_grow(l.queue, l.length, &l.capacity);
  Job& j = l.queue[l.length];
  j = Job{};
  j.file = file;
  j.levels = levels;
  const size_t n = std::strlen(e->name);
  j.name = static_cast<char*>(host_calloc(n + 1));
  std::memcpy(j.name, e->name, n);
  e->job = ++l.length;
}

void queue_look(const PackLook& look, int32_t levels) {
  queue_image(look.file, levels);
  queue_image(look.tint, 0);
  for (int32_t i = 0; i < look.frames.count; ++i) queue_image(look.frames.images[i], levels);
}

void queue_asset(const PackAsset& a) {
  queue_image(a.image, 0);
  queue_image(a.tint, 0);
  for (int32_t i = 0; i < a.frames.count; ++i) queue_image(a.frames.images[i], 0);
}

void queue_startup_images(const PackState* s) {
  for (int32_t i = 0; i < s->startup_image_count; ++i) {
    const PackFileEntry* e = pack_entry(s->startup_images[i].file);
    if (e != nullptr && !pack_under_startup(e->name)) queue_image(s->startup_images[i].file, 0);
  }
}

void build_queue(int32_t on) {
  Loader& l = loader;
  const PackState* s = pack_get();
  l.built = 1;
  int32_t levels = 0;
  if (s->terrain_sheet >= 0 && s->terrain_cell > 0)
    for (int32_t k = 1; k <= kPackMaxLevel; ++k)
      if (s->terrain_cell % (1 << k) == 0 && (s->terrain_cell >> k) >= 4) levels = k;
  if (on != 0) queue_startup_images(s);
  for (int32_t i = 0; i < s->startup_font_count; ++i) {
    const PackFileEntry* e = pack_entry(s->startup_fonts[i].file);
    if (e != nullptr && !pack_under_startup(e->name)) queue_image(s->startup_fonts[i].file, 0);
  }
  queue_image(s->terrain_sheet, levels);
  for (int32_t i = 0; i < s->glyph_font_count; ++i) queue_image(s->glyph_fonts[i].atlas, 0);
  for (int32_t i = 0; i < s->terrain_anim_count; ++i)
    for (int32_t f = 0; f < s->terrain_anims[i].frames.count; ++f)
      queue_image(s->terrain_anims[i].frames.images[f], levels);
  for (int32_t i = 0; i < s->terrain_override_count; ++i) queue_look(s->terrain_overrides[i].look, 0);
  for (int32_t i = 0; i < s->material_count; ++i) queue_look(s->material_entries[i].look, 0);
  for (int32_t i = 0; i < s->chrome_count; ++i) queue_look(s->chrome[i].look, 0);
  for (int32_t i = 0; i < s->rule_count; ++i) queue_look(s->rules[i].look, 0);
  if (on != 0)
    for (int32_t i = 0; i < s->asset_count; ++i) queue_asset(s->assets[i]);
  l.limit = l.length;
  if (on == 0) {
    for (int32_t i = 0; i < s->asset_count; ++i) queue_asset(s->assets[i]);
    queue_startup_images(s);
  }
  l.budget = pack_budget();
  l.half_budget = l.budget / 2;
  l.zip = pack_reader.zip;
  size_t n = 0;
  while (pack_reader.wide_path[n] != 0) ++n;
  l.path = static_cast<char16_t*>(host_calloc((n + 1) * sizeof(char16_t)));
  std::memcpy(l.path, pack_reader.wide_path, n * sizeof(char16_t));
  std::memcpy(l.zip_prefix, pack_reader.zip_prefix, sizeof l.zip_prefix);
}

int32_t decode(Job& job, ZipFile* archive) {
  Loader& l = loader;
  if (pack_trimming() != 0 && pack_under_startup(job.name)) return 3;
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  char msg[200];
  if (pack_read_file(archive, l.path, l.zip_prefix, job.name, &bytes, &length, msg, sizeof msg) != 0) return 3;
  if (length > 23) {
    const auto be32 = [&](int32_t at) {
      return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    // Saturating: a hostile header's size must not wrap into something that fits.
    const uint64_t pixels = sat_mul(be32(16), be32(20));
    uint64_t need = sat_mul(pixels, 4);
    if (job.levels > 0) need = sat_add(need, need / 3);
    need = sat_add(need, l.planned);
    if (need <= l.half_budget) {
      l.planned = need;
      PngImage image{};
      // No more pixels than the header that was planned for: its own IHDR says no other size.
      if (png_read(bytes, length, &image, msg, sizeof msg, pixels) == 0) {
        host_free(bytes);
        job.level_images[0] = LevelImage{image.width, image.height, image.pixels};
        for (int32_t k = 1; k <= std::min(job.levels, kPackMaxLevel); ++k) {
          {
            Lock lock;
            if (l.stop != 0) break;
          }
          const LevelImage& from = job.level_images[k - 1];
          const int32_t w = (from.width + 1) / 2, h = (from.height + 1) / 2;
          auto* px = static_cast<uint32_t*>(host_calloc(uint64_t(w) * uint64_t(h) * 4));
          pack_halve(from.pixels, from.width, from.height, px);
          job.level_images[k] = LevelImage{w, h, px};
        }
        return 2;
      }
    }
  }
  host_free(bytes);
  return 3;
}

void thread_main(void*) {
  Loader& l = loader;
  ZipFile own{};
  bool usable = true;
  if (l.zip != 0) {
    char msg[200];
    usable = zipf_open(&own, l.path, msg, sizeof msg) == 0;
  }
  for (;;) {
    int32_t taken = -1;
    {
      Lock lock;
      if (l.stop == 0) {
        while (l.next < l.length && l.queue[l.next].state != 0) ++l.next;
        if (usable) {
          if (l.request > 0 && l.request <= l.length && l.queue[l.request - 1].state == 0) {
            taken = l.request - 1;
          } else if (l.next < l.length && l.next < l.limit) {
            taken = l.next++;
          }
        }
        if (taken >= 0) {
          l.queue[taken].state = 1;
          l.queue[taken].taken_order = ++l.taken_count;
        }
        l.request = 0;
      }
    }
    if (taken < 0) break;
    const int32_t result = decode(l.queue[taken], l.zip != 0 ? &own : nullptr);
    {
      Lock lock;
      l.queue[taken].state = result;
    }
    host_loader_priority(0);
  }
  if (l.zip != 0 && usable) zipf_close(&own);
  Lock lock;
  l.finished = 1;
}

void free_levels(Job& job, int32_t from) {
  for (int32_t k = from; k < 12; ++k) {
    host_free(job.level_images[k].pixels);
    job.level_images[k] = LevelImage{};
  }
}

// Moves a decoded job's levels into the file table.
void adopt_levels(Job& job) {
  PackReader& p = pack_reader;
  int32_t previous = job.file;
  int32_t k = 0;
  for (; k < 12 && job.level_images[k].pixels != nullptr; ++k) {
    int32_t target = job.file;
    if (k > 0) {
      int32_t slot = std::atomic_ref<int32_t>(p.files[job.file].reduced[k - 1]).load(std::memory_order_acquire);
      if (slot == 0) {
        slot = pack_add_reduced(previous) + 1;
        std::atomic_ref<int32_t>(p.files[job.file].reduced[k - 1]).store(slot, std::memory_order_release);
      }
      target = slot - 1;
    }
    previous = target;
    LevelImage& level = job.level_images[k];
    PackFileEntry& e = p.files[target];
    if (e.pixels != nullptr || e.failed != 0) {
      host_free(level.pixels);
    } else {
      pack_store_picture(target, level.width, level.height, level.pixels);
    }
    level = LevelImage{};
  }
  free_levels(job, k);
  pack_evict(-1);
}

bool thread_done() {
  Lock lock;
  return loader.finished != 0;
}

}  // namespace

void pack_loader_take(int32_t file) {
  Loader& l = loader;
  PackFileEntry* e = pack_entry(file);
  if (e == nullptr || e->job == 0 || e->job > l.length) return;
  Job& job = l.queue[e->job - 1];
  int32_t state = 0;
  for (;;) {
    {
      Lock lock;
      state = job.state;
      if (state == 0) job.state = 4;
    }
    if (state != 1) break;
    host_loader_priority(1);
    host_sleep_short();
  }
  pack_reader.files[file].job = 0;
  if (state == 2) adopt_levels(job);
  else free_levels(job, 0);
  Lock lock;
  if (job.waited != 0) {
    job.waited = 0;
    if (--l.pending_waits == 0) l.arrived = 1;
  }
}

void pack_loader_step() {
  Loader& l = loader;
  if (pack_reader.loaded == 0) return;
  if (l.built == 0) {
    build_queue(compose_is_on());
    if (l.length == 0 || host_start_loader_thread(thread_main, nullptr) != 0) {
      pack_loader_stop();
      l.built = 1;
    } else {
      l.running = 1;
    }
    return;
  }
  if (l.length == 0) return;
  if (compose_is_on() != 0 && l.limit < l.length) {
    {
      Lock lock;
      l.limit = l.length;
    }
    // A thread that ended before the limit moved would leave the rest to on-demand decoding.
    if (l.running != 0 && thread_done()) {
      host_loader_join();
      l.running = 0;
    }
    if (l.running == 0) {
      {
        Lock lock;
        l.finished = 0;
      }
      if (host_start_loader_thread(thread_main, nullptr) == 0) l.running = 1;
    }
  }
  int32_t waits = 0;
  {
    Lock lock;
    waits = l.pending_waits;
  }
  if (waits > 0)
    for (int32_t i = 0; i < l.length; ++i) {
      Job& job = l.queue[i];
      int32_t state = 0, waited = 0;
      {
        Lock lock;
        state = job.state;
        waited = job.waited;
      }
      if (waited != 0 && pack_reader.files[job.file].job == i + 1 && (state == 2 || state == 3))
        pack_loader_take(job.file);
    }
  while (l.take_cursor < l.length) {
    Job& job = l.queue[l.take_cursor];
    if (pack_reader.files[job.file].job == l.take_cursor + 1) {
      int32_t state = 0;
      {
        Lock lock;
        state = job.state;
      }
      if (state == 0 || state == 1) break;
      pack_loader_take(job.file);
    }
    ++l.take_cursor;
  }
  if (l.running != 0 && thread_done()) {
    host_loader_join();
    l.running = 0;
  }
}

void pack_loader_stop() {
  Loader& l = loader;
  if (l.running != 0) {
    {
      Lock lock;
      l.stop = 1;
    }
    host_loader_join();
  }
  for (int32_t i = 0; i < l.length; ++i) {
    Job& job = l.queue[i];
    free_levels(job, 0);
    host_free(job.name);
    PackFileEntry* e = pack_entry(job.file);
    if (e != nullptr && e->job == i + 1) e->job = 0;
  }
  host_free(l.queue);
  host_free(l.path);
  l = Loader{};
}

namespace {

int32_t pending(int32_t n, bool want) {
  const PackFileEntry* e = pack_reader.loaded != 0 ? pack_entry(n) : nullptr;
  if (e == nullptr) return 0;
  if (std::atomic_ref<uint32_t*>(const_cast<uint32_t*&>(e->pixels)).load(std::memory_order_acquire) != nullptr)
    return 0;
  Loader& l = loader;
  const bool locked = compose_self().on_pool != 0;
  if (locked) host_stripe_lock(kPackStripe);
  int32_t answer = 0;
  const int32_t root = pack_root_of(n);
  const int32_t job = pack_reader.files[root].job;
  if (l.running != 0 && job > 0 && job <= l.length) {
    Lock lock;
    Job& j = l.queue[job - 1];
    if (j.state == 0 || j.state == 1) {
      answer = 1;
      if (j.state == 0) l.request = job;
      if (want && j.waited == 0) {
        j.waited = 1;
        ++l.pending_waits;
      }
    }
  }
  if (locked) host_stripe_unlock(kPackStripe);
  return answer;
}

}  // namespace

int32_t pack_image_pending(int32_t n) { return pending(n, false); }
int32_t pack_image_want(int32_t n) { return pending(n, true); }

int32_t pack_images_arrived() {
  Lock lock;
  const int32_t a = loader.arrived;
  loader.arrived = 0;
  return a;
}

int32_t pack_loader_status(int32_t* queue_length, int32_t* take_cursor) {
  if (queue_length != nullptr) *queue_length = loader.length;
  if (take_cursor != nullptr) *take_cursor = loader.take_cursor;
  return loader.running != 0 ? 1 : loader.built != 0 ? 2 : 0;
}

int32_t pack_loader_limit() {
  Lock lock;
  return loader.limit;
}

int32_t pack_loader_job_order(int32_t file) {
  const PackFileEntry* e = pack_entry(file);
  if (e == nullptr || e->job == 0 || e->job > loader.length) return 0;
  Lock lock;
  return loader.queue[e->job - 1].taken_order;
}

int32_t pack_loader_job_state(int32_t file) {
  const PackFileEntry* e = pack_entry(file);
  if (e == nullptr || e->job == 0 || e->job > loader.length) return -1;
  Lock lock;
  return loader.queue[e->job - 1].state;
}
