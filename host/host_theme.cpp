// Dark-mode decisions over the theme platform table: which build gets which title-bar attribute,
// the theme library's routines used only when all four are there, the registry's answer.
#include "host/host_theme.h"

#include "host/host_window.h"
#include "present/present_routines.h"

namespace {

struct ThemeState {
  bool bound = false;
  uint32_t build = 0;
  HostThemeSetMode set_mode = nullptr;
  HostThemeAllowWindow allow_window = nullptr;
  HostThemeVoid refresh_policy = nullptr;
  HostThemeVoid flush_menus = nullptr;
  uint32_t system_dark = 0;
  int32_t modern_look = 0;
  // What the title bar shows of the Modern look: -1 nothing applied yet to title_window.
  void* title_window = nullptr;
  int32_t title_look = -1;
};

// The desktop window manager's colour attributes and the value that gives the system's own.
constexpr uint32_t kBorderColour = 34;
constexpr uint32_t kCaptionColour = 35;
constexpr uint32_t kCaptionTextColour = 36;
constexpr uint32_t kDefaultColour = 0xFFFFFFFFu;
constexpr uint32_t colour(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

ThemeState& theme() {
  static ThemeState state;
  return state;
}

}  // namespace

HostThemeOps& host_theme_ops() {
  static HostThemeOps ops = host_theme_ops_default();
  return ops;
}

void host_theme_init() {
  ThemeState& t = theme();
  if (t.bound) return;
  t.bound = true;
  t.build = host_theme_ops().windows_build();
  if (t.build < 18362) return;  // the theme library's dark routines came with this build
  const HostThemeAny mode = host_theme_ops().theme_ordinal(135);
  const HostThemeAny allow = host_theme_ops().theme_ordinal(133);
  const HostThemeAny refresh = host_theme_ops().theme_ordinal(104);
  const HostThemeAny flush = host_theme_ops().theme_ordinal(136);
  if (mode == nullptr || allow == nullptr || refresh == nullptr || flush == nullptr) return;
  t.set_mode = reinterpret_cast<HostThemeSetMode>(mode);
  t.allow_window = reinterpret_cast<HostThemeAllowWindow>(allow);
  t.refresh_policy = refresh;
  t.flush_menus = flush;
}

void host_theme_unbind() {
  const int32_t modern = theme().modern_look;
  theme() = ThemeState{};
  theme().modern_look = modern;
}

void host_title_bar_refresh(void* window) {
  if (window == nullptr) return;
  ThemeState& t = theme();
  if (window != t.title_window) {
    t.title_window = window;
    t.title_look = -1;
  }
  const int32_t look = present_routines.modern_draws() != 0 && present_routines.active_kind() == 0 ? 1 : 0;
  if (look == t.title_look || (t.title_look < 0 && look == 0)) return;
  t.title_look = look;
  t.modern_look = look;
  host_theme_init();
  host_dark_title(window, look != 0 || t.system_dark != 0 ? 1 : 0);
  if (t.build >= 22000) {
    const HostThemeOps& ops = host_theme_ops();
    ops.set_window_attribute(window, kCaptionColour, look != 0 ? colour(13, 16, 18) : kDefaultColour);
    ops.set_window_attribute(window, kBorderColour, look != 0 ? colour(200, 166, 105) : kDefaultColour);
    ops.set_window_attribute(window, kCaptionTextColour, look != 0 ? colour(244, 237, 217) : kDefaultColour);
  }
  host_theme_ops().frame_changed(window);
}

uint32_t host_windows_build() {
  host_theme_init();
  return theme().build;
}

int32_t host_theme_routines_bound() {
  host_theme_init();
  return theme().set_mode != nullptr ? 1 : 0;
}

int32_t host_system_dark() {
  uint32_t value = 1;
  const int32_t dark = host_theme_ops().apps_use_light_theme(&value) && value == 0 ? 1 : 0;
  theme().system_dark = static_cast<uint32_t>(dark);
  return dark;
}

uint32_t host_system_dark_last() { return theme().system_dark; }

uint32_t host_dark_title_attribute(uint32_t build) {
  if (build <= 17762) return 0;
  return build < 18985 ? 19u : 20u;
}

void host_dark_title(void* window, int32_t dark) {
  host_theme_init();
  const ThemeState& t = theme();
  if (t.allow_window != nullptr) t.allow_window(window, dark != 0 ? 1 : 0);
  const uint32_t attribute = host_dark_title_attribute(t.build);
  if (attribute != 0) host_theme_ops().set_window_attribute(window, attribute, dark != 0 ? 1u : 0u);
}

void host_apply_theme_to(void* window, int32_t frame_change) {
  host_theme_init();
  const int32_t dark = host_system_dark();
  const ThemeState& t = theme();
  if (t.set_mode != nullptr) {
    t.set_mode(dark ? 2 : 3);
    t.refresh_policy();
    t.flush_menus();  // so that menus the system draws follow
  }
  if (window == nullptr) return;
  host_dark_title(window, dark || t.modern_look ? 1 : 0);
  if (frame_change) host_theme_ops().frame_changed(window);
}

void host_apply_theme(int32_t frame_change) { host_apply_theme_to(host_window_handle(), frame_change); }

void host_set_modern_look(int32_t on) { theme().modern_look = on != 0 ? 1 : 0; }
int32_t host_modern_look() { return theme().modern_look; }

int32_t host_is_colour_set_change(const char16_t* text) {
  if (text == nullptr) return 0;
  static constexpr char kName[] = "ImmersiveColorSet";
  size_t i = 0;
  for (; kName[i] != 0; ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    char16_t k = static_cast<char16_t>(kName[i]);
    if (k >= u'A' && k <= u'Z') k = static_cast<char16_t>(k + 32);
    if (c != k) return 0;
  }
  return text[i] == 0 ? 1 : 0;
}
