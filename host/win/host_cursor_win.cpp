// The system cursors of the host cursors on Win32: a cursor from a 32-bit picture with its AND
// mask, from cursor-resource bytes at a size, the system's own cursors, and where the pointer is.
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "host/host_cursor.h"
#include "host/host_ring.h"
#include "host/win/host_dib_win.h"

namespace {

HWND host_hwnd() { return static_cast<HWND>(host_input_window()); }

void* from_picture(const HostCursorPicture& p) {
  if (p.width < 1 || p.height < 1 || p.pixels.size() != static_cast<size_t>(p.width) * p.height) return nullptr;
  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HBITMAP colour = host_top_down_dib(screen, p.width, p.height, &bits);
  ReleaseDC(nullptr, screen);
  if (colour == nullptr) return nullptr;
  std::memcpy(bits, p.pixels.data(), p.pixels.size() * 4);
  // A monochrome bitmap's rows are whole 16-bit words.
  const size_t stride = (static_cast<size_t>(p.width) + 15) / 16 * 2;
  std::vector<uint8_t> and_bits(stride * p.height, 0);
  if (!p.mask.empty()) {
    for (int32_t y = 0; y < p.height; ++y) {
      for (int32_t x = 0; x < p.width; ++x) {
        if (p.mask[static_cast<size_t>(y) * p.width + x] != 0) {
          and_bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
      }
    }
  }
  const HBITMAP mask = CreateBitmap(p.width, p.height, 1, 1, and_bits.data());
  HCURSOR cursor = nullptr;
  if (mask != nullptr) {
    ICONINFO info{};
    info.fIcon = FALSE;
    info.xHotspot = static_cast<DWORD>(p.hot_x);
    info.yHotspot = static_cast<DWORD>(p.hot_y);
    info.hbmMask = mask;
    info.hbmColor = colour;
    cursor = reinterpret_cast<HCURSOR>(CreateIconIndirect(&info));
    DeleteObject(mask);
  }
  DeleteObject(colour);
  return cursor;
}

void* from_resource(const uint8_t* resource, uint32_t size, int32_t width, int32_t height) {
  if (resource == nullptr || size == 0) return nullptr;
  return CreateIconFromResourceEx(const_cast<PBYTE>(resource), size, FALSE, 0x00030000, width, height,
                                  LR_DEFAULTCOLOR);
}

void* system_cursor(uint16_t id) { return LoadCursorW(nullptr, MAKEINTRESOURCEW(id)); }

void destroy(void* cursor) { DestroyCursor(static_cast<HCURSOR>(cursor)); }

void show(void* cursor) { SetCursor(static_cast<HCURSOR>(cursor)); }

bool mirrored_window(HWND window) {
  wchar_t name[32] = {};
  return window != nullptr && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() &&
         GetClassNameW(window, name, 32) > 0 && std::wcscmp(name, L"Qor64GameWindow") == 0;
}

int32_t pointer_over() {
  const HWND host = host_hwnd();
  if (host == nullptr) return 0;
  POINT at{};
  if (!GetCursorPos(&at)) return 0;
  const HWND under = WindowFromPoint(at);
  if (under == host) {
    POINT client = at;
    RECT r{};
    if (ScreenToClient(host, &client) && GetClientRect(host, &r) && PtInRect(&r, client)) return 1;
  }
  const HWND capture = GetCapture();
  if (mirrored_window(under) || capture == host || mirrored_window(capture)) return 2;
  return 0;
}

int32_t pointer_position(int32_t* x, int32_t* y) {
  const HWND host = host_hwnd();
  POINT at{};
  if (host == nullptr || !GetCursorPos(&at) || !ScreenToClient(host, &at)) return 0;
  *x = at.x;
  *y = at.y;
  return 1;
}

}  // namespace

const HostCursorOps& host_cursor_ops_default() {
  static const HostCursorOps ops{
      .from_picture = from_picture,
      .from_resource = from_resource,
      .system = system_cursor,
      .destroy = destroy,
      .show = show,
      .pointer_over = pointer_over,
      .pointer_position = pointer_position,
  };
  return ops;
}
