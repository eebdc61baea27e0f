// The fixture of the Birth replica, surface and driver tests: the window manager's w16 with the
// synthetic edition's resource files as the data folder (the Birth store open on them), the rule
// set's Birth script in the machine (tests/support/birth_machine.h), its movie window (a popup of
// 512 x 320 at (64, 40)) on a screen of colour 3, and the system font when fonts-wine is installed
// (the stock system font either way).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/host_files.h"
#include "present/birth/bs_replica.h"
#include "present/birth/bs_store.h"
#include "support/birth_machine.h"
#include "support/golden_png.h"
#include "support/rsc_writer.h"
#include "support/test_files.h"
#include "w16/user/w16_user_fixture.h"
#include "w16/w16_drawing_fixture.h"

class BsBirthTest : public W16UserTest {
 protected:
  static constexpr int32_t kWindowX = 64, kWindowY = 40;
  using Entry = GameRules::MovieEntry;

  void SetUp() override {
    W16UserTest::SetUp();
    saved_files_ = host_file_routines;
    host_file_routines.vgasys_font = host_files_unset_vgasys_font;
    restart_w16_fonts();
    root_ = std::filesystem::temp_directory_path() / ("qor-bsr-" + test_run_tag());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    const std::vector<std::vector<uint8_t>> files = rsc_edition_files();
    for (uint32_t n = 0; n < files.size(); ++n) {
      std::ofstream out(root_ / ("qordata" + std::to_string(n) + ".rsc"), std::ios::binary);
      out.write(reinterpret_cast<const char*>(files[n].data()), static_cast<std::streamsize>(files[n].size()));
    }
    ASSERT_EQ(host_set_data_folder(root_.u16string().c_str()), 0);
    ASSERT_EQ(bs_assets_open(), 0) << bs_assets_message();
    system_font_ = use_wine_system_font();
    font_ = GetStockObject(kW16SystemFont);
    ASSERT_NE(register_class({.name = "BsMovie"}), 0);
    window_ = create("BsMovie", "", kWsPopup | kWsVisible, kWindowX, kWindowY, 512, 320);
    ASSERT_NE(window_, 0);
    clear_screen(3);
  }
  void TearDown() override {
    bs_slot_clear(&slot_);
    bs_assets_close();
    host_close_all_files();
    host_set_data_folder(nullptr);
    std::filesystem::remove_all(root_);
    host_file_routines = saved_files_;
    w16_font_start();
    W16UserTest::TearDown();
  }

  // The script in the machine with the movie's rectangle.
  void build(const std::vector<Entry>& script, W16Rect movie = W16Rect{0, 0, 512, 320}) {
    machine_ = birth_machine_build(script, window_, movie, font_);
  }
  // The replica started at frame 1000 on what build put in the machine; its message.
  std::string start(int32_t frame = 1000) {
    const char* message = nullptr;
    const int32_t r = bs_replica_start(&slot_, machine_.player, frame, &message);
    EXPECT_EQ(r == 0, slot_.replica != nullptr);
    return r == 0 ? std::string() : std::string(message);
  }
  BirthReplica& replica() { return *slot_.replica; }

  // The replica's canvas through its screen palette.
  std::vector<uint32_t> canvas() {
    const BirthReplica& r = replica();
    std::vector<uint32_t> out(static_cast<size_t>(r.width) * r.height);
    for (size_t i = 0; i < out.size(); ++i) {
      const uint8_t* c = r.screen_palette + 3 * r.pixels[i];
      out[i] = uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
    }
    return out;
  }
  static std::filesystem::path golden(const char* name) {
    return std::filesystem::path(QOR_SOURCE_DIR) / "tests/present/golden" / name;
  }

  static void clear_screen(uint8_t index) {
    std::memset(w16_screen_pixels(), index, size_t(w16_screen_width()) * size_t(w16_screen_height()));
  }
  static uint8_t& screen_at(int32_t x, int32_t y) { return w16_screen_pixels()[y * w16_screen_width() + x]; }

  HostFileRoutines saved_files_{};
  uint16_t window_ = 0;
  std::filesystem::path root_;
  bool system_font_ = false;
  uint16_t font_ = 0;
  BirthMachine machine_;
  BirthReplicaSlot slot_;
};
