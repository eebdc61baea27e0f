// The themed message box's portable half: types, button sets, labels, template and layout.
#include "host/host_message_box.h"

#include <algorithm>

#include "host/host_exit.h"

namespace {
constexpr HostButtonSet kSets[] = {
    {{kHostBoxOk}, 1, kHostBoxOk},                                       // MB_OK
    {{kHostBoxOk, kHostBoxCancel}, 2, kHostBoxCancel},                   // MB_OKCANCEL
    {{kHostBoxAbort, kHostBoxRetry, kHostBoxIgnore}, 3, 0},              // MB_ABORTRETRYIGNORE
    {{kHostBoxYes, kHostBoxNo, kHostBoxCancel}, 3, kHostBoxCancel},      // MB_YESNOCANCEL
    {{kHostBoxYes, kHostBoxNo}, 2, 0},                                   // MB_YESNO
    {{kHostBoxRetry, kHostBoxCancel}, 2, kHostBoxCancel},                // MB_RETRYCANCEL
    {{kHostBoxCancel, kHostBoxTryAgain, kHostBoxContinue}, 3, kHostBoxCancel},  // MB_CANCELTRYCONTINUE
};

int32_t length(const char16_t* text) {
  int32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}
}  // namespace

uint32_t host_box_line(const char16_t* caption, const char16_t* text, char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  uint32_t used = 0;
  // A character goes in whole or not at all; room for the line feed and the zero stays.
  const auto put = [&](uint32_t c) {
    char bytes[4];
    uint32_t n = 0;
    if (c < 0x80) {
      bytes[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      bytes[n++] = static_cast<char>(0xC0 | c >> 6);
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes[n++] = static_cast<char>(0xE0 | c >> 12);
      bytes[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes[n++] = static_cast<char>(0xF0 | c >> 18);
      bytes[n++] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    if (used + n + 2 > size) return false;
    for (uint32_t i = 0; i < n; ++i) out[used++] = bytes[i];
    return true;
  };
  const auto put_text = [&](const char16_t* t) {
    bool in_break = false;
    for (; t != nullptr && *t != 0; ++t) {
      if (*t == u'\r' || *t == u'\n') {
        in_break = true;
        continue;
      }
      if (in_break && !put(' ')) return false;
      in_break = false;
      uint32_t c = *t;
      if (c >= 0xD800 && c <= 0xDBFF && t[1] >= 0xDC00 && t[1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (t[1] - 0xDC00);
        ++t;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFD;
      }
      if (!put(c)) return false;
    }
    return true;
  };
  if (put_text(caption) && put(':') && put(' ')) put_text(text);
  if (used + 1 < size) out[used++] = '\n';
  out[used] = 0;
  return used;
}

int32_t host_message_box_supported(uint32_t type) {
  return (type & 0xF) <= 6 && (type & 0xF0) <= 0x40 && (type & 0xF00) <= 0x300 && (type & ~0x3FFFu) == 0 ? 1 : 0;
}

HostButtonSet host_button_set(uint32_t type) { return kSets[std::min<uint32_t>(type & 0xF, 6)]; }

int32_t host_box_default_index(uint32_t type, const HostButtonSet& set) {
  const int32_t index = static_cast<int32_t>((type >> 8) & 15);
  return index < set.count ? index : 0;
}

int32_t host_box_icon_index(uint32_t type) { return static_cast<int32_t>((type >> 4) & 15); }

const char16_t* host_button_label(uint16_t id, const char16_t* system_label) {
  if (system_label != nullptr && system_label[0] != 0 && length(system_label) < 32) return system_label;
  switch (id) {
    case kHostBoxOk:
      return u"OK";
    case kHostBoxCancel:
      return u"Cancel";
    case kHostBoxAbort:
      return u"&Abort";
    case kHostBoxRetry:
      return u"&Retry";
    case kHostBoxIgnore:
      return u"&Ignore";
    case kHostBoxYes:
      return u"&Yes";
    case kHostBoxNo:
      return u"&No";
    case kHostBoxTryAgain:
      return u"&Try Again";
    default:
      return u"&Continue";
  }
}

void host_message_box_template(DialogTemplate* t, const HostButtonSet& set) {
  constexpr uint32_t kHidden = 0x40000000;  // a child, not yet visible: the layout shows it with an icon
  constexpr uint32_t kNoPrefix = 0x00000080;
  constexpr uint32_t kEditBreaks = 0x00002000;
  dialog_template_begin(t, kHostDialogStyle, 0, 0, 200, 60, nullptr, kHostDialogPoints, kHostDialogFace);
  dialog_template_add_control(t, kHidden | kHostStaticIcon, 0, 0, 1, 1, kHostBoxIconId, kDialogClassStatic, nullptr);
  dialog_template_add_control(t, kHostChildVisible | kNoPrefix | kEditBreaks, 0, 0, 1, 1, kHostBoxTextId,
                              kDialogClassStatic, nullptr);
  constexpr uint32_t kButton = kHostChildVisible | kHostTabStop | kHostButtonOwnerDraw | kHostButtonNotify;
  for (int32_t i = 0; i < set.count; ++i) {
    dialog_template_add_control(t, kButton | (i == 0 ? kHostGroup : 0), 0, 0, 1, 1, set.ids[i], kDialogClassButton,
                                nullptr);
  }
}

int32_t host_dlu_x(int32_t units, int32_t base_x) { return (units * base_x + 2) / 4; }
int32_t host_dlu_y(int32_t units, int32_t base_y) { return (units * base_y + 4) / 8; }

HostBoxLayout host_box_layout(const HostBoxMetrics& m) {
  const auto dx = [&](int32_t u) { return host_dlu_x(u, m.base_x); };
  const auto dy = [&](int32_t u) { return host_dlu_y(u, m.base_y); };
  const int32_t margin_x = dx(10), margin_y = dy(10), button_height = dy(14), gap = dx(6), band = dy(7);

  HostBoxLayout out{};
  const int32_t limit = std::min(dx(260), m.monitor_width * 3 / 4);
  int32_t tw = 0, th = 0;
  m.measure_text(m.context, limit, &tw, &th);

  const int32_t count = std::clamp(m.button_count, 0, 3);
  int32_t widths[3] = {};
  int32_t row = 0;
  for (int32_t i = 0; i < count; ++i) {
    widths[i] = std::max(m.label_widths[i] + dx(16), dx(50));
    row += widths[i] + (i > 0 ? gap : 0);
  }

  const int32_t caption_need = m.caption_width + 2 * m.caption_button_width + margin_x;
  const int32_t icon = m.icon_size;
  const int32_t icon_area = icon > 0 ? icon + dx(8) : 0;
  const int32_t content = std::max(icon, th);
  out.client_width = std::max({icon_area + 2 * margin_x + tw, 2 * margin_x + row, caption_need});

  out.icon = HostBoxRect{margin_x, margin_y, icon, icon};
  out.text = HostBoxRect{icon_area + margin_x, margin_y + (th < icon ? (icon - th) / 2 : 0), tw, th};

  out.band_top = content + 2 * margin_y;
  int32_t x = out.client_width - margin_x;
  for (int32_t i = count - 1; i >= 0; --i) {
    x -= widths[i];
    out.buttons[i] = HostBoxRect{x, out.band_top + band, widths[i], button_height};
    x -= gap;
  }
  out.client_height = content + 2 * margin_y + 2 * band + button_height;
  return out;
}

void host_box_centre(int32_t monitor_x, int32_t monitor_y, int32_t monitor_width, int32_t monitor_height,
                     int32_t width, int32_t height, int32_t* x, int32_t* y) {
  *x = width <= monitor_width ? monitor_x + (monitor_width - width) / 2 : monitor_x;
  *y = height <= monitor_height ? monitor_y + (monitor_height - height) / 2 : monitor_y;
}
