// The host window's keyboard and mouse messages turned into the game's input events: modifiers
// held back until they are known not to start a host chord, the system's synthetic Shift-ups
// around keypad keys hidden, every down and its up kept on one receiver, input the active
// presentation takes itself swallowed, points mapped to game or presentation space and the
// wheel turned into zoom steps. Main thread only.
#pragma once
#include <cstdint>

#include "host/host_input.h"

// The window messages the translator tells apart.
inline constexpr uint32_t kHostWmKeyDown = 0x0100;
inline constexpr uint32_t kHostWmKeyUp = 0x0101;
inline constexpr uint32_t kHostWmChar = 0x0102;
inline constexpr uint32_t kHostWmDeadChar = 0x0103;
inline constexpr uint32_t kHostWmSysKeyDown = 0x0104;
inline constexpr uint32_t kHostWmSysKeyUp = 0x0105;
inline constexpr uint32_t kHostWmSysChar = 0x0106;
inline constexpr uint32_t kHostWmSysDeadChar = 0x0107;
inline constexpr uint32_t kHostWmMouseMove = 0x0200;
inline constexpr uint32_t kHostWmLButtonDown = 0x0201;
inline constexpr uint32_t kHostWmLButtonUp = 0x0202;
inline constexpr uint32_t kHostWmRButtonDown = 0x0204;
inline constexpr uint32_t kHostWmRButtonUp = 0x0205;

enum HostKeyMods : uint8_t {
  kHostModAlt = 1,    // a system key-down with the context bit
  kHostModCtrl = 2,
  kHostModShift = 4,
};

// One key message as the translator reads it.
struct HostKeyRecord {
  uint8_t down;        // 1 key-down, 0 key-up
  uint8_t repeat;      // the key was already down (bit 30 of the key data)
  uint8_t mods;        // key-downs: HostKeyMods as the system reports them for this message
  uint16_t vk;
  uint16_t scan;       // bits 16-24 of the key data: scan code, bit 8 the extended flag
  uint16_t character;  // 0x8000 | the code page 1252 byte typed with the key, 0 for none
  uint8_t synthetic;   // key-downs: bit 25 of the key data; key-ups: host_fake_shift_test
};

// What the zoom layer's point mapper says of a client point: code -1 not handled (taken as 0),
// 0 not on the layer, 1 on its map (map point, target 3), 3 on one of its regions (region
// point, target 4), 4 another region that stops a release.
struct HostMapperResult {
  int32_t code;
  int32_t map_x;
  int32_t map_y;
  int16_t region_x;
  int16_t region_y;
};
using HostPointMapper = void (*)(int32_t x, int32_t y, HostMapperResult* out);

// A key message waiting in the host window's queue.
struct HostQueuedKey {
  uint32_t message;
  uint32_t key_data;  // the lParam
  uint32_t time;
};

// The system beneath the translator: Win32 in win/, least bodies in posix/; tests assign their
// own routines and put host_translate_ops_default() back after.
struct HostTranslateOps {
  // The next key message queued for the host window, left in the queue: 1 with it, 0 when there
  // is none or no host window.
  int32_t (*peek_key)(HostQueuedKey* out);
  // The time of the message being handled.
  uint32_t (*message_time)();
  // 1 when the system reports the key down for the message being handled.
  int32_t (*key_down_now)(uint16_t vk);
  // Has the system translate the key-down, takes one following character (else system
  // character) message of the host window and removes the dead-key messages after it: the
  // UTF-16 unit, or -1 when none followed.
  int32_t (*take_char)(uint32_t message, uint64_t wparam, int64_t lparam);
};
const HostTranslateOps& host_translate_ops_default();
HostTranslateOps& host_translate_ops();

// ---- what the window procedure and the pump call; each translates one message and delivers
// WM_KEYDOWN / WM_SYSKEYDOWN: the pump calls it instead of dispatching them; the window
// procedure calls it for those another message loop dispatched.
void host_key_down(uint32_t message, uint64_t wparam, int64_t lparam);
// WM_KEYUP / WM_SYSKEYUP.
void host_key_up(uint64_t wparam, int64_t lparam);
// WM_CHAR / WM_SYSCHAR.
void host_char_message(uint64_t wparam, int64_t lparam);
// WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN and anything else as WM_RBUTTONUP;
// flags the message's button flags, packed_point the lParam (client pixels).
void host_mouse_input(uint32_t message, uint32_t flags, uint32_t packed_point);
// A wheel turn at a client point: zoom steps while wheel zoom is on, else the remainder is reset.
void host_wheel_message(int32_t x, int32_t y, int32_t delta);
// WM_KILLFOCUS and WM_CAPTURECHANGED.
void host_focus_lost();
void host_capture_lost();

// ---- the translator itself; each first clears the batch header
void host_key_input(const HostKeyRecord& key, InputBatch* batch);
// unit: the UTF-16 unit of a WM_CHAR or WM_SYSCHAR.
void host_char_input(uint32_t unit, uint16_t scan, InputBatch* batch);
// kind 4 to 8 of InputEvent at a client point; buttons the message's button flags.
void host_mouse_event(int32_t kind, int32_t x, int32_t y, uint32_t buttons, InputBatch* batch);
void host_wheel_input(int32_t x, int32_t y, int32_t delta, InputBatch* batch);
void host_wheel_reset();
void host_release_all_keys(InputBatch* batch);
void host_release_buttons(InputBatch* batch);
void host_close_input(InputBatch* batch);
// 1 when the key data marks a synthetic key, or (with check) when a Shift key message is the
// system's own around a keypad key: the next queued key message is a non-extended keypad digit
// or point with the same time.
int32_t host_fake_shift_test(uint16_t vk, uint32_t key_data, int32_t check);
// 1 when the game sees key vk (0-255) as down.
int32_t host_key_held(int32_t vk);
// Clears all translator state but the point mapper.
void host_input_state_reset();
// Sets (or with null clears) the zoom layer's point mapper.
void host_set_point_mapper(HostPointMapper routine);
// Characters typed with a key that have no code page 1252 byte.
uint32_t host_unmapped_chars();
