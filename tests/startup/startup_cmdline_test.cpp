// The command line: every option and value, the refusal sentences and the usage text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "startup/startup_cmdline.h"
#include "support/command_output.h"

namespace {

const std::string kUsage =
    "Usage: qor64 [--data <dir|zip>] [--dos-data <dir|zip|none>] [--amiga-data <dir|zip|none>] "
    "[--atari-data <dir|zip|none>] [--music-sfx <dir|zip|none>] [--graphics-mod <dir|zip>] "
    "[--modern-pack <dir|zip>] [--mod-kit <dir>] [--fullscreen] [--window <W>x<H>] [--scale auto|1..8] "
    "[--scale-mode integer|fit] [--filter nearest|sharp] [--aspect square|4:3|gameplay|both] "
    "[--timing classic|host] [--dump-frames <dir>] [--dump-presented <dir>] "
    "[--graphics windows|dos|dos-ega|dos-pc98|amiga|atarist|snes|modern|custom] "
    "[--zoom default|-2|-1|0|+1|+2] [--windowless 0|1] [--crt 0|1] [--multi-instance]";
const std::string kWindow = "--window takes the client size WxH, at least 640x480 (for example 1920x1080).";

struct Parsed {
  int32_t result;
  std::string message;
  CommandLineOptions options;
};

Parsed parse(std::vector<std::u16string> args, uint32_t message_size = 1024) {
  args.insert(args.begin(), u"qor64.exe");
  std::vector<const char16_t*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  Parsed p{};
  std::vector<char> message(message_size + 1, '\x7f');
  p.result = parse_command_line(static_cast<int32_t>(argv.size()), argv.data(), &p.options, message.data(),
                                message_size);
  if (p.result != 0) p.message = message.data();
  return p;
}

}  // namespace

TEST(StartupCommandLine, NoArgumentsGiveTheDefaults) {
  Parsed p = parse({});
  ASSERT_EQ(p.result, 0);
  const CommandLineOptions& o = p.options;
  EXPECT_EQ(o.data[0], 0);
  EXPECT_EQ(o.dump_presented[0], 0);
  EXPECT_EQ(o.scale, 0);
  EXPECT_EQ(o.timing, 2);
  EXPECT_EQ(o.scale_mode, -1);
  EXPECT_EQ(o.filter, -1);
  EXPECT_EQ(o.aspect, -1);
  EXPECT_EQ(o.fullscreen, 0);
  EXPECT_EQ(o.graphics, -1);
  EXPECT_EQ(o.dos_style, -1);
  EXPECT_EQ(o.zoom, 0);
  EXPECT_EQ(o.zoom_given, 0);
  EXPECT_EQ(o.windowless, -1);
  EXPECT_EQ(o.crt, -1);
  EXPECT_EQ(o.window_width, 0);
  EXPECT_EQ(o.window_height, 0);
  EXPECT_EQ(o.multi_instance, 0);
}

TEST(StartupCommandLine, FlagsTakeOneArgumentAndValuesTakeAnyNextArgument) {
  Parsed p = parse({u"--multi-instance", u"--fullscreen"});
  ASSERT_EQ(p.result, 0);
  EXPECT_EQ(p.options.fullscreen, 1);
  EXPECT_EQ(p.options.multi_instance, 1);

  // The value of --data is the next argument whatever it looks like.
  p = parse({u"--data", u"--fullscreen"});
  ASSERT_EQ(p.result, 0);
  EXPECT_EQ(std::u16string(p.options.data), u"--fullscreen");
  EXPECT_EQ(p.options.fullscreen, 0);

  // An option without its value, an unknown word and an unknown option with a value.
  for (auto args : std::vector<std::vector<std::u16string>>{
           {u"--scale"}, {u"--fullscreen", u"--data"}, {u"play"}, {u"--speed", u"2"}, {u"--FULLSCREEN"}}) {
    p = parse(args);
    EXPECT_EQ(p.result, -1);
    EXPECT_EQ(p.message, kUsage);
  }
}

TEST(StartupCommandLine, PathOptionsTakeOneTo259Units) {
  struct Case {
    std::u16string option;
    size_t field;
    std::string refusal;
  };
  const Case cases[] = {
      {u"--data", offsetof(CommandLineOptions, data), "The --data directory name is empty or too long."},
      {u"--dos-data", offsetof(CommandLineOptions, dos_data), "The --dos-data name is empty or too long."},
      {u"--amiga-data", offsetof(CommandLineOptions, amiga_data),
       "The --amiga-data directory name is empty or too long."},
      {u"--atari-data", offsetof(CommandLineOptions, atari_data),
       "The --atari-data directory name is empty or too long."},
      {u"--music-sfx", offsetof(CommandLineOptions, music_sfx), "The --music-sfx name is empty or too long."},
      {u"--graphics-mod", offsetof(CommandLineOptions, graphics_mod),
       "The --graphics-mod name is empty or too long."},
      {u"--modern-pack", offsetof(CommandLineOptions, modern_pack), "The --modern-pack name is empty or too long."},
      {u"--mod-kit", offsetof(CommandLineOptions, mod_kit), "The --mod-kit folder name is empty or too long."},
      {u"--dump-frames", offsetof(CommandLineOptions, dump_frames),
       "The --dump-frames directory name is empty or too long."},
      {u"--dump-presented", offsetof(CommandLineOptions, dump_presented),
       "The --dump-presented directory name is empty or too long."},
  };
  const std::u16string longest(259, u'\u00e9');
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option.begin(), c.option.end()));
    Parsed p = parse({c.option, longest});
    ASSERT_EQ(p.result, 0);
    auto* field = reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(&p.options) + c.field);
    EXPECT_EQ(std::u16string(field), longest);
    for (const std::u16string& bad : {std::u16string(260, u'a'), std::u16string()}) {
      p = parse({c.option, bad});
      EXPECT_EQ(p.result, -1);
      EXPECT_EQ(p.message, c.refusal);
    }
  }
}

TEST(StartupCommandLine, KeywordValuesAreExact) {
  struct Case {
    std::u16string option, value;
    int32_t CommandLineOptions::*field;
    int32_t stored;  // -99: refused with the sentence
    std::string refusal;
  };
  const std::string scale = "--scale takes auto or a whole number from 1 to 8.";
  const std::string graphics =
      "--graphics takes windows, dos, dos-ega, dos-pc98, amiga, atarist, snes, modern or custom.";
  const std::string zoom = "--zoom takes default, -2, -1, 0, +1 or +2.";
  const std::string aspect = "--aspect takes square, 4:3, gameplay or both.";
  const Case cases[] = {
      {u"--scale", u"auto", &CommandLineOptions::scale, 0, ""},
      {u"--scale", u"1", &CommandLineOptions::scale, 1, ""},
      {u"--scale", u"8", &CommandLineOptions::scale, 8, ""},
      {u"--scale", u"9", &CommandLineOptions::scale, -99, scale},
      {u"--scale", u"0", &CommandLineOptions::scale, -99, scale},
      {u"--scale", u"10", &CommandLineOptions::scale, -99, scale},
      {u"--scale", u"Auto", &CommandLineOptions::scale, -99, scale},
      {u"--scale-mode", u"integer", &CommandLineOptions::scale_mode, 0, ""},
      {u"--scale-mode", u"fit", &CommandLineOptions::scale_mode, 1, ""},
      {u"--scale-mode", u"Fit", &CommandLineOptions::scale_mode, -99, "--scale-mode takes integer or fit."},
      {u"--filter", u"nearest", &CommandLineOptions::filter, 0, ""},
      {u"--filter", u"sharp", &CommandLineOptions::filter, 1, ""},
      {u"--filter", u"bilinear", &CommandLineOptions::filter, -99, "--filter takes nearest or sharp."},
      {u"--aspect", u"square", &CommandLineOptions::aspect, 0, ""},
      {u"--aspect", u"4:3", &CommandLineOptions::aspect, 1, ""},
      {u"--aspect", u"gameplay", &CommandLineOptions::aspect, 2, ""},
      {u"--aspect", u"both", &CommandLineOptions::aspect, 3, ""},
      {u"--aspect", u"4x3", &CommandLineOptions::aspect, -99, aspect},
      {u"--graphics", u"windows", &CommandLineOptions::graphics, 0, ""},
      {u"--graphics", u"custom", &CommandLineOptions::graphics, 6, ""},
      {u"--graphics", u"DOS", &CommandLineOptions::graphics, -99, graphics},
      {u"--zoom", u"default", &CommandLineOptions::zoom, 0, ""},
      {u"--zoom", u"-2", &CommandLineOptions::zoom, -2, ""},
      {u"--zoom", u"+2", &CommandLineOptions::zoom, 2, ""},
      {u"--zoom", u"1", &CommandLineOptions::zoom, -99, zoom},
      {u"--zoom", u"+0", &CommandLineOptions::zoom, -99, zoom},
      {u"--zoom", u"0.5", &CommandLineOptions::zoom, -99, zoom},
      {u"--crt", u"1", &CommandLineOptions::crt, 1, ""},
      {u"--crt", u"yes", &CommandLineOptions::crt, -99, "--crt takes 0 or 1."},
      {u"--windowless", u"0", &CommandLineOptions::windowless, 0, ""},
      {u"--windowless", u"2", &CommandLineOptions::windowless, -99, "--windowless takes 0 or 1."},
      {u"--timing", u"host", &CommandLineOptions::timing, 1, ""},
      {u"--timing", u"classic", &CommandLineOptions::timing, 2, ""},
      {u"--timing", u"fast", &CommandLineOptions::timing, -99, "--timing takes classic or host."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option.begin(), c.option.end()) + " " + std::string(c.value.begin(), c.value.end()));
    Parsed p = parse({c.option, c.value});
    if (c.stored == -99) {
      EXPECT_EQ(p.result, -1);
      EXPECT_EQ(p.message, c.refusal);
    } else {
      ASSERT_EQ(p.result, 0);
      EXPECT_EQ(p.options.*c.field, c.stored);
    }
  }
}

TEST(StartupCommandLine, GraphicsStoresStyleAndDosSubStyleAndZoomIsMarkedGiven) {
  const std::pair<std::u16string, std::pair<int32_t, int32_t>> table[] = {
      {u"windows", {0, -1}}, {u"dos", {1, 0}},     {u"dos-ega", {1, 1}},  {u"dos-pc98", {1, 2}}, {u"amiga", {2, -1}},
      {u"atarist", {3, -1}}, {u"snes", {4, -1}},   {u"modern", {5, -1}},  {u"custom", {6, -1}}};
  for (const auto& [value, expected] : table) {
    Parsed p = parse({u"--graphics", value});
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(p.options.graphics, expected.first);
    EXPECT_EQ(p.options.dos_style, expected.second);
  }
  Parsed p = parse({u"--zoom", u"0"});
  EXPECT_EQ(p.options.zoom_given, 1);
  // An option given twice keeps its last value.
  p = parse({u"--graphics", u"dos-ega", u"--graphics", u"amiga"});
  EXPECT_EQ(p.options.graphics, 2);
  EXPECT_EQ(p.options.dos_style, -1);
}

TEST(StartupCommandLine, WindowSizeIsCheckedWithoutOverflow) {
  struct Case {
    std::u16string value;
    int32_t width, height;  // 0: refused
  };
  const Case cases[] = {
      {u"640x480", 640, 480},       {u"16384x16384", 16384, 16384}, {u"1920x1080", 1920, 1080},
      {u"639x480", 0, 0},           {u"640x479", 0, 0},              {u"16385x480", 0, 0},
      {u"640x480p", 0, 0},          {u"640x480 ", 0, 0},             {u"99999999999x480", 0, 0},
      {u"640x99999999999", 0, 0},   {u"4294967936x480", 0, 0},       {u"640X480", 0, 0},
      {u"640", 0, 0},               {u"x480", 0, 0},                 {u"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value.begin(), c.value.end()));
    Parsed p = parse({u"--window", c.value});
    if (c.width == 0) {
      EXPECT_EQ(p.result, -1);
      EXPECT_EQ(p.message, kWindow);
    } else {
      ASSERT_EQ(p.result, 0);
      EXPECT_EQ(p.options.window_width, c.width);
      EXPECT_EQ(p.options.window_height, c.height);
    }
  }
}

TEST(StartupCommandLine, FixedScaleWithWindowIsRefusedAfterTheWholeLine) {
  const std::string both = "--window and --scale cannot be combined: both set the first size.";
  Parsed p = parse({u"--scale", u"auto", u"--window", u"800x600"});
  EXPECT_EQ(p.result, 0);
  for (auto args : std::vector<std::vector<std::u16string>>{{u"--scale", u"2", u"--window", u"800x600"},
                                                              {u"--window", u"800x600", u"--scale", u"2"}}) {
    p = parse(args);
    EXPECT_EQ(p.result, -1);
    EXPECT_EQ(p.message, both);
  }
  // A later refusal wins over the combination, which is judged only at the end.
  p = parse({u"--scale", u"2", u"--window", u"800x600", u"--crt", u"on"});
  EXPECT_EQ(p.message, "--crt takes 0 or 1.");
}

TEST(StartupCommandLine, SentenceIsCutToTheBuffer) {
  Parsed p = parse({u"--crt", u"x"}, 8);
  EXPECT_EQ(p.result, -1);
  EXPECT_EQ(p.message, "--crt t");
}

#ifndef _WIN32
namespace {
std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The values a help line lists: "a|b|c" word by word, "1..8" as its digits; empty for a placeholder "<...>".
std::vector<std::string> listed_values(const std::string& values) {
  std::vector<std::string> out;
  if (values.empty() || values.find('<') != std::string::npos) return out;
  size_t at = 0;
  for (;;) {
    const size_t bar = values.find('|', at);
    const std::string word = values.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    if (word.size() == 4 && word.substr(1, 2) == "..") {
      for (char c = word[0]; c <= word[3]; ++c) out.push_back(std::string(1, c));
    } else {
      out.push_back(word);
    }
    if (bar == std::string::npos) return out;
    at = bar + 1;
  }
}
}  // namespace

// scripts/run --help answers at once, without a build or Wine (no run folder is made), with one line for each
// option of the parser's table and nothing else; every value a line lists is taken, a placeholder takes a path.
TEST(StartupCommandLine, TheRunScriptsHelpListsTheParsersOptions) {
  const std::string run_dir = ::testing::TempDir() + "qor_help_run_folder";
  const std::string command =
      "QOR_RUN_DIR='" + run_dir + "' bash '" + std::string(QOR_SOURCE_DIR) + "/scripts/run' --help 2>&1; echo \"status $?\"";
  const std::string output = command_output(command);
  ASSERT_NE(output.find("status 0\n"), std::string::npos) << output;
  EXPECT_EQ(output.rfind("Usage: scripts/run [options]\n", 0), 0u) << output;
  EXPECT_NE(output.find("Exit codes:"), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(run_dir));

  std::vector<std::string> named;
  size_t at = 0;
  for (size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = output.substr(at, end - at);
    if (line.rfind("  --", 0) != 0) continue;
    const size_t space = line.find(' ', 2);
    const std::string name = line.substr(2, space == std::string::npos ? std::string::npos : space - 2);
    const std::string values = space == std::string::npos ? "" : line.substr(space + 1);
    named.push_back(name);
    if (values.empty()) {
      EXPECT_EQ(parse({wide(name)}).result, 0) << line;
    } else if (values == "<W>x<H>") {
      EXPECT_EQ(parse({wide(name), u"640x480"}).result, 0) << line;
    } else if (values.find('<') != std::string::npos) {
      EXPECT_EQ(parse({wide(name), u"folder"}).result, 0) << line;
    } else {
      for (const std::string& v : listed_values(values)) EXPECT_EQ(parse({wide(name), wide(v)}).result, 0) << line;
      // A value the line does not list is refused with the option's own sentence, not the usage text.
      const Parsed refused = parse({wide(name), u"unlisted"});
      EXPECT_EQ(refused.result, -1) << line;
      EXPECT_NE(refused.message, kUsage) << line;
    }
  }
  std::vector<std::string> table;
  for (int32_t i = 0; command_line_option_name(i) != nullptr; ++i) table.push_back(command_line_option_name(i));
  EXPECT_EQ(command_line_option_name(-1), nullptr);
  std::sort(named.begin(), named.end());
  std::sort(table.begin(), table.end());
  EXPECT_EQ(named, table);
  EXPECT_EQ(table.size(), 22u);
}
#endif
