// Finds the first frame a run of qor64.exe dumped (--dump-frames) after frame <after> that equals a
// golden picture, and prints "frame N"; exit status 0 when there is one. The golden's pure magenta
// pixels match any colour: they cover what the world the run made shows (the map, the names drawn),
// which the intro's timing changes. With "write" and no golden yet, the last frame dumped becomes the
// golden (a developer looks at it, and paints over what the world decides, before checking it in);
// "write-cycled" paints the frame's pixels of the sea's colours (the eight that the game's entries 64 to 71
// turn through, wherever the screen shows them) magenta as it writes, for a screen that stops the cycle at
// whatever step it finds it. With --presented it reads the presented pictures (--dump-presented, the
// same numbers) instead of the game's frames; with --ticks the pictures a presentation of its own presented
// (the "tick" dumps of --dump-presented, counted apart: a DOS screen replica's pages). With --from N the
// frames after <after> up to N, which an earlier look at the same golden compared already, are not read again:
// a run's waits look many times while its frames come, and each look would read them all.
// With --serve it answers looks one after another, each a line on its input with the arguments above apart by
// tabs, each answer ended by a line "end <status>": a session's many looks then start one Wine process, not one
// each (a start costs about a tenth of a processor second, a look at a few new frames far less).
//   whole_shell_frames [--presented | --ticks] [--from N] <dump folder> <golden png> <after> [write | write-cycled]
//   whole_shell_frames --serve
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "whole/whole_dumps.h"

namespace {

constexpr uint32_t kAnyColour = 0xFF00FF;
// The synthetic edition's sea, turned on the map's timer: the game's palette entries 64 to 71, which its
// realised palette puts at 74 to 81 of the screen, after the ten static colours at the bottom.
constexpr uint8_t kFirstCycled = 74, kLastCycled = 81;

bool matches(const DumpedFrame& f, const DumpedFrame& golden) {
  if (f.width != golden.width || f.height != golden.height || f.pixels.size() != golden.pixels.size()) return false;
  for (size_t i = 0; i < f.pixels.size(); ++i)
    if (golden.pixels[i] != kAnyColour && golden.pixels[i] != f.pixels[i]) return false;
  return true;
}

int look(int argc, wchar_t** argv) {
  const bool presented = argc > 1 && std::wcscmp(argv[1], L"--presented") == 0;
  const bool ticks = argc > 1 && std::wcscmp(argv[1], L"--ticks") == 0;
  if (presented || ticks) {
    --argc;
    ++argv;
  }
  unsigned long from = 0;
  const bool from_given = argc > 2 && std::wcscmp(argv[1], L"--from") == 0;
  if (from_given) {
    from = std::wcstoul(argv[2], nullptr, 10);
    argc -= 2;
    argv += 2;
  }
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr,
                 "usage: whole_shell_frames [--presented | --ticks] [--from N] <dump folder> <golden png> <after> "
                 "[write | write-cycled]\n");
    return 1;
  }
  const std::filesystem::path folder(argv[1]), golden_path(argv[2]);
  const unsigned long after = std::wcstoul(argv[3], nullptr, 10);
  // The last frame already compared; writing a golden takes the last frame dumped, so it reads them all.
  const unsigned long start = argc == 5 ? after : std::max(after, from);
  const bool write = argc == 5;
  const bool cycled_left_out = write && std::wcscmp(argv[4], L"write-cycled") == 0;
  DumpedFrame golden;
  const bool have_golden = read_golden_png(golden_path, &golden);
  if (!have_golden && !write) {
    std::printf("the golden cannot be read\n");
    return 1;
  }
  DumpedFrame last;
  unsigned long last_number = 0;
  for (unsigned long n = start + 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, presented ? "presented-%05lu.bmp" : ticks ? "tick-%05lu.bmp" : "frame-%05lu.bmp", n);
    DumpedFrame f;
    if (!read_dumped_bmp(folder / name, &f)) break;
    if (have_golden && matches(f, golden)) {
      std::printf("frame %lu\n", n);
      const auto left_out = std::count(golden.pixels.begin(), golden.pixels.end(), kAnyColour);
      std::printf("left out %.2f %%\n", 100.0 * static_cast<double>(left_out) / static_cast<double>(golden.pixels.size()));
      return 0;
    }
    last = std::move(f);
    last_number = n;
  }
  if (cycled_left_out) {
    const uint32_t* first = &last.palette[kFirstCycled];
    const uint32_t* end = &last.palette[kLastCycled] + 1;
    for (uint32_t& p : last.pixels)
      if (std::find(first, end, p) != end) p = kAnyColour;
  }
  if (!have_golden && last_number != 0 && write_golden_png(golden_path, last)) {
    std::printf("frame %lu\nwritten from frame %lu\n", last_number, last_number);
    return 0;
  }
  std::printf("no frame after %lu equals it (the last: %lu)\n", after,
              last_number != 0 || !from_given ? last_number : start);
  return 1;
}

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

int serve() {
  std::string line;
  for (int c; (c = std::getchar()) != EOF;) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::wstring> words{L"whole_shell_frames"};
    for (size_t at = 0;;) {
      const size_t tab = line.find('\t', at);
      words.push_back(wide(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at)));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    std::vector<wchar_t*> args;
    for (std::wstring& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    const int status = look(static_cast<int>(words.size()), args.data());
    std::printf("end %d\n", status);
    std::fflush(stdout);
    std::fflush(stderr);
    line.clear();
  }
  return 0;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"--serve") == 0) return serve();
  return look(argc, argv);
}
