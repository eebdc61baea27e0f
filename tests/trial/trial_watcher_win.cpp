// Watches another program's windows the way a player sees them, for the trial runs under Wine: each
// step waits for a top-level window, prints what it shows and answers it. Steps, in order:
//   launch <program> <arguments>  start the program itself (else it watches one started elsewhere)
//   window <class>                wait for a visible window of that class
//   box <caption> <ok|cancel|key> wait for a dialog box with that caption, print its text, press the button
//                                 (key: bring the box to the front and type Enter, as a player would)
//   exit                          wait for the launched program to end, print its exit code
//   file <folder>                 wait for a file to appear in the folder (a frame dump, say)
//   settle <folder> <ms>          wait until no file has been added to the folder for that long (frames are
//                                 dumped only when the screen changes: a still screen waits for input)
//   refresh                       print the display's refresh rate
//   minimise <class>              minimise the visible window of that class as its title bar's button does,
//                                 wait until it is iconic and print so
//   restore <class>               restore it the same way, wait until it is no longer iconic and print so
//   type <class> <key> <ms>       bring the visible window of that class to the front, type the virtual key
//                                 (a decimal code) as a player would, then give the program that long to take it
//   quit <class>                  post WM_QUIT to the thread of the visible window of that class, as the system
//                                 asks a program to end
//   quit-until-gone <class>       the same every two seconds until that window is gone (a program busy with
//                                 a movie takes the request only once it has a window to close)
// Prints one line per step, after a launch led by the milliseconds since it (the start-up benchmark reads
// them); exits 0 when every step was done, 1 when one timed out or the steps are wrong.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr DWORD kStepTimeoutMs = 180000;  // a cold Wine under a loaded machine takes its time
constexpr DWORD kPollMs = 10;  // fine enough for the start-up benchmark's times

HANDLE g_launched = nullptr;
LARGE_INTEGER g_launch_time{};

struct Search {
  const wchar_t* class_name;
  const wchar_t* caption;  // null: any
  HWND found;
};

BOOL CALLBACK match_top(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (!IsWindowVisible(window)) return TRUE;
  wchar_t name[64];
  if (GetClassNameW(window, name, 64) == 0 || std::wcscmp(name, search->class_name) != 0) return TRUE;
  if (search->caption != nullptr) {
    wchar_t caption[256];
    GetWindowTextW(window, caption, 256);
    if (std::wcscmp(caption, search->caption) != 0) return TRUE;
  }
  search->found = window;
  return FALSE;
}

HWND wait_for(const wchar_t* class_name, const wchar_t* caption) {
  const ULONGLONG until = GetTickCount64() + kStepTimeoutMs;
  while (GetTickCount64() < until) {
    Search search{class_name, caption, nullptr};
    EnumWindows(match_top, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    Sleep(kPollMs);
  }
  return nullptr;
}

// The box's text is its static controls' text (the themed box and the system's box both use them);
// line breaks are printed as \n so the line stays one line.
BOOL CALLBACK collect_static(HWND child, LPARAM param) {
  auto* text = reinterpret_cast<std::wstring*>(param);
  wchar_t name[32];
  if (GetClassNameW(child, name, 32) == 0 || _wcsicmp(name, L"Static") != 0) return TRUE;
  const int length = GetWindowTextLengthW(child);
  if (length <= 0) return TRUE;
  std::wstring part(static_cast<size_t>(length) + 1, L'\0');
  part.resize(static_cast<size_t>(GetWindowTextW(child, part.data(), length + 1)));
  if (!text->empty()) text->append(L" | ");
  for (wchar_t c : part) {
    if (c == L'\r') continue;
    if (c == L'\n') text->append(L"\\n");
    else text->push_back(c);
  }
  return TRUE;
}

double ms_since_launch() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - g_launch_time.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The time is taken by the caller when the window was seen, before anything else is done with it.
void print_line(const std::wstring& line, double ms = -1.0) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, out.data(), bytes, nullptr, nullptr);
  if (ms >= 0.0) std::printf("[+%.1f ms] ", ms);
  std::printf("%s\n", out.c_str());
  std::fflush(stdout);
}

double stamp() { return g_launched != nullptr ? ms_since_launch() : -1.0; }

bool step_launch(const wchar_t* program, const wchar_t* arguments) {
  std::wstring line = std::wstring(L"\"") + program + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  QueryPerformanceCounter(&g_launch_time);
  if (!CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    print_line(std::wstring(L"cannot launch ") + program);
    return false;
  }
  CloseHandle(process.hThread);
  g_launched = process.hProcess;
  return true;
}

bool step_exit() {
  if (g_launched == nullptr || WaitForSingleObject(g_launched, kStepTimeoutMs) != WAIT_OBJECT_0) {
    print_line(L"timeout: exit");
    return false;
  }
  const double ms = ms_since_launch();
  DWORD code = 0;
  GetExitCodeProcess(g_launched, &code);
  print_line(L"exit " + std::to_wstring(code), ms);
  return true;
}

// After a step timed out: the boxes that stand in the way, which usually say why.
BOOL CALLBACK print_box(HWND window, LPARAM) {
  wchar_t name[64];
  if (!IsWindowVisible(window) || GetClassNameW(window, name, 64) == 0 || std::wcscmp(name, L"#32770") != 0)
    return TRUE;
  wchar_t caption[256];
  GetWindowTextW(window, caption, 256);
  std::wstring text;
  EnumChildWindows(window, collect_static, reinterpret_cast<LPARAM>(&text));
  print_line(std::wstring(L"instead, box ") + caption + L": " + text);
  return TRUE;
}

bool step_window(const wchar_t* class_name) {
  if (wait_for(class_name, nullptr) == nullptr) {
    print_line(std::wstring(L"timeout: window ") + class_name);
    EnumWindows(print_box, 0);
    return false;
  }
  print_line(std::wstring(L"window ") + class_name, stamp());
  return true;
}

bool step_box(const wchar_t* caption, const wchar_t* button) {
  const int id = std::wcscmp(button, L"cancel") == 0 ? IDCANCEL : IDOK;
  HWND box = wait_for(L"#32770", caption);
  if (box == nullptr) {
    print_line(std::wstring(L"timeout: box ") + caption);
    EnumWindows(print_box, 0);
    return false;
  }
  const double seen_ms = stamp();
  Sleep(300);  // the box is shown before its text is final on a slow start; the text is read after
  std::wstring text;
  EnumChildWindows(box, collect_static, reinterpret_cast<LPARAM>(&text));
  print_line(std::wstring(L"box ") + caption + L": " + text, seen_ms);
  if (std::wcscmp(button, L"key") == 0) {
    // Typed input goes to the foreground window's focus: the box has to be in front first.
    SetForegroundWindow(box);
    INPUT keys[2]{};
    for (INPUT& key : keys) {
      key.type = INPUT_KEYBOARD;
      key.ki.wVk = VK_RETURN;
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
  } else {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
  }
  // The next step may wait for a box of the same caption: this one has to be gone first.
  const ULONGLONG until = GetTickCount64() + kStepTimeoutMs;
  while (IsWindow(box) && GetTickCount64() < until) Sleep(kPollMs);
  if (IsWindow(box)) {
    print_line(std::wstring(L"timeout: box ") + caption + L" stays after " + button);
    return false;
  }
  return true;
}

bool step_file(const wchar_t* folder) {
  const std::wstring pattern = std::wstring(folder) + L"\\*.bmp";
  const ULONGLONG until = GetTickCount64() + kStepTimeoutMs;
  while (GetTickCount64() < until) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      const double ms = stamp();
      FindClose(search);
      print_line(std::wstring(L"file ") + found.cFileName, ms);
      return true;
    }
    Sleep(1);  // a finer poll than the windows': the start-up benchmark reads this stamp
  }
  print_line(std::wstring(L"timeout: file in ") + folder);
  return false;
}

size_t count_files(const wchar_t* folder) {
  const std::wstring pattern = std::wstring(folder) + L"\\*.bmp";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  size_t n = 1;
  while (FindNextFileW(search, &found)) ++n;
  FindClose(search);
  return n;
}

bool step_settle(const wchar_t* folder, const wchar_t* quiet) {
  const ULONGLONG quiet_ms = std::wcstoul(quiet, nullptr, 10);
  const ULONGLONG until = GetTickCount64() + kStepTimeoutMs;
  size_t count = count_files(folder);
  ULONGLONG since = GetTickCount64();
  while (GetTickCount64() < until) {
    Sleep(50);
    const size_t now = count_files(folder);
    if (now != count) {
      count = now;
      since = GetTickCount64();
    } else if (GetTickCount64() - since >= quiet_ms) {
      print_line(L"settled at " + std::to_wstring(count) + L" files");
      return true;
    }
  }
  print_line(std::wstring(L"timeout: settle ") + folder);
  return false;
}

bool step_refresh() {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return false;
  print_line(L"refresh " + std::to_wstring(mode.dmDisplayFrequency) + L" Hz");
  return true;
}

// The title bar's buttons send the window these commands; a server without a window manager has no
// title bar to click.
bool step_show(const wchar_t* class_name, WPARAM command) {
  const bool minimise = command == SC_MINIMIZE;
  const std::wstring what = std::wstring(minimise ? L"minimise " : L"restore ") + class_name;
  HWND window = wait_for(class_name, nullptr);
  if (window == nullptr) {
    print_line(L"timeout: " + what);
    return false;
  }
  PostMessageW(window, WM_SYSCOMMAND, command, 0);
  const ULONGLONG until = GetTickCount64() + kStepTimeoutMs;
  while ((IsIconic(window) != FALSE) != minimise && GetTickCount64() < until) Sleep(kPollMs);
  if ((IsIconic(window) != FALSE) != minimise) {
    print_line(L"timeout: " + what);
    return false;
  }
  print_line(std::wstring(minimise ? L"minimised " : L"restored ") + class_name + L", iconic " +
             std::to_wstring(IsIconic(window) != FALSE ? 1 : 0));
  return true;
}

bool step_type(const wchar_t* class_name, const wchar_t* key, const wchar_t* pause) {
  HWND window = wait_for(class_name, nullptr);
  if (window == nullptr) {
    print_line(std::wstring(L"timeout: type ") + class_name);
    return false;
  }
  SetForegroundWindow(window);
  INPUT keys[2]{};
  for (INPUT& k : keys) {
    k.type = INPUT_KEYBOARD;
    k.ki.wVk = static_cast<WORD>(std::wcstoul(key, nullptr, 10));
  }
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
  print_line(std::wstring(L"typed ") + key + L" to " + class_name);
  Sleep(static_cast<DWORD>(std::wcstoul(pause, nullptr, 10)));
  return true;
}

bool step_quit(const wchar_t* class_name) {
  HWND window = wait_for(class_name, nullptr);
  if (window == nullptr || !PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 0, 0)) {
    print_line(std::wstring(L"timeout: quit ") + class_name);
    return false;
  }
  print_line(std::wstring(L"quit ") + class_name);
  return true;
}

bool step_quit_until_gone(const wchar_t* class_name) {
  HWND window = wait_for(class_name, nullptr);
  const ULONGLONG until = GetTickCount64() + kStepTimeoutMs;
  int asked = 0;
  while (window != nullptr && IsWindow(window) && GetTickCount64() < until) {
    if (PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 0, 0)) ++asked;
    for (int i = 0; i < 200 && IsWindow(window); ++i) Sleep(kPollMs);
  }
  if (window == nullptr || IsWindow(window)) {
    print_line(std::wstring(L"timeout: quit-until-gone ") + class_name);
    return false;
  }
  print_line(std::wstring(L"quit ") + class_name + L" (asked " + std::to_wstring(asked) + L" times)");
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc;) {
    if (std::wcscmp(argv[i], L"launch") == 0 && i + 2 < argc) {
      if (!step_launch(argv[i + 1], argv[i + 2])) return 1;
      i += 3;
    } else if (std::wcscmp(argv[i], L"exit") == 0) {
      if (!step_exit()) return 1;
      i += 1;
    } else if (std::wcscmp(argv[i], L"file") == 0 && i + 1 < argc) {
      if (!step_file(argv[i + 1])) return 1;
      i += 2;
    } else if (std::wcscmp(argv[i], L"settle") == 0 && i + 2 < argc) {
      if (!step_settle(argv[i + 1], argv[i + 2])) return 1;
      i += 3;
    } else if (std::wcscmp(argv[i], L"refresh") == 0) {
      if (!step_refresh()) return 1;
      i += 1;
    } else if ((std::wcscmp(argv[i], L"minimise") == 0 || std::wcscmp(argv[i], L"restore") == 0) && i + 1 < argc) {
      if (!step_show(argv[i + 1], std::wcscmp(argv[i], L"minimise") == 0 ? SC_MINIMIZE : SC_RESTORE)) return 1;
      i += 2;
    } else if (std::wcscmp(argv[i], L"type") == 0 && i + 3 < argc) {
      if (!step_type(argv[i + 1], argv[i + 2], argv[i + 3])) return 1;
      i += 4;
    } else if (std::wcscmp(argv[i], L"quit-until-gone") == 0 && i + 1 < argc) {
      if (!step_quit_until_gone(argv[i + 1])) return 1;
      i += 2;
    } else if (std::wcscmp(argv[i], L"quit") == 0 && i + 1 < argc) {
      if (!step_quit(argv[i + 1])) return 1;
      i += 2;
    } else if (std::wcscmp(argv[i], L"window") == 0 && i + 1 < argc) {
      if (!step_window(argv[i + 1])) return 1;
      i += 2;
    } else if (std::wcscmp(argv[i], L"box") == 0 && i + 2 < argc) {
      if (!step_box(argv[i + 1], argv[i + 2])) return 1;
      i += 3;
    } else {
      print_line(std::wstring(L"unknown step: ") + argv[i]);
      return 1;
    }
  }
  return 0;
}
