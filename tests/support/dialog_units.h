// Hand-written dialog templates for the host dialogs' tests: the classic layout unit by unit,
// written independently of the builder so that the two can be compared.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DialogUnits {
  std::vector<uint16_t> units;

  // Style (with the font bit), no extended style, the control count, position and size, no menu,
  // the system's class, the caption, then the point size and the face.
  DialogUnits(uint32_t style, uint16_t controls, int16_t x, int16_t y, int16_t cx, int16_t cy,
              const std::u16string& caption, uint16_t points, const std::u16string& face) {
    for (uint16_t u : {static_cast<uint16_t>(style), static_cast<uint16_t>(style >> 16), uint16_t{0}, uint16_t{0},
                       controls, static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(cx),
                       static_cast<uint16_t>(cy), uint16_t{0}, uint16_t{0}}) {
      units.push_back(u);
    }
    text(caption);
    units.push_back(points);
    text(face);
  }
  // One control on a 4-byte boundary: style, no extended style, position, size, id, the class
  // atom, the text and no creation data.
  void control(uint32_t style, int16_t x, int16_t y, int16_t cx, int16_t cy, uint16_t id, uint16_t atom,
               const std::u16string& s) {
    if (units.size() % 2 != 0) units.push_back(0);
    for (uint16_t u : {static_cast<uint16_t>(style), static_cast<uint16_t>(style >> 16), uint16_t{0}, uint16_t{0},
                       static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(cx),
                       static_cast<uint16_t>(cy), id, uint16_t{0xFFFF}, atom}) {
      units.push_back(u);
    }
    text(s);
    units.push_back(0);
  }

 private:
  void text(const std::u16string& s) {
    for (char16_t c : s) units.push_back(c);
    units.push_back(0);
  }
};
