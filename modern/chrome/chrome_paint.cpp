#include "modern/chrome/chrome_paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "modern/chrome/chrome_status.h"
#include "modern/chrome/chrome_style.h"
#include "modern/layers/layers.h"
#include "modern/pack/pack_prov.h"
#include "modern/pack/pack_reader.h"

namespace {

constexpr uint32_t kPaintMenuText = 0xE5D6AA;
constexpr uint32_t kPaintMenuGrey = 0x7A7468;
constexpr uint32_t kPaintOpenItem = 0x3A3F42;
constexpr uint32_t kPaintCaptionTop = 0xE5D6AA;
constexpr uint32_t kPaintCaptionOther = 0xA89F8C;
constexpr uint32_t kPaintStatusText = 0xECE4CD;
constexpr uint32_t kPaintUnitBackdrop = 0x15181A;
constexpr uint32_t kPaintRadioPlain = 0x212528;
constexpr uint32_t kPaintRadioHover = 0x2D3738;
constexpr uint32_t kPaintRadioChecked = 0x2D7775;
constexpr uint32_t kPaintRadioLabel = 0xEEE8D5;
constexpr uint32_t kPaintRadioLabelOff = 0x686C68;
constexpr int32_t kPaintCodes = 64;

constexpr const char* kPaintUnitNames[kChromeUnitTypes] = {
    "Settlers", "Militia",    "Phalanx",   "Legion",  "Musketeers", "Riflemen", "Cavalry",
    "Knights",  "Catapult",   "Cannon",    "Chariot", "Armor",      "Mech. Inf.", "Artillery",
    "Fighter",  "Bomber",     "Trireme",   "Sail",    "Frigate",    "Ironclad", "Cruiser",
    "Battleship", "Submarine", "Carrier",  "Transport", "Nuclear",  "Diplomat", "Caravan"};

int32_t paint_round(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

bool paint_upper_letter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE); }

// A menu item's or caption's code points.
int32_t paint_text_codes(const char* text, uint32_t* out) {
  return chrome_cp1252_codes(text, static_cast<int32_t>(strnlen(text, kPaintCodes)), out, kPaintCodes);
}

}  // namespace

int32_t chrome_caption_title(const char* text, uint32_t* out, int32_t capacity) {
  char title[kPaintCodes];
  int32_t n = 0;
  for (int32_t i = 0; i < 64 && text[i] != 0 && text[i] != '\t' && n < 63; ++i) {
    auto c = static_cast<uint8_t>(text[i]);
    if (c == '&') {
      if (i + 1 < 64 && text[i + 1] == '&') {
        ++i;
      } else {
        continue;
      }
    }
    if (paint_upper_letter(c)) c = static_cast<uint8_t>(c - 32);
    title[n++] = static_cast<char>(c);
  }
  return chrome_cp1252_codes(title, n, out, capacity);
}

namespace {

Rect paint_mapped(const ChromeCanvas* c, Rect r) {
  Rect out{};
  chrome_rect_to_canvas(&out, c, r);
  return out;
}

// The Status window's lines the info box shows rather than the unit box.
bool paint_status_special(const TextRun* run) {
  return chrome_has_char(run, '$') != 0 || (run->font != 0 && chrome_has_char(run, '#') != 0) ||
         chrome_is_year_text(run) != 0;
}

}  // namespace

int32_t chrome_status_unit_type(const TextRun* run) {
  int32_t start = 0;
  while (start < run->length && run->text[start] == ' ') ++start;
  for (int32_t t = 0; t < kChromeUnitTypes; ++t) {
    const int32_t n = static_cast<int32_t>(std::strlen(kPaintUnitNames[t]));
    if (start + n > run->length || std::memcmp(run->text + start, kPaintUnitNames[t], static_cast<size_t>(n)) != 0)
      continue;
    if (start + n == run->length || run->text[start + n] == ' ' || run->text[start + n] == '(') return t;
  }
  return -1;
}

namespace {

int32_t paint_char_at(const TextRun* run, char ch) {
  for (int32_t i = 0; i < run->length && i < 64; ++i)
    if (run->text[i] == ch) return i;
  return -1;
}

void paint_status_text(ChromeCanvas* c, const TextRun* run, int32_t first, int32_t end, double x, double baseline,
                       double size) {
  uint32_t codes[kPaintCodes];
  const int32_t n = chrome_run_codes(run, first, end, codes, kPaintCodes);
  chrome_draw_text(c, &chrome_style.body, codes, n, x, baseline, size, kPaintStatusText);
}

}  // namespace

void chrome_draw_menu_bar(ChromeCanvas* c, double s) {
  const ChromeMenuBar& bar = chrome_scan_state.menu_bar;
  if (bar.count <= 0) return;
  Rect r = paint_mapped(c, bar.bar);
  if (c->layered != 0) {
    r.x0 = c->mapping->out_x;
    r.x1 = c->mapping->out_x + c->mapping->out_w;
  }
  if (chrome_rect_empty(&r) != 0) return;
  const double e = r.y1 - r.y0;
  const int32_t count = std::min(bar.count, kChromeMenuItems);
  const TextAtlas* caps = &chrome_style.caps;
  chrome_tile_image(c, r, chrome_style.menubar, r.x0, r.y0, e / 64.0);

  uint32_t codes[kChromeMenuItems][kPaintCodes];
  int32_t lengths[kChromeMenuItems];
  Rect items[kChromeMenuItems];
  double rooms[kChromeMenuItems], icons[kChromeMenuItems];
  for (int32_t i = 0; i < count; ++i) {
    lengths[i] = paint_text_codes(bar.texts[i], codes[i]);
    items[i] = paint_mapped(c, bar.items[i]);
    rooms[i] = (items[i].x1 - items[i].x0) - std::max(0.4 * e, 4.0);
    icons[i] = i < 8 && chrome_style.menu_icon[i] >= 0 ? 0.76 * e : 0.0;
  }
  // One text size for every item: the largest that lets each fit, not below about a quarter of e.
  double f = 0.34 * e;
  for (int32_t i = 0; i < count && f > 0.24 * e; ++i)
    while (chrome_text_width(caps, codes[i], lengths[i], f) + icons[i] > rooms[i]) {
      f *= 0.92;
      if (!(f > 0.24 * e)) break;
    }

  const int32_t t = std::max(1, static_cast<int32_t>(0.5 * s + 0.5));
  chrome_fill_rect(c, Rect{r.x0, r.y1 - t, r.x1, r.y1}, kChromeBevelMiddle, 255);
  chrome_fill_rect(c, Rect{r.x0, r.y1 - 2 * t, r.x1, r.y1 - t}, kChromeBevelDark, 255);

  const double baseline = r.y0 + (e + f) / 2;
  for (int32_t i = 0; i < count; ++i) {
    const Rect& it = items[i];
    if (i == bar.open_item) {
      chrome_fill_rect(c, Rect{it.x0, it.y0, it.x1, r.y1 - 2}, kPaintOpenItem, 150);
      chrome_fill_rect(c, Rect{it.x0, r.y1 - static_cast<int32_t>(s + 1.5), it.x1, r.y1 - 2}, kChromeBevelLight, 255);
    }
    const double text_w = chrome_text_width(caps, codes[i], lengths[i], f);
    const double centre = (it.x0 + it.x1) / 2.0;
    const bool grey = bar.grey[i] != 0;
    double pen = centre - text_w / 2;
    if (icons[i] > 0 && text_w + icons[i] <= rooms[i]) {
      const double icon = 0.62 * e;
      const double left = centre - (icon + 0.14 * e + text_w) / 2;
      const int32_t x0 = paint_round(left), y0 = paint_round(r.y0 + (e - icon) / 2), side = paint_round(icon);
      chrome_draw_image(c, Rect{x0, y0, x0 + side, y0 + side}, chrome_style.menu_icon[i], 0, grey ? 110 : 255);
      pen = left + icon + 0.14 * e;
    }
    chrome_draw_text(c, caps, codes[i], lengths[i], pen, baseline, f, grey ? kPaintMenuGrey : kPaintMenuText);
    if (i + 1 < count) {
      const int32_t x = it.x1 - 1 - (s >= 2 ? 1 : 0);
      const int32_t q = static_cast<int32_t>(e) / 4;
      chrome_fill_rect(c, Rect{x, r.y0 + q, x + 1, r.y1 - q}, kChromeBevelMiddle, 220);
      if (s >= 2) chrome_fill_rect(c, Rect{x + 1, r.y0 + q, x + 2, r.y1 - q}, kChromeBevelDark, 200);
    }
  }
}

void chrome_draw_caption(ChromeCanvas* c, const ChromeLayer* layer) {
  const Rect r = paint_mapped(c, layer->caption);
  if (chrome_rect_empty(&layer->caption) != 0 || chrome_rect_empty(&r) != 0) return;
  const double h = r.y1 - r.y0;
  Rect area = r;
  const double middle = (r.x0 + r.x1) / 2.0;
  for (const Rect* box : {&layer->system_box, &layer->minimize_box, &layer->maximize_box}) {
    if (chrome_rect_empty(box) != 0) continue;
    const Rect b = paint_mapped(c, *box);
    if (b.x1 > middle) {
      area.x1 = std::min(area.x1, b.x0);
    } else {
      area.x0 = std::max(area.x0, b.x1);
    }
  }
  const Rect saved = c->clip;
  c->clip = Rect{std::max(saved.x0, area.x0), std::max(saved.y0, area.y0), std::min(saved.x1, area.x1),
                 std::min(saved.y1, area.y1)};
  if (chrome_rect_empty(&c->clip) == 0) {
    chrome_tile_image(c, r, chrome_style.menubar, r.x0, r.y0, h / 64.0);
    chrome_fill_rect(c, Rect{r.x0, r.y1 - 1, r.x1, r.y1}, kChromeBevelMiddle, 255);
    uint32_t codes[kPaintCodes];
    const int32_t n = chrome_caption_title(layer->text, codes, kPaintCodes);
    const TextAtlas* caps = &chrome_style.caps;
    double f = 0.4 * h;
    while (chrome_text_width(caps, codes, n, f) > (area.x1 - area.x0) - 8 && f > 0.25 * h) f *= 0.92;
    const double w = chrome_text_width(caps, codes, n, f);
    chrome_draw_text(c, caps, codes, n, (area.x0 + area.x1) / 2.0 - w / 2, r.y0 + (h + f) / 2, f,
                     layer->topmost != 0 ? kPaintCaptionTop : kPaintCaptionOther);
  }
  c->clip = saved;
}

void chrome_draw_radio(ChromeCanvas* c, const ChromeRadio* radio, double s) {
  const Rect r = paint_mapped(c, radio->hit);
  Rect cut = r;
  if (chrome_clip_rect(c, &cut) == 0) return;
  if (radio->checked != 0 || radio->hover != 0 || radio->focus != 0) {
    const uint32_t border = radio->focus != 0     ? kChromeBevelMiddle
                            : radio->checked != 0 ? kPaintRadioChecked
                                                  : kPaintRadioHover;
    chrome_fill_rect(c, r, border, 255);
    const int32_t inset = std::max(1, static_cast<int32_t>(s + 0.5));
    const uint32_t inside = radio->checked != 0 ? kPaintRadioChecked : radio->hover != 0 ? kPaintRadioHover
                                                                                          : kPaintRadioPlain;
    chrome_fill_rect(c, Rect{r.x0 + inset, r.y0 + inset, r.x1 - inset, r.y1 - inset}, inside, 255);
  } else {
    // The dialog's own material under the button, found along its top row from the right.
    bool textured = false;
    const Rect& hit = radio->hit;
    for (int32_t x = hit.x1 - 1; x >= hit.x0 && x >= hit.x1 - 16 && !textured; --x) {
      const uint32_t tag = chrome_tag_source(x, hit.y0);
      if ((tag >> 29) != kProvKindMaterial) continue;
      PackImage im{};
      double sx = 1, sy = 1;
      if (chrome_material_texture(c, tag, x, hit.y0, &im, &sx, &sy) != 0 && im.pixels != nullptr && im.width > 0 &&
          im.height > 0) {
        for (int32_t y = cut.y0; y < cut.y1; ++y) {
          const int32_t row = static_cast<int32_t>(static_cast<int64_t>(y * sy) % im.height);
          for (int32_t k = cut.x0; k < cut.x1; ++k) {
            const int32_t col = static_cast<int32_t>(static_cast<int64_t>(k * sx) % im.width);
            chrome_plot(c, k, y, im.pixels[static_cast<int64_t>(row) * im.width + col] & 0xFFFFFF, 255);
          }
        }
        textured = true;
      }
      break;
    }
    if (!textured) {
      const int32_t image = chrome_asset_image_by_key(32);
      PackImage im{};
      if (image >= 0 && pack_image(image, &im) == 0 && im.pixels != nullptr && im.width > 0 && im.height > 0) {
        chrome_tile_image(c, r, image, 0, 0, s / 4);
      } else {
        chrome_fill_rect(c, r, kPaintRadioPlain, 255);
      }
    }
  }
  uint32_t codes[kPaintCodes];
  const int32_t n = paint_text_codes(radio->label, codes);
  const double height = r.y1 - r.y0, room = (r.x1 - r.x0) - 24.0 / 40 * height;
  if (room < 1) return;
  double size = 0.55 * height;
  const double w = chrome_text_width(&chrome_style.body, codes, n, size);
  if (w > room) size *= room / w;
  chrome_draw_text(c, &chrome_style.body, codes, n, r.x0 + 14.0 / 40 * height, r.y0 + (height + size) / 2, size,
                   radio->enabled != 0 ? kPaintRadioLabel : kPaintRadioLabelOff);
}

void chrome_draw_status(ChromeCanvas* c, const ChromeLayer* layer, double s) {
  Rect client = layer->client;
  client.y1 += c->extension;
  const Rect p = paint_mapped(c, client);
  if (chrome_rect_empty(&p) != 0) return;
  const int32_t u = paint_round(4 * s), w = paint_round(16 * s), o = paint_round(24 * s);
  const int32_t b = s >= 2 ? static_cast<int32_t>(s / 1.5) : 1;
  const double inner = (p.x1 - p.x0) - 2 * u;
  const ChromeStatusTexts& texts = chrome_status_texts;
  const int32_t count = std::clamp(texts.count, 0, kChromeStatusRuns);
  chrome_tile_image(c, p, chrome_style.sidebar, p.x0, p.y0, 1.0);

  bool special[kChromeStatusRuns] = {};
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i)
    if (paint_status_special(&texts.runs[i])) {
      special[i] = true;
      ++n;
    }

  const Rect band{p.x0 + u, p.y0 + u, p.x1 - u, p.y0 + u + o};
  if (chrome_style.water >= 0) {
    chrome_tile_image(c, band, chrome_style.water, band.x0, band.y0, o / 128.0);
  } else {
    chrome_tile_image(c, band, chrome_style.sidebar, band.x0, band.y0, 1.0);
  }
  chrome_bevel_std(c, band, b);

  const int32_t lines = std::max(n, 2);
  const Rect info{p.x0 + u, p.y0 + 2 * u + o, p.x1 - u, p.y0 + 4 * u + o + lines * w};
  chrome_bevel_std(c, info, b);
  const int32_t k = static_cast<int32_t>(0.86 * w);
  const double text_size = 0.46 * w, text_x = p.x0 + 3 * u + 0.86 * w;
  int32_t line = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!special[i]) continue;
    const TextRun* run = &texts.runs[i];
    const int32_t top = info.y0 + u + line++ * w;
    const int32_t icon_x = p.x0 + 2 * u, icon_y = top + static_cast<int32_t>(0.07 * w);
    const double baseline = top + 0.73 * w;
    const int32_t dollar = paint_char_at(run, '$');
    if (chrome_is_year_text(run) != 0) {
      chrome_draw_image(c, Rect{icon_x, icon_y, icon_x + k, icon_y + k}, chrome_style.hourglass, 0, 255);
      paint_status_text(c, run, 0, run->length, text_x, baseline, text_size);
    } else if (run->font != 0 && dollar >= 0) {
      chrome_draw_image(c, Rect{icon_x, icon_y, icon_x + k, icon_y + k}, chrome_style.coins, 0, 255);
      paint_status_text(c, run, 0, dollar, text_x, baseline, text_size);
      const int32_t research_x = info.x0 + static_cast<int32_t>(0.42 * inner);
      chrome_draw_image(c, Rect{research_x, icon_y, research_x + k, icon_y + k}, texts.picture[1], 0, 255);
      paint_status_text(c, run, dollar + 1, run->length, research_x + k + u, baseline, text_size);
    } else {
      const int32_t half = k / 2, cx = icon_x + (k - half) / 2;
      chrome_draw_image(c, Rect{cx, icon_y, cx + half, icon_y + k}, chrome_citizen_image(), 0, 255);
      paint_status_text(c, run, 0, run->length, text_x, baseline, text_size);
      const int32_t warm_x = p.x1 - 2 * u - k;
      chrome_draw_image(c, Rect{warm_x, icon_y, warm_x + k, icon_y + k}, texts.picture[2], 0, 255);
    }
  }

  if (p.y1 - info.y1 - u < 4 * u) return;
  const Rect lower{p.x0 + u, info.y1 + u, p.x1 - u, p.y1 - u};
  chrome_bevel_std(c, lower, b);

  int32_t unit_picture = texts.picture[0];
  for (int32_t i = 0; i < count; ++i) {
    if (special[i] || texts.runs[i].font == 0) continue;
    const int32_t t = chrome_status_unit_type(&texts.runs[i]);
    if (t < 0) continue;
    unit_picture = chrome_unit_sheet_image(t);
    if (unit_picture < 0) unit_picture = chrome_style.portrait[t];
    break;
  }
  const int32_t unit_w = static_cast<int32_t>(0.3 * inner), unit_h = static_cast<int32_t>(1.1 * unit_w);
  const Rect unit{p.x0 + 3 * u, lower.y0 + 2 * u, p.x0 + 3 * u + unit_w, lower.y0 + 2 * u + unit_h};
  chrome_fill_rect(c, unit, kPaintUnitBackdrop, 255);
  chrome_draw_image(c, Rect{unit.x0 + 2 * b, unit.y0 + 2 * b, unit.x1 - 2 * b, unit.y1 - 2 * b}, unit_picture, 0, 255);
  chrome_bevel_std(c, unit, b);

  uint32_t codes[kChromeStatusRuns][kPaintCodes];
  int32_t lengths[kChromeStatusRuns] = {};
  double size = 9 * s, widest = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (special[i]) continue;
    lengths[i] = chrome_run_codes(&texts.runs[i], 0, texts.runs[i].length, codes[i], kPaintCodes);
    widest = std::max(widest, chrome_text_width(&chrome_style.body, codes[i], lengths[i], size));
  }
  const double room = (lower.x1 - 2 * u) - (unit.x1 + 2 * u);
  if (widest > room && widest > 0) size *= std::max(room, 0.0) / widest;
  double baseline = unit.y0 + 1.25 * size, bottom = unit.y1;
  for (int32_t i = 0; i < count && size > 0; ++i) {
    if (special[i]) continue;
    if (baseline > lower.y1) break;
    chrome_draw_text(c, &chrome_style.body, codes[i], lengths[i], unit.x1 + 2 * u, baseline, size, kPaintStatusText);
    bottom = std::max(bottom, baseline);
    baseline += 1.75 * size;
  }

  if (chrome_style.laurel < 0) return;
  const double side = std::min(lower.y1 - bottom - 4 * u, 0.58 * inner);
  if (side < inner / 4) return;
  const int32_t d = static_cast<int32_t>(side), x0 = (p.x0 + p.x1 - d) / 2, y1 = lower.y1 - 3 * u;
  chrome_draw_image(c, Rect{x0, y1 - d, x0 + d, y1}, chrome_style.laurel, 0, 255);
}

int32_t chrome_layer_image_pos(const ChromeLayer* layer, int32_t flag, int32_t* x, int32_t* y, int32_t* slot) {
  *x = 0;
  *y = 0;
  *slot = -1;
  if (flag == 0) return 1;
  const LayerLayout* layout = compose_layers_object();
  if (layout == nullptr) return 0;
  ChromeLayersMetrics m;
  chrome_layers_metrics(&m);
  for (int32_t i = 0; i < 3; ++i) {
    if (m.handle[i] == 0 || m.handle[i] != layer->top_level) continue;
    const LayerPart& part = layout->parts[i];
    if (m.present[i] == 0) return 0;
    *x = part.dx;
    *y = part.dy;
    *slot = i;
    return 1;
  }
  // The doubled centre, so that an odd size is not rounded away.
  const int64_t cx = int64_t{layer->window.x0} + layer->window.x1, cy = int64_t{layer->window.y0} + layer->window.y1;
  for (int32_t i = std::min(layout->popup_count, kLayersPopupMax) - 1; i >= 0; --i) {
    const LayerPopup& pp = layout->popups[i];
    if (cx >= 2 * int64_t{pp.left} && cx < 2 * int64_t{pp.right} && cy >= 2 * int64_t{pp.top} &&
        cy < 2 * int64_t{pp.bottom}) {
      *x = pp.dx;
      *y = pp.dy;
      return 1;
    }
  }
  return 0;
}

int32_t chrome_run_codes(const TextRun* run, int32_t first, int32_t end, uint32_t* out, int32_t capacity) {
  const int32_t length = std::clamp(run->length, 0, 64);
  first = std::max(first, 0);
  end = std::min(end, length);
  char kept[64];
  int32_t n = 0;
  for (int32_t i = first; i < end; ++i) {
    const char ch = run->text[i];
    if (run->font != 0 && (ch == '#' || ch == '$')) continue;
    kept[n++] = ch;
  }
  int32_t a = 0;
  while (a < n && kept[a] == ' ') ++a;
  while (n > a && kept[n - 1] == ' ') --n;
  return chrome_cp1252_codes(kept + a, n - a, out, capacity);
}

int32_t chrome_text_equal_nocase(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b ? 1 : 0;
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return 0;
    if (x == 0) return 1;
  }
}

int32_t chrome_has_char(const TextRun* run, char ch) { return paint_char_at(run, ch) >= 0 ? 1 : 0; }

int32_t chrome_is_letter(uint8_t ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= 0xC0 && ch != 0xD7 && ch != 0xF7) ? 1 : 0;
}

int32_t chrome_is_year_text(const TextRun* run) {
  const int32_t n = std::min(run->length, 64);
  if (n <= 3) return 0;
  const char a = run->text[n - 2], b = run->text[n - 1];
  return (a == 'B' && b == 'C') || (a == 'A' && b == 'D') ? 1 : 0;
}

int32_t chrome_cp1252_codes(const char* text, int32_t length, uint32_t* out, int32_t capacity) {
  if (text == nullptr || out == nullptr || capacity <= 0 || length <= 0) return 0;
  return static_cast<int32_t>(mtext_from_cp1252(reinterpret_cast<const uint8_t*>(text), static_cast<uint64_t>(length),
                                                out, static_cast<uint64_t>(capacity)));
}

int32_t chrome_cmp_row_col(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  if (ay != by) return ay < by ? -1 : 1;
  if (ax != bx) return ax < bx ? -1 : 1;
  return 0;
}
