// The tag side of the screen surface. Until the surface itself arrives the screen is 640 x 480,
// has no pixel store and is never drawn on, so it stays pristine: switching tagging on tags it
// whole as "desktop", as it does for a real screen that nothing has touched yet.
#include "w16/w16_screen.h"

#include "w16/w16_tags.h"

namespace {
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

W16TagBlock g_screen_tags{};
}  // namespace

int32_t w16_screen_width() { return kWidth; }
int32_t w16_screen_height() { return kHeight; }

W16TagBlock* w16_screen_tag_record() {
  if (!w16_chrome_tagging_on()) return nullptr;
  g_screen_tags.entries = static_cast<uint32_t>(kW16ScreenMaxWidth) * kW16ScreenMaxHeight;
  return &g_screen_tags;
}

uint32_t* w16_screen_tags() { return w16_chrome_tagging_on() ? g_screen_tags.plane0 : nullptr; }
uint32_t* w16_screen_tags_plane1() { return w16_chrome_tagging_on() ? g_screen_tags.plane1 : nullptr; }

void w16_free_screen_tags() { w16_free_tag_planes(&g_screen_tags); }

void w16_retag_pristine_screen() {
  const W16DrawTarget screen = w16_screen_target();
  w16_tag_chrome_rect(&screen, W16Rect{0, 0, kWidth, kHeight}, kW16ElementDesktop, 0, 0);
}

W16DrawTarget w16_screen_target() {
  W16DrawTarget t{};
  t.width = kWidth;
  t.height = kHeight;
  t.pitch = kWidth;
  t.tags = w16_screen_tag_record();
  t.tag_pitch = kWidth;
  w16_region_set_rect(&t.clip, W16Rect{0, 0, kWidth, kHeight});
  t.on_screen = 1;
  return t;
}
