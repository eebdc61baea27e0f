// The themed message box's portable half: the types it takes, the button sets with their Esc
// ids and defaults, the labels, the template, and the layout over injected metrics.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_message_box.h"
#include "support/dialog_units.h"

namespace {

std::vector<uint16_t> ids_of(const HostButtonSet& s) { return std::vector<uint16_t>(s.ids, s.ids + s.count); }

TEST(HostMessageBox, ButtonSetsAndEscIds) {
  struct Row {
    uint32_t type;
    std::vector<uint16_t> ids;
    uint16_t esc;
  };
  const Row rows[] = {
      {0, {1}, 1},       {1, {1, 2}, 2}, {2, {3, 4, 5}, 0},   {3, {6, 7, 2}, 2},
      {4, {6, 7}, 0},    {5, {4, 2}, 2}, {6, {2, 10, 11}, 2}, {0x2134, {6, 7}, 0},
  };
  for (const Row& r : rows) {
    const HostButtonSet s = host_button_set(r.type);
    EXPECT_EQ(ids_of(s), r.ids) << std::hex << r.type;
    EXPECT_EQ(s.esc, r.esc) << std::hex << r.type;
  }
}

// MB_YESNO | MB_DEFBUTTON2 makes No the default; MB_OKCANCEL | MB_DEFBUTTON3 is past the set and
// falls back to the first; the icon is the type's second nibble.
TEST(HostMessageBox, DefaultButtonAndIcon) {
  const HostButtonSet yes_no = host_button_set(0x4);
  EXPECT_EQ(yes_no.ids[host_box_default_index(0x104, yes_no)], kHostBoxNo);
  const HostButtonSet ok_cancel = host_button_set(0x1);
  EXPECT_EQ(host_box_default_index(0x201, ok_cancel), 0);
  EXPECT_EQ(host_box_default_index(0x101, ok_cancel), 1);
  EXPECT_EQ(host_box_default_index(0x203, host_button_set(0x3)), 2);
  EXPECT_EQ(host_box_icon_index(0x30), 3);  // MB_ICONWARNING
  EXPECT_EQ(host_box_icon_index(0x1010), 1);
  EXPECT_EQ(host_box_icon_index(0x4), 0);
}

// MB_SYSTEMMODAL and MB_TASKMODAL stay with the host's box; MB_TOPMOST, MB_USERICON, a type or
// icon or default button past the known ones go to the system's.
TEST(HostMessageBox, SupportedTypes) {
  struct Row {
    uint32_t type;
    int32_t supported;
  };
  const Row rows[] = {
      {0x0, 1},    {0x6, 1},     {0x7, 0},     {0x40, 1},    {0x50, 0},     {0x80, 0},   {0x300, 1},
      {0x400, 0},  {0x1000, 1},  {0x2000, 1},  {0x2336, 1},  {0x40000, 0},  {0x4000, 0}, {0x1030 | 0x40000, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(host_message_box_supported(r.type), r.supported) << std::hex << r.type;
}

TEST(HostMessageBox, LabelsSystemFirstThenBuiltIn) {
  const std::pair<uint16_t, const char16_t*> builtin[] = {
      {1, u"OK"},     {2, u"Cancel"}, {3, u"&Abort"},     {4, u"&Retry"},    {5, u"&Ignore"},
      {6, u"&Yes"},   {7, u"&No"},    {10, u"&Try Again"}, {11, u"&Continue"}, {12, u"&Continue"},
  };
  for (const auto& [id, text] : builtin) {
    EXPECT_EQ(std::u16string(host_button_label(id, nullptr)), text) << id;
    EXPECT_EQ(std::u16string(host_button_label(id, u"")), text) << id;
  }
  EXPECT_EQ(std::u16string(host_button_label(6, u"&Ja")), u"&Ja");
  const std::u16string thirty_one(31, u'x'), thirty_two(32, u'x');
  EXPECT_EQ(std::u16string(host_button_label(7, thirty_one.c_str())), thirty_one);
  EXPECT_EQ(std::u16string(host_button_label(7, thirty_two.c_str())), u"&No");
}

// The units of an MB_YESNOCANCEL box as the system reads them, written out by hand.
TEST(HostMessageBox, TemplateUnitsEqualHandBuiltReference) {
  DialogTemplate t;
  host_message_box_template(&t, host_button_set(3));
  // Icon, text and three buttons, placed and sized when the box is laid out; an empty caption.
  DialogUnits want(0x80C808C0, 5, 0, 0, 200, 60, u"", 9, u"Segoe UI");
  want.control(0x40000003, 0, 0, 1, 1, 221, 0x82, u"");  // hidden icon
  want.control(0x50002080, 0, 0, 1, 1, 222, 0x82, u"");  // no prefix, edit-control breaks
  want.control(0x5003400B, 0, 0, 1, 1, 6, 0x80, u"");    // first of the group
  want.control(0x5001400B, 0, 0, 1, 1, 7, 0x80, u"");
  want.control(0x5001400B, 0, 0, 1, 1, 2, 0x80, u"");
  ASSERT_EQ(t.overflow, 0);
  EXPECT_EQ(std::vector<uint16_t>(t.units, t.units + t.count), want.units);
}

// The text's measure breaks at the limit like an edit control: a word wider than the limit is
// cut into lines of the limit's width, so the box grows downwards, never sideways.
struct Measure {
  int32_t natural_width;  // the text on one line
  int32_t line_height;
  int32_t limit_seen = -1;
};
void measure(void* context, int32_t limit, int32_t* width, int32_t* height) {
  auto* m = static_cast<Measure*>(context);
  m->limit_seen = limit;
  const int32_t lines = (m->natural_width + limit - 1) / limit;
  *width = m->natural_width < limit ? m->natural_width : limit;
  *height = lines * m->line_height;
}

HostBoxMetrics metrics(Measure* text, const int32_t* labels, int32_t count) {
  HostBoxMetrics m{};
  m.base_x = 7;  // the dialog font's base units, chosen so that rounding shows
  m.base_y = 16;
  m.monitor_width = 1920;
  m.icon_size = 32;
  m.caption_width = 40;
  m.caption_button_width = 30;
  m.measure_text = measure;
  m.context = text;
  m.label_widths = labels;
  m.button_count = count;
  return m;
}

TEST(HostMessageBox, LayoutShortTextWithIconAndTwoButtons) {
  Measure text{100, 15};
  const int32_t labels[] = {20, 60};
  const HostBoxLayout l = host_box_layout(metrics(&text, labels, 2));
  // Units at 7 x 16: M = 18 (17.5 rounded), V = 20, button 28 high, gap 11 (10.5), band 14,
  // 16 units of padding 28, 50 units 88 (87.5), 8 units 14, 260 units 455.
  EXPECT_EQ(text.limit_seen, 455);
  EXPECT_EQ(l.icon.x, 18);
  EXPECT_EQ(l.icon.y, 20);
  EXPECT_EQ(l.icon.width, 32);
  // The text is shorter than the icon: moved down by half the difference.
  EXPECT_EQ(l.text.x, 32 + 14 + 18);
  EXPECT_EQ(l.text.y, 20 + (32 - 15) / 2);
  EXPECT_EQ(l.text.width, 100);
  EXPECT_EQ(l.text.height, 15);
  // Buttons 88 (20 + 28 below the least) and 88 (60 + 28); row 88 + 11 + 88 = 187.
  // Width: max(46 + 36 + 100, 36 + 187, 40 + 60 + 18) = 223.
  EXPECT_EQ(l.client_width, 223);
  EXPECT_EQ(l.band_top, 32 + 40);
  EXPECT_EQ(l.buttons[1].x, 223 - 18 - 88);
  EXPECT_EQ(l.buttons[0].x, 223 - 18 - 88 - 11 - 88);
  EXPECT_EQ(l.buttons[0].y, 72 + 14);
  EXPECT_EQ(l.buttons[0].width, 88);
  EXPECT_EQ(l.buttons[0].height, 28);
  EXPECT_EQ(l.client_height, 32 + 40 + 28 + 28);
}

// A single word far wider than 260 units is broken at the limit; a narrow monitor lowers the
// limit to three quarters of its width; a long caption widens the box by itself.
TEST(HostMessageBox, LayoutLongWordAndLongCaption) {
  Measure word{2000, 15};
  const int32_t ok[] = {20};
  HostBoxMetrics m = metrics(&word, ok, 1);
  m.icon_size = 0;
  HostBoxLayout l = host_box_layout(m);
  EXPECT_EQ(l.text.width, 455);
  EXPECT_EQ(l.text.height, 5 * 15);
  EXPECT_EQ(l.text.x, 18);
  EXPECT_EQ(l.text.y, 20);
  EXPECT_EQ(l.client_width, 455 + 36);
  EXPECT_EQ(l.client_height, 75 + 40 + 28 + 28);

  m.monitor_width = 400;
  l = host_box_layout(m);
  EXPECT_EQ(word.limit_seen, 300);
  EXPECT_EQ(l.client_width, 300 + 36);

  Measure short_text{50, 15};
  m = metrics(&short_text, ok, 1);
  m.caption_width = 600;
  l = host_box_layout(m);
  EXPECT_EQ(l.client_width, 600 + 60 + 18);
  EXPECT_EQ(l.buttons[0].x, 678 - 18 - 88);
}

TEST(HostMessageBox, CentredOnTheMonitorOrAtItsEdge) {
  int32_t x = 0, y = 0;
  host_box_centre(100, 50, 1000, 800, 300, 200, &x, &y);
  EXPECT_EQ(x, 100 + 350);
  EXPECT_EQ(y, 50 + 300);
  host_box_centre(100, 50, 1000, 800, 1200, 900, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
}

}  // namespace

// The line standard error receives: breaks folded, UTF-8, cut only at a character's end.
TEST(HostMessageBox, TheBoxAsOneLine) {
  struct Row {
    const char16_t* caption;
    const char16_t* text;
    uint32_t size;
    std::string line;
  };
  const Row rows[] = {
      {u"Tam", u"General protection fault.\n\nqor64 stops here.", 100, "Tam: General protection fault. qor64 stops here.\n"},
      {u"T", u"a\r\nb\rc\n", 100, "T: a b c\n"},
      {u"T", u"\u00e9\u20ac\U0001F600", 100, "T: \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n"},
      {u"T", u"\xD800x\xDC00", 100, "T: \xEF\xBF\xBDx\xEF\xBF\xBD\n"},
      {nullptr, nullptr, 100, ": \n"},
      // "T: " is 3 bytes, the euro sign 3 more, then the line feed and the zero: 8 bytes hold it, 7 do not.
      {u"T", u"\u20ac", 7, "T: \n"},
      {u"T", u"\u20ac", 8, "T: \xE2\x82\xAC\n"},
      {u"Title", u"x", 3, "T\n"},
  };
  for (const Row& r : rows) {
    char out[100];
    std::memset(out, '#', sizeof out);
    const uint32_t n = host_box_line(r.caption, r.text, out, r.size);
    EXPECT_EQ(std::string(out, n), r.line) << r.size;
    EXPECT_EQ(out[n], 0);
  }
}
