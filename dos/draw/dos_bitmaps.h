// The bitmap cache: DOS surfaces standing for the game's windows and bitmaps, drawn by named
// providers; the overlays that probed game calls put over them; and how the game's own drawing
// into those windows and bitmaps reaches them. One cache per engine instance, in DosEngine::bitmaps.
#pragma once
#include <cstdint>

#include "dos/core/surface/dos_surface.h"
#include "host/host_rect.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "w16/gdi/w16_draw_record.h"

struct DosEngine;
struct WindowEvent;

inline constexpr int32_t kDosBitmapEntries = 256;
inline constexpr int32_t kDosBitmapProviders = 10;
inline constexpr int32_t kDosBitmapNameChars = 15;  // names compare on this many characters
inline constexpr int32_t kDosBitmapConversions = 4;
inline constexpr int32_t kDosProbeRules = 128;
inline constexpr int32_t kDosProbeOverlays = 32;
inline constexpr int32_t kDosProbeCalls = 32;
inline constexpr int32_t kDosOverlayText = 512;
inline constexpr int32_t kDosDeferredBlits = 8;
inline constexpr uint8_t kDosBitmapKindBitmap = 1;
inline constexpr uint8_t kDosBitmapKindWindow = 2;

// Rule flags.
inline constexpr uint8_t kDosRuleFollow = 1;  // binds to a target and records its drawing
inline constexpr uint8_t kDosRuleMark = 2;    // only marks the call's span
inline constexpr uint8_t kDosRuleDefer = 4;   // holds the target's blits out until the call returns

struct DosBitmapEntry {
  uint8_t in_use;
  uint8_t kind;     // 1 bitmap, 2 window
  uint8_t variant;  // 0 to 7
  uint8_t units;    // 1 host (10/16), 2 surface pixels (2 x 2 port), 3 halved
  uint8_t port_scale;
  uint16_t handle;
  int32_t host_width, host_height;  // 0 when the game gave no size
  DosSurface own;                   // made at the entry's DOS size
  DosSurface* surface;              // own, or the front page while shown full-screen
  uint8_t provider;                 // provider slot + 1, 0 for the cache's plain entries
  void* provider_data;
  uint8_t shown;
  uint8_t full_screen;
  int32_t x, y;  // DOS position of the top replica window
  int32_t drawn_generation, synced_generation;
};

// What a provider's claim fills in.
struct DosBitmapClaim {
  uint8_t units;
  int32_t width, height;  // DOS size
  uint8_t surface_scale;  // 2: a double-size surface (units 1 only)
};

// Claim: negative refuses and stops the search, 0 is not mine, positive claims.
using DosBitmapClaimFn = int32_t (*)(uint8_t kind, uint16_t handle, int32_t host_width, int32_t host_height,
                                     uint32_t variant, DosBitmapClaim* out, void** out_data, void* data);
// Non-zero when the provider dealt with the game's drawing call (or blit) into the entry.
using DosBitmapDrawFn = int32_t (*)(DosBitmapEntry* entry, const DrawRecord* record, void* data);
using DosBitmapBlitFn = int32_t (*)(DosBitmapEntry* target, DosBitmapEntry* source, const DrawRecord* record,
                                    void* data);
using DosBitmapResizedFn = void (*)(DosBitmapEntry* entry, int32_t host_width, int32_t host_height, void* data);
using DosBitmapReleasedFn = void (*)(DosBitmapEntry* entry, void* data);  // before the entry is freed

struct DosBitmapProviderDesc {
  uint8_t variant_mask;  // bit v: may claim variant v
  DosBitmapClaimFn claim;
  DosBitmapDrawFn draw;
  DosBitmapBlitFn blit;
  DosBitmapResizedFn resized;
  DosBitmapReleasedFn released;
};

struct DosBitmapProvider {
  uint8_t in_use;
  uint8_t closing;  // being removed: asked for no claims
  char name[kDosBitmapNameChars + 1];
  DosBitmapProviderDesc desc;
  void* data;
};

// ---- probe-triggered overlays
struct DosDeferredBlit {
  DrawRecord record;  // point list cleared
  uint8_t kind;
  uint16_t handle;
  uint8_t variant;
};

// What an overlay's end callback receives.
struct DosOverlaySummary {
  uint8_t kind;
  int16_t handle;
  Rect drawn;     // union of the recorded calls' rectangles
  int32_t count;  // drawing calls recorded
  char text[kDosOverlayText];  // the text calls' characters, not terminated
  uint16_t text_length;
  uint8_t text_flag;
  uint32_t text_colour;  // at the last text call
  DosDeferredBlit deferred[kDosDeferredBlits];
  uint8_t deferred_count;
};

// The call part of an overlay: what slot 54 hands out.
struct DosOverlayCall {
  CallEvent event;  // the entry event of the probed call
  uint8_t bound;
  uint8_t kind;
  uint16_t handle;
  uint8_t held_earlier;  // an older overlay holds the same target
  uint8_t target_lost;
};

struct DosProbeOverlay {
  int32_t rule;
  uint32_t serial;
  DosOverlayCall call;
  DosOverlaySummary summary;
};

// Resolve: non-zero with the target's kind and handle; 0 makes no overlay for the call.
using DosRuleResolveFn = int32_t (*)(const CallEvent* event, uint8_t* kind, uint16_t* handle, void* data);
using DosRuleBeginFn = void (*)(const CallEvent* event, DosBitmapEntry* entry, uint32_t variant, void* data);
using DosRuleEndFn = void (*)(const CallEvent* exit_event, DosBitmapEntry* entry, uint32_t variant,
                              const DosOverlaySummary* summary, void* data);

struct DosProbeRule {
  uint16_t code;       // probe code, below 235
  uint32_t call_site;  // 0 any call, else the one call's return address
  uint8_t flags;       // kDosRule*
  uint8_t variants;    // claimed: bit 0 variant 0, bit 1 variant 1
  DosRuleResolveFn resolve;
  DosRuleBeginFn begin;
  DosRuleEndFn end;
  void* data;
};

struct DosRuleSlot {
  DosProbeRule rule;
  uint8_t provider;    // slot + 1
  int16_t site_index;  // probe call-site record, or -1
};

struct DosProbeCall {
  uint16_t code;
  uint32_t return_address;
  uint32_t serial;
};

struct DosBitmapConversion {
  uint32_t return_address;
  uint16_t dc;
  uint16_t bitmap;
};

// One instance's cache. Zero is its state at program start; the handle tables and the rule
// index are made on first use and freed by dos_bitmaps_free.
struct DosBitmapCache {
  DosBitmapEntry entries[kDosBitmapEntries];
  uint32_t keys[kDosBitmapEntries];  // 0 for a free slot
  int32_t in_use;
  DosBitmapProvider providers[kDosBitmapProviders];
  uint16_t* bitmap_width;   // 65,536 each, by handle
  uint16_t* bitmap_height;
  uint16_t* dialog_template;
  DosBitmapConversion conversions[kDosBitmapConversions];
  int32_t conversion_count;
  uint16_t top_handle;
  DosBitmapEntry* top_entry;  // the shown entry, or none
  uint8_t resetting;          // no entries are made while the reset frees them
  // overlays
  DosRuleSlot rules[kDosProbeRules];
  int32_t rule_count;
  uint32_t rules_generation;  // moves whenever the rule table changes
  uint64_t* probe_index;  // 65,536 bits: probe codes with a rule
  DosProbeOverlay overlays[kDosProbeOverlays];
  int32_t overlay_count;
  DosProbeCall calls[kDosProbeCalls];
  int32_t call_count;
  uint32_t serial;
  // drawing
  uint32_t unexplained[2];  // by variant
  uint32_t deferred_total;
};

// ---- units
int32_t dos_coord_to_dos(int32_t units, int32_t v);
int32_t dos_coord_from_dos(int32_t units, int32_t d);
int32_t dos_size_to_dos(int32_t v);
Rect* dos_rect_to_dos(Rect* out, int32_t units, int32_t left, int32_t top, int32_t right, int32_t bottom);
void dos_bitmap_dos_size(int32_t units, int32_t host_width, int32_t host_height, int32_t* width, int32_t* height);
uint32_t dos_bitmap_key(uint8_t kind, uint16_t handle, uint32_t variant);

// ---- entries (ops slots 55, 57, 58, 61, 62)
DosBitmapEntry* dos_bitmap_find(DosEngine* engine, uint8_t kind, uint16_t handle, uint32_t variant);
DosBitmapEntry* dos_bitmap_get(DosEngine* engine, uint8_t kind, uint16_t handle, uint32_t variant, int32_t create);
void* dos_bitmap_data(DosEngine* engine, const DosBitmapEntry* entry);
uint32_t dos_bitmap_variant(DosEngine* engine, const DosBitmapEntry* entry);
DosSurface* dos_bitmap_surface(DosEngine* engine, const DosBitmapEntry* entry);
int32_t dos_bitmap_units(const DosBitmapEntry* entry);
DosPort* dos_bitmap_port(DosPort* port, DosBitmapEntry* entry);
DosBitmapEntry* dos_bitmap_create(DosEngine* engine, uint8_t kind, uint16_t handle, uint32_t variant, uint8_t units,
                                  int32_t width, int32_t height, int32_t host_width, int32_t host_height,
                                  uint8_t provider, void* provider_data);
void dos_bitmap_free(DosEngine* engine, DosBitmapEntry* entry);
void dos_bitmap_resize(DosEngine* engine, DosBitmapEntry* entry, int32_t host_width, int32_t host_height);
void dos_bitmaps_drop_handle(DosEngine* engine, uint8_t kind, uint16_t handle);
void dos_bitmaps_rekey(DosEngine* engine, uint8_t kind, uint16_t old_handle, uint16_t new_handle);

// ---- providers (ops slots 59, 64)
int32_t dos_bitmaps_provider_slot(DosEngine* engine, const char* name, int32_t make);
int32_t dos_bitmaps_add_provider(DosEngine* engine, const char* name, const DosBitmapProviderDesc* desc, void* data);
int32_t dos_bitmaps_remove_provider(DosEngine* engine, const char* name);
// The registered provider that claimed the entry, or none (plain entries, removed providers).
const DosBitmapProvider* dos_bitmap_provider(DosEngine* engine, const DosBitmapEntry* entry);

// ---- the engine's entries and the top replica window
void dos_bitmaps_reset(DosEngine* engine);
void dos_bitmaps_message(DosEngine* engine, const WindowEvent* event);
void dos_bitmaps_call(DosEngine* engine, const CallEvent* event);
void dos_bitmaps_set_top(DosEngine* engine, uint16_t window);
void dos_bitmaps_show_top(DosEngine* engine, DosBitmapEntry* entry);
void dos_bitmaps_hide_top(DosEngine* engine);
void dos_bitmaps_sync_top(DosEngine* engine);
// 1 for the dialog templates whose windows the cache follows: 130, 142-144, 146-148, 151.
int32_t dos_is_followed_dialog(int32_t template_id);
// Frees what the cache holds (entries, tables); the record is as at program start afterwards.
void dos_bitmaps_free(DosEngine* engine);

// ---- overlays (ops slots 54, 56, 60, 65)
int32_t dos_bitmaps_set_rules(DosEngine* engine, const char* name, const DosProbeRule* rules, int32_t count);
const DosOverlayCall* dos_bitmaps_overlay_data(DosEngine* engine, uint16_t code);
uint32_t dos_bitmaps_overlay_bits(DosEngine* engine, uint8_t kind, uint16_t handle);
int32_t dos_bitmaps_overlay_count(DosEngine* engine, int32_t ignored);
void dos_overlays_call(DosEngine* engine, const CallEvent* event);
void dos_overlays_bind_pending(DosEngine* engine, uint8_t kind, uint16_t handle);
uint32_t dos_overlays_record(DosEngine* engine, uint8_t kind, uint16_t handle, const DrawRecord* record);
void dos_overlays_target_lost(DosEngine* engine, uint8_t kind, uint16_t handle);
void dos_overlays_drop_all(DosEngine* engine);
void dos_overlays_recheck_rules(DosEngine* engine);
void dos_overlays_remove_provider_rules(DosEngine* engine, uint8_t provider);

// ---- the game's drawing into cached windows and bitmaps (ops slot 63)
void dos_bitmaps_draw_event(DosEngine* engine, const WindowEvent* event);
void dos_bitmaps_bits_event(DosEngine* engine, const WindowEvent* event);
void dos_bitmaps_blit(DosEngine* engine, uint8_t kind, uint16_t handle, const DrawRecord* record, uint32_t variant);
void dos_bitmap_scaled_copy(DosEngine* engine, DosBitmapEntry* target, DosBitmapEntry* source,
                            const DrawRecord* record);
void dos_bitmaps_unexplained(DosEngine* engine, uint8_t kind, uint16_t handle, const DrawRecord* record,
                             uint32_t variant);
void dos_overlays_replay_deferred(DosEngine* engine, const DosProbeOverlay* overlay);
int32_t dos_bitmaps_stat(DosEngine* engine, int32_t which);
uint32_t dos_bitmaps_total(DosEngine* engine);
// The destination rectangle of a drawing record (its first four argument words).
Rect dos_draw_record_rect(const DrawRecord* record);
