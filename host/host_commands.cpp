// The host command table, the system menu's items and their states. Every command that changes a
// setting the player keeps ends by saving the settings; the menu is refreshed after anything
// that moves a check mark or a grey item.
#include "host/host_commands.h"

#include "host/host_api.h"
#include "host/host_interface.h"
#include "host/host_ring.h"
#include "host/host_sfx.h"
#include "host/host_window.h"
#include "host/host_window_choice.h"
#include "present/present_routines.h"
#include "sound/sound_routines.h"
#include "zoom/zoom_routines.h"

namespace {

constexpr int32_t kAudioSourceGame = 0;
constexpr int32_t kAudioSourceCustom = kHostCustomAudioSource;
constexpr int32_t kKindDos = 1;
constexpr int32_t kZoomLowest = -2;

void refresh_menu() { host_ring_ops().refresh_system_menu(); }

// A notification slot of the host interface, skipped while nothing is registered in it.
template <class Routine, class... Args>
void tell(Routine routine, Args... args) {
  if (routine != nullptr) routine(args...);
}
const HostNotifySlots& slots() { return host_notify_slots(); }

void repaint() { host_shell_ops.repaint(); }
void rebuild_cursor() { host_shell_ops.rebuild_cursor(); }

void scaling_change(int32_t mode, int32_t filter, uint32_t aspect_bits) {
  present_routines.set_scaling(mode, filter, aspect_bits);
  rebuild_cursor();
  repaint();
  refresh_menu();
}

struct Scaling {
  int32_t mode = 0;
  int32_t filter = 0;
  uint32_t aspect = 0;
};
Scaling scaling_now() {
  Scaling s;
  int32_t aspect = 0;
  present_routines.get_scaling(&s.mode, &s.filter, &aspect);
  s.aspect = static_cast<uint32_t>(aspect);
  return s;
}

void flip_aspect(uint32_t bit, void (*told)(int32_t flag)) {
  Scaling s = scaling_now();
  s.aspect ^= bit;
  scaling_change(s.mode, s.filter, s.aspect);
  tell(told, (s.aspect & bit) != 0 ? 1 : 0);
  host_settings_save_now();
}

// A modal call: the host clock stands still and close requests are ignored while it runs.
void modal_call(void (*routine)()) {
  if (routine == nullptr) return;
  host_modal_enter();
  host_pause();
  routine();
  host_resume();
  host_modal_leave();
}

void dos_instance(int32_t instance) {
  if (present_routines.dos_available() != 0) {
    if (present_routines.select_dos_instance(instance) != 0) {
      host_beep();
      return;
    }
    tell(slots().dos_style, instance);
    if (present_routines.kind_in_force() == kKindDos) {
      refresh_menu();
      return;
    }
  }
  host_switch_style(kKindDos);
}

void zoom(int32_t action) {
  if (zoom_routines.command(action, 1, 0, 0, 0) != 0) return;
  refresh_menu();
  tell(slots().map_zoom, zoom_routines.level());
}

void switch_audio_source(int32_t source) {
  if ((sound_routines.snd_source_availability(source) & 3) != 3) return;
  const int32_t in_force = sound_routines.snd_select_source(source);
  tell(slots().audio_source, in_force);
  host_settings_save_now();
}

}  // namespace

int32_t host_command(uint32_t id) {
  switch (id) {
    case kHostCmdScaleInteger:
    case kHostCmdScaleFit: {
      const Scaling s = scaling_now();
      scaling_change(id == kHostCmdScaleInteger ? kHostScaleInteger : kHostScaleFit, s.filter, s.aspect);
      host_settings_save_now();
      return 1;
    }
    case kHostCmdFilterNearest:
    case kHostCmdFilterSharp: {
      const Scaling s = scaling_now();
      scaling_change(s.mode, id == kHostCmdFilterNearest ? kHostFilterNearest : kHostFilterSharp, s.aspect);
      host_settings_save_now();
      return 1;
    }
    case kHostCmdIntroAspect:
      flip_aspect(kHostAspectIntro, slots().aspect);
      return 1;
    case kHostCmdGameplayAspect:
      flip_aspect(kHostAspectGameplay, slots().gameplay_aspect);
      return 1;
    case kHostCmdFullScreen:
      host_ring_ops().toggle_full_screen();
      host_settings_save_now();
      return 1;
    case kHostCmdAbout:
      host_command_ops.show_about();
      return 1;
    case kHostCmdStyleWindows:
      host_switch_style(0);
      return 1;
    case kHostCmdStyleAmiga:
      host_switch_style(2);
      return 1;
    case kHostCmdStyleAtari:
      host_switch_style(3);
      return 1;
    case kHostCmdStyleSnes:
      host_switch_style(4);
      return 1;
    case kHostCmdStyleModern:
      host_switch_style(5);
      return 1;
    case kHostCmdNextStyle:
      host_switch_style(-1);
      return 1;
    case kHostCmdDosVga:
      dos_instance(0);
      return 1;
    case kHostCmdDosEga:
      dos_instance(1);
      return 1;
    case kHostCmdDosPc98:
      dos_instance(2);
      return 1;
    case kHostCmdLocateDos:
      modal_call(slots().locate_dos);
      refresh_menu();
      return 1;
    case kHostCmdLocateAmiga:
      modal_call(slots().locate_amiga);
      return 1;
    case kHostCmdZoomOut:
      zoom(kHostActionZoomOut);
      return 1;
    case kHostCmdZoomNormal:
      zoom(kHostActionZoomNormal);
      return 1;
    case kHostCmdZoomIn:
      zoom(kHostActionZoomIn);
      return 1;
    case kHostCmdWheelZoom: {
      // The interface's setter also clears the wheel remainder and refreshes the menu.
      const int32_t on = host_wheel_zoom() != 0 ? 0 : 1;
      host_set_wheel_zoom(on);
      tell(slots().wheel_zoom, on);
      return 1;
    }
    case kHostCmdWindowless: {
      Choice request = host_window_choice().requested;
      if (request.play_style != 0 && request.play_style != 1) return 1;
      request.play_style = request.play_style == 0 ? 1 : 0;
      host_request_window_choice(request);
      return 1;
    }
    case kHostCmdScanlines: {
      const int32_t on = present_routines.crt_scanlines() != 0 ? 0 : 1;
      present_routines.set_crt_scanlines(on);
      refresh_menu();
      tell(slots().scanlines, on);
      host_settings_save_now();
      return 1;
    }
    case kHostCmdCustomSounds:
      if (host_sfx_replaced() != 0) {
        switch_audio_source(host_sfx_routines.source_in_force() != kAudioSourceCustom ? kAudioSourceCustom
                                                                                      : kAudioSourceGame);
      }
      return 1;
    case kHostCmdOneToOne: {
      const int32_t on = present_routines.one_to_one() != 0 ? 0 : 1;
      present_routines.set_one_to_one(on);
      rebuild_cursor();
      repaint();
      refresh_menu();
      tell(slots().one_to_one, on);
      host_settings_save_now();
      return 1;
    }
    case kHostCmdOptions:
      host_command_ops.open_options();
      return 1;
    case kHostCmdPopupScale1:
    case kHostCmdPopupScale1 + 0x10:
    case kHostCmdPopupScale3: {
      const int32_t n = static_cast<int32_t>((id - kHostCmdPopupScale1) / 0x10) + 1;
      present_routines.set_popup_scale(n);
      repaint();
      tell(slots().popup_scale, n);
      host_settings_save_now();
      return 1;
    }
    case kHostCmdToolScale1:
    case kHostCmdToolScale1 + 0x10:
    case kHostCmdToolScale3: {
      const int32_t n = static_cast<int32_t>((id - kHostCmdToolScale1) / 0x10) + 1;
      present_routines.set_tool_scale(n);
      repaint();
      tell(slots().tool_scale, n);
      host_settings_save_now();
      return 1;
    }
    case kHostCmdModKitScreen:
      tell(host_custom_graphics_ops().mod_command, 6, -1, host_window_handle());
      return 1;
    case kHostCmdClose:
      host_ring_ops().exit_request(0);
      return 1;
    default:
      return 0;
  }
}

int32_t host_system_menu_items(int32_t with_kit, HostMenuItem* out, int32_t capacity) {
  static constexpr HostMenuItem kItems[] = {
      {kHostCmdFullScreen, u"&Full screen\tAlt+Enter"},
      {0, nullptr},
      {kHostCmdOptions, u"&Options\u2026"},
      {kHostCmdModKitScreen, u"Add screen to &mod kit"},
      {0, nullptr},
      {kHostCmdZoomOut, u"Zoom o&ut\tCtrl+Shift+Minus"},
      {kHostCmdZoomNormal, u"Normal &zoom\tCtrl+Shift+0, Home"},
      {kHostCmdZoomIn, u"Zoom &in\tCtrl+Shift+Plus"},
      {0, nullptr},
      {kHostCmdAbout, u"&About\u2026"},
      {0, nullptr},
      {kHostCmdClose, u"&Close\tAlt+F4"},
  };
  static_assert(sizeof kItems / sizeof kItems[0] <= kHostMenuItemsMax);
  int32_t n = 0;
  for (const HostMenuItem& item : kItems) {
    if (item.id == kHostCmdModKitScreen && with_kit == 0) continue;
    if (n < capacity) out[n++] = item;
  }
  return n;
}

HostMenuState host_system_menu_state() {
  HostMenuState s{};
  const int32_t level = zoom_routines.level();
  // Under 1:1 pixel density the map cannot be made smaller than its own size.
  const int32_t lowest = present_routines.one_to_one_active() != 0 ? 0 : kZoomLowest;
  s.full_screen_checked = host_command_ops.is_fullscreen() != 0 ? 1 : 0;
  s.normal_zoom_checked = level == 0 ? 1 : 0;
  s.zoom_out_greyed = level <= lowest ? 1 : 0;
  s.zoom_in_greyed = zoom_routines.in_blocked() != 0 ? 1 : 0;
  return s;
}
