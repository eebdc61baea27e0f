// Dialog template bytes in the Win16 layout, little-endian.
#include "support/dialog_template.h"

namespace {
// Only the low 16 bits of v are stored, low byte first: 0x1234 becomes 34 12.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// Ordinal 0 still counts as an ordinal; 5 gives FF 05 00. An empty string leaves a lone NUL, so
// the field is never skipped.
void put_text(std::vector<uint8_t>& out, const DialogText& t) {
  if (t.ordinal >= 0) {
    out.push_back(0xFF);
    put16(out, static_cast<uint32_t>(t.ordinal));
    return;
  }
  out.insert(out.end(), t.text.begin(), t.text.end());
  out.push_back(0);
}
}  // namespace

std::vector<uint8_t> Win16DialogTemplate::bytes() const {
  std::vector<uint8_t> out;
  put32(out, style);
  // An explicit item_count changes this byte alone; the loop below still writes what items holds.
  out.push_back(static_cast<uint8_t>(item_count >= 0 ? item_count : static_cast<int32_t>(items.size())));
  put16(out, static_cast<uint16_t>(x));
  put16(out, static_cast<uint16_t>(y));
  put16(out, static_cast<uint16_t>(cx));
  put16(out, static_cast<uint16_t>(cy));
  put_text(out, menu);
  put_text(out, class_name);
  put_text(out, caption);
  // Without the font bit a reader expects the items right after the caption, so points and face
  // are left out.
  if ((style & 0x40) != 0) {
    put16(out, points);
    put_text(out, face);
  }
  // Items follow one another unpadded; Win16 templates have no DWORD alignment.
  for (const DialogItem& item : items) {
    put16(out, static_cast<uint16_t>(item.x));
    put16(out, static_cast<uint16_t>(item.y));
    put16(out, static_cast<uint16_t>(item.cx));
    put16(out, static_cast<uint16_t>(item.cy));
    put16(out, item.id);
    put32(out, item.style);
    if (item.class_byte != 0) {
      out.push_back(item.class_byte);
    } else {
      out.insert(out.end(), item.class_name.begin(), item.class_name.end());
      out.push_back(0);
    }
    put_text(out, item.text);
    // The count is one byte, so data must stay within 255 bytes to match it.
    out.push_back(static_cast<uint8_t>(item.data.size()));
    out.insert(out.end(), item.data.begin(), item.data.end());
  }
  return out;
}

void add_dialog(NeWriter& writer, const NeWriterId& name, const Win16DialogTemplate& tpl) {
  writer.add_resource(NeWriterId::of(5), name, tpl.bytes());
}
