// The About box's template and licence text.
#include "host/host_about.h"

#include "host/host_exit.h"

namespace {
// Our own licence, the note on the game, and the notice of what the program contains. CR LF
// line ends: the licence box is a multi-line edit control.
constexpr char16_t kOwnTexts[] =
    u"qor64\r\n"
    u"Copyright (c) 2026 the qor64 authors\r\n"
    u"\r\n"
    u"Permission is hereby granted, free of charge, to any person obtaining a copy of this software and "
    u"associated documentation files (the \"Software\"), to deal in the Software without restriction, including "
    u"without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell "
    u"copies of the Software, and to permit persons to whom the Software is furnished to do so, subject to the "
    u"following conditions:\r\n"
    u"\r\n"
    u"The above copyright notice and this permission notice shall be included in all copies or substantial "
    u"portions of the Software.\r\n"
    u"\r\n"
    u"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
    u"LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO "
    u"EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN "
    u"AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE "
    u"OR OTHER DEALINGS IN THE SOFTWARE.\r\n"
    u"\r\n"
    u"The game \"Tam Orrin's Qorvania\" and its data files belong to their owners. They are not part of this "
    u"program and are not distributed with it: qor64 plays from the player's own copy.\r\n"
    u"\r\n"
    u"----------------------------------------------------------------\r\n"
    u"Contained software\r\n"
    u"\r\n"
    u"The MT-32 emulation library\r\n"
    u"Copyright (C) its authors.\r\n"
    u"The library is free software; you can redistribute it and/or modify it under the terms of the GNU Lesser "
    u"General Public License as published by the Free Software Foundation, version 2.1. It is distributed in the "
    u"hope that it will be useful, but WITHOUT ANY WARRANTY; without even the implied warranty of MERCHANTABILITY "
    u"or FITNESS FOR A PARTICULAR PURPOSE. The full text of the licence follows at the end.\r\n"
    u"\r\n"
    u"The built-in bitmap font\r\n"
    u"The glyph shapes of the built-in font are taken from the \"misc-fixed\" 9x15 bold bitmap font of the X "
    u"Window System (font-misc-misc). Its licence, as stated in the collection's COPYING file:\r\n"
    u"    Public domain font.  Share and enjoy.\r\n"
    u"\r\n"
    u"----------------------------------------------------------------\r\n"
    u"GNU Lesser General Public License, version 2.1\r\n"
    u"\r\n";

constexpr char16_t kMissing[] =
    u"The text of the GNU Lesser General Public License version 2.1 is missing from this program's resources.";

constexpr int32_t kStop = kHostLicenceUnits - 2;
}  // namespace

void host_about_template(DialogTemplate* t) {
  constexpr uint16_t kNoId = 0xFFFF;
  constexpr uint32_t kStaticNotify = 0x00000100;
  constexpr uint32_t kEditBox = 0x00A00804;  // border, vertical scroll bar, read-only, multi-line
  dialog_template_begin(t, kHostDialogStyle, 0, 0, 260, 196, u"About Tam Orrin's Qorvania 64bit v1.3",
                        kHostDialogPoints, kHostDialogFace);
  dialog_template_add_control(t, kHostChildVisible | kHostStaticIcon, 10, 10, 21, 20, kHostAboutIconId,
                              kDialogClassStatic, nullptr);
  dialog_template_add_control(t, kHostChildVisible, 42, 10, 208, 9, kNoId, kDialogClassStatic,
                              u"qor64 \u2014 Tam Orrin's Qorvania as a native 64-bit program");
  dialog_template_add_control(t, kHostChildVisible, 42, 21, 208, 9, kNoId, kDialogClassStatic,
                              u"Written by the qor64 authors; it plays from your own copy of the game.");
  dialog_template_add_control(t, kHostChildVisible | kStaticNotify | kHostTabStop, 42, 32, 208, 9, kHostAboutLinkId,
                              kDialogClassStatic, kHostAboutLink);
  dialog_template_add_control(t, kHostChildVisible, 10, 48, 240, 9, kNoId, kDialogClassStatic, u"Licenses:");
  dialog_template_add_control(t, kHostChildVisible | kEditBox, 10, 59, 240, 108, kHostAboutLicenceId,
                              kDialogClassEdit, nullptr);
  dialog_template_add_control(t, kHostChildVisible | kHostTabStop | kHostButtonOwnerDraw, 200, 174, 50, 15,
                              kHostAboutOkId, kDialogClassButton, u"OK");
}

int32_t host_about_assemble(const uint8_t* resource, uint32_t size, char16_t* out) {
  int32_t n = 0;
  for (const char16_t* p = kOwnTexts; *p != 0 && n < kStop; ++p) out[n++] = *p;
  if (resource == nullptr || size == 0) {
    for (const char16_t* p = kMissing; *p != 0 && n < kStop; ++p) out[n++] = *p;
  } else {
    for (uint32_t i = 0; i < size && n < kStop; ++i) {
      const uint8_t byte = resource[i];
      if (byte == 12) continue;
      if (byte == '\n' && (n == 0 || out[n - 1] != u'\r')) {
        out[n++] = u'\r';
        if (n >= kStop) break;
      }
      out[n++] = byte;
    }
  }
  out[n] = 0;
  return n;
}
