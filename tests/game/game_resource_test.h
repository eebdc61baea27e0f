// The fixture of the tests that read resource files: the game functions' fixture with the runtime's
// files and streams over w16's DOS, the files in memory, and the game's five files opened from
// images a test builds.
#pragma once
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "game/world/world_resources.h"
#include "game_function_test.h"
#include "support/host_files_memory.h"
#include "support/macrsc_writer.h"
#include "w16/kernel/w16_dos.h"
#include "w16/w16_imports.h"
#include "w16/w16_routines.h"

class GameResourceTest : public GameFunctionTest {
 protected:
  void SetUp() override {
    GameFunctionTest::SetUp();
    w16_install_routines();
    DgroupBuilder().runtime_files().runtime_streams().install();
    w16_reset_dos_handles();
  }

  static FarPtr file_name(uint32_t n) { return gg_addr(gg::g_resFileNames, n); }
  // Puts file n (qordataN.rsc) into the game's folder.
  // (The DOS layer hands the host upper-case names.)
  void put_file(uint32_t n, std::vector<uint8_t> bytes) { files_.put(dos_name(n), std::move(bytes)); }
  static std::string dos_name(uint32_t n) {
    std::string s = GameRules::kResFileNames[n];
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  uint32_t open(uint32_t n) { return call_(OpenResFile, VM_FN(OpenResFile), Dword{file_name(n)}); }
  uint32_t open_stdio(uint32_t n) { return call_(OpenResFileStdio, VM_FN(OpenResFileStdio), Dword{file_name(n)}); }
  // Each image as file 0, 1, ... opened in turn, as WinMain opens them; every open must succeed.
  void open_files(const std::vector<std::vector<uint8_t>>& images) {
    for (uint32_t n = 0; n < images.size(); ++n) put_file(n, images[n]);
    for (uint32_t n = 0; n < images.size(); ++n) ASSERT_EQ(open(n), 0u) << GameRules::kResFileNames[n];
  }
  void open_resources(const std::vector<MacrscWriterRes>& resources) {
    open_files({macrsc_writer_build(resources).bytes});
  }

  // Closes what is open and starts again with these resources as the only file.
  void reopen_resources(const std::vector<MacrscWriterRes>& resources) {
    if (gg_read16(gg::g_hResFileListHead) != 0) call_(DisposeResourceMgr, VM_FN(DisposeResourceMgr));
    gg_write16(gg::g_hResFileListHead, 0, 0);
    gg_write16(gg::g_hResTypeListHead, 0, 0);
    gg_write16(gg::g_numResTypes, 0, 0);
    gg_write8(gg::g_numResFiles, 0, 0);
    open_resources(resources);
  }
  // The same with several files, as the story screens' pictures need (each file within the reader's
  // limit): the manager started on an empty file, then emptied again before these open.
  void reopen_files(const std::vector<std::vector<uint8_t>>& images) {
    reopen_resources({});
    call_(DisposeResourceMgr, VM_FN(DisposeResourceMgr));
    gg_write16(gg::g_hResFileListHead, 0, 0);
    gg_write16(gg::g_hResTypeListHead, 0, 0);
    gg_write16(gg::g_numResTypes, 0, 0);
    gg_write8(gg::g_numResFiles, 0, 0);
    open_files(images);
  }

  FarPtr put_code(const std::string& code, uint16_t offset = kTextArea + 0x700) { return put_text(offset, code); }
  uint16_t get(const std::string& code, int16_t id) {
    return static_cast<uint16_t>(call_(GetResource, VM_FN(GetResource), Dword{put_code(code)}, w(id)));
  }
  uint16_t get_named(const std::string& code, const std::string& name) {
    const FarPtr n = put_text(kTextArea + 0x740, name);
    return static_cast<uint16_t>(call_(GetNamedResource, VM_FN(GetNamedResource), Dword{put_code(code)}, Dword{n}));
  }
  void release(uint16_t handle) { call_(ReleaseResource, VM_FN(ReleaseResource), Word{handle}); }
  // A block's bytes.
  static std::string block(uint16_t handle) {
    const uint32_t n = GlobalSize(handle);
    std::string s(n, '\0');
    const FarPtr p = GlobalLock(handle);
    for (uint32_t i = 0; i < n; ++i) s[i] = static_cast<char>(vm_read8(vm_huge_add(p, i)));
    GlobalUnlock(handle);
    return s;
  }

  // Entries that still record a data block (a fetch not yet released).
  static uint32_t resources_held() {
    uint32_t held = 0;
    const uint16_t head = static_cast<uint16_t>(gg_read16(gg::g_hResTypeListHead));
    if (head == 0) return 0;
    for (uint16_t t = next_of(head, restype::kNext); t != 0; t = next_of(t, restype::kNext)) {
      const FarPtr type = GlobalLock(t);
      const uint16_t count = static_cast<uint16_t>(vm_read16(vm_far_add(type, restype::kCount)));
      uint16_t e = static_cast<uint16_t>(vm_read16(vm_far_add(type, restype::kEntryHead)));
      GlobalUnlock(t);
      for (uint16_t i = 0; i < count && e != 0; ++i) {
        e = next_of(e, resentry::kNext);
        if (e != 0 && next_of(e, resentry::kData) != 0) ++held;
      }
    }
    return held;
  }
  static uint16_t next_of(uint16_t h, uint32_t field) {
    if (h == 0) return 0;
    const uint16_t v = static_cast<uint16_t>(vm_read16(vm_far_add(GlobalLock(h), field)));
    GlobalUnlock(h);
    return v;
  }

  HostFilesMemory files_;
};
