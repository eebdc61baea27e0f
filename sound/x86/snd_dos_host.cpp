// The five driver slots: the files' identity checks before any of their code runs, the loads, the commands
// (codes 0-44) and the renders; slot 3 renders in slices of 1,024 frames so that the MT-32 is run up to each
// MIDI byte's own sample before the byte reaches it.
#include "sound/x86/snd_dos_host.h"

#include <cstring>

#include "formats/dos/dosfmt_files.h"
#include "host/host_api.h"
#include "host/host_data_source.h"
#include "host/host_pinned.h"

namespace {

constexpr int32_t kKinds[kDosDriverSlots] = {kDosSpeaker, kDosTandy, kDosOpl, kDosMpu, kDosOpn};
constexpr int32_t kCommandCodes = 45;

DosSoundDriver* g_slots[kDosDriverSlots];

struct Mt32Coupling {
  Mt32Ops ops;
  void* handle;
  uint32_t rate;
  uint64_t rendered;   // frames since the driver was loaded
  uint64_t base;       // the position at the start of the current render call
  uint64_t slice_end;
  int16_t* out;        // the current render call's output
  int16_t scratch[kDosMt32Slice];
};
Mt32Coupling g_mt32;

// The DOS file list's row of driver slot 0-3: the sound drivers come in slot order.
DosFileEntry driver_file(int32_t slot) {
  int32_t seen = 0;
  for (int32_t n = 0; n < kDosFileCount; ++n) {
    const DosFileEntry e = dos_file_entry(n);
    if (e.kind != kDosKindSoundDriver) continue;
    if (seen++ == slot) return e;
  }
  return DosFileEntry{};
}

void clear_coupling() {
  const Mt32Ops ops = g_mt32.ops;
  std::memset(&g_mt32, 0, sizeof g_mt32);
  g_mt32.ops = ops;
}

// Loads the image into a fresh record in the slot: 0, or -1 with the slot empty.
int32_t load_into(int32_t slot, const uint8_t* image, uint32_t size, int32_t rate) {
  DosSoundDriver* d = static_cast<DosSoundDriver*>(host_calloc(sizeof(DosSoundDriver)));
  if (snd_dos_load_mz(d, image, size, kKinds[slot], static_cast<uint32_t>(rate)) != 0) {
    host_free(d);
    return -1;
  }
  g_slots[slot] = d;
  return 0;
}

void render_mt32_to(uint64_t position) {
  while (g_mt32.rendered < position) {
    const uint64_t n = position - g_mt32.rendered;
    g_mt32.ops.render(g_mt32.handle, g_mt32.out + (g_mt32.rendered - g_mt32.base), static_cast<uint32_t>(n));
    g_mt32.rendered += n;
  }
}

}  // namespace

void snd_dos_unload(int32_t slot) {
  if (slot < 0 || slot >= kDosDriverSlots) return;
  if (g_slots[slot] != nullptr) {
    ::snd_dos_unload(g_slots[slot]);
    host_free(g_slots[slot]);
    g_slots[slot] = nullptr;
  }
  if (slot == 3) {
    if (g_mt32.handle != nullptr && g_mt32.ops.destroy != nullptr) g_mt32.ops.destroy(g_mt32.handle);
    clear_coupling();
  }
}

int32_t snd_dos_driver_load(int32_t slot, int32_t rate) {
  if (slot < 0 || slot > 4) return -1;
  if (slot == 4 || (slot == 3 && g_mt32.ops.create == nullptr)) {
    snd_dos_unload(slot);
    return -1;
  }
  snd_dos_unload(slot);
  const DosFileEntry file = driver_file(slot);
  if (file.name == nullptr || file.pinned == nullptr) return -1;
  uint8_t* image = static_cast<uint8_t*>(host_calloc(file.size));
  int32_t result = -1;
  if (host_read_data_file(file.name, image, file.size) == 0 && pinned_match(file.pinned, image, file.size) == 0)
    result = load_into(slot, image, file.size, rate);
  host_free(image);
  if (result != 0 || slot != 3) return result;
  clear_coupling();
  g_mt32.handle = g_mt32.ops.create(rate);
  g_mt32.rate = static_cast<uint32_t>(rate);
  if (g_mt32.handle == nullptr) {
    snd_dos_unload(3);
    return -1;
  }
  snd_dos_set_midi_out(g_slots[3], snd_dos_midi_to_mt32, nullptr);
  return 0;
}

int32_t snd_pc98_identify(const uint8_t* image, uint32_t size) {
  const PinnedFile* rows = pinned_rows(PinnedList::sound, nullptr);
  if (image == nullptr || rows == nullptr || size != kPc98DriverBytes) return 0;
  return pinned_match(&rows[0], image, size) == 0 ? 1 : 0;
}

int32_t snd_pc98_driver_load(const uint8_t* image, uint32_t size, int32_t rate) {
  snd_dos_unload(4);
  if (snd_pc98_identify(image, size) != 1) return -1;
  return load_into(4, image, size, rate);
}

void snd_dos_set_mt32(const Mt32Ops* ops) {
  snd_dos_unload(3);
  if (ops != nullptr && ops->create != nullptr && ops->destroy != nullptr && ops->midi_byte != nullptr &&
      ops->render != nullptr)
    g_mt32.ops = *ops;
  else
    g_mt32.ops = Mt32Ops{};
}

void snd_dos_command(int32_t slot, int32_t code) {
  if (slot < 0 || slot >= kDosDriverSlots || g_slots[slot] == nullptr || code >= kCommandCodes) return;
  snd_dos_command_slot(g_slots[slot], code);
}

uint32_t snd_dos_render(int32_t slot, int16_t* out, uint32_t frames) {
  if (slot < 0 || slot >= kDosDriverSlots || g_slots[slot] == nullptr) {
    std::memset(out, 0, sizeof(int16_t) * frames);
    return frames;
  }
  if (slot != 3) return snd_dos_render_slot(g_slots[slot], out, frames);
  g_mt32.out = out;
  g_mt32.base = g_mt32.rendered;
  uint32_t done = 0;
  while (done < frames) {
    const uint32_t n = frames - done < kDosMt32Slice ? frames - done : kDosMt32Slice;
    g_mt32.slice_end = g_mt32.base + done + n;
    snd_dos_render_slot(g_slots[3], g_mt32.scratch, n);
    render_mt32_to(g_mt32.slice_end);
    done += n;
  }
  g_mt32.out = nullptr;
  return frames;
}

void snd_dos_midi_to_mt32(void*, uint64_t time, uint8_t byte) {
  if (g_mt32.handle == nullptr) return;
  uint64_t position = time * g_mt32.rate / kDosPitHz;
  if (position > g_mt32.slice_end) position = g_mt32.slice_end;
  if (g_mt32.out != nullptr) render_mt32_to(position);
  g_mt32.ops.midi_byte(g_mt32.handle, byte);
}

DosSoundDriver* snd_dos_slot(int32_t slot) { return slot >= 0 && slot < kDosDriverSlots ? g_slots[slot] : nullptr; }
void* snd_dos_mt32_handle() { return g_mt32.handle; }
uint64_t snd_dos_mt32_position() { return g_mt32.rendered; }
