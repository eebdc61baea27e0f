// Builds Win16 dialog templates (RT_DIALOG resource bytes) for tests: the header with its menu,
// class and caption fields, the DS_SETFONT point size and face, and items named by a class byte
// or a class name, with ordinal or string texts and creation data. Tests damage a template by
// editing the returned bytes or by promising more items than it holds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/ne_writer.h"

// A text field: a NUL-terminated string, or 0xFF and a 16-bit ordinal.
struct DialogText {
  std::string text;
  int32_t ordinal = -1;  // 0..0xFFFF: written as an ordinal

  static DialogText of(const std::string& s) { return DialogText{s, -1}; }
  static DialogText ord(uint16_t n) { return DialogText{{}, n}; }
};

struct DialogItem {
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint16_t id = 0;
  uint32_t style = 0;
  uint8_t class_byte = 0;  // 0x80 BUTTON .. 0x85 COMBOBOX; 0: class_name is written
  std::string class_name;
  DialogText text;
  std::vector<uint8_t> data;  // creation data, its count byte in front
};

struct Win16DialogTemplate {
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  DialogText menu;
  DialogText class_name;
  DialogText caption;
  uint16_t points = 0;  // with DS_SETFONT (0x40) in style
  DialogText face;
  std::vector<DialogItem> items;
  int32_t item_count = -1;  // the count byte; -1: the number of items

  std::vector<uint8_t> bytes() const;
};

// The template as the writer's RT_DIALOG (type 5) resource of that name.
void add_dialog(NeWriter& writer, const NeWriterId& name, const Win16DialogTemplate& tpl);
