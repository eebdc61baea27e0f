// The import adapters, one table test over all 141: each row's adapter has the row's argument
// bytes and result registers (checked with a stand-in w16 function of the same signature that
// uses the stack meanwhile), and a function not built yet stops with fault 8 naming itself.
#include <gtest/gtest.h>

#include <string>

#include "support/machine_fixture.h"
#include "w16/w16_adapters.h"

namespace {

constexpr FarPtr kCaller = 0x10080123;

struct CallSeen {
  uint16_t sp = 0;
  uint32_t return_address = 0;
};
CallSeen g_call;

// Stands in for a w16 function: notes where the return address lies, runs something on the
// stack below it and leaves a result with distinct high and low words.
template <class Result, class... Params>
Result fake_w16(Params...) {
  g_call.sp = vm_regs.sp;
  g_call.return_address = vm_read32(vm_stack_ptr(vm_regs.sp));
  vm_push(0x5A5A);
  vm_push(0xA5A5);
  vm_sp_add(4);
  if constexpr (!std::is_void_v<Result>) return static_cast<Result>(0xCDEF89ABu);
}

template <W16ResultRegs R, class Result, class... Params>
void check_import(const W16ImportInfo& info, const char* name, Result (&adapter)(FarPtr, Params...)) {
  SCOPED_TRACE(name);
  EXPECT_STREQ(info.name, name);

  // The adapter's steps, with the row's own signature.
  const uint16_t entry_sp = 0xC000;
  vm_regs.sp = entry_sp;
  vm_regs.ax = 0x1111;
  vm_regs.dx = 0x2222;
  W16Adapter<&fake_w16<Result, Params...>, R>::call(kCaller, Params{}...);
  EXPECT_EQ(g_call.sp, entry_sp - 4);
  EXPECT_EQ(g_call.return_address, kCaller);
  EXPECT_EQ(vm_regs.sp, entry_sp + info.arg_bytes);
  EXPECT_EQ(vm_regs.ax, info.regs == W16ResultRegs::NONE ? 0x1111 : 0x89AB);
  EXPECT_EQ(vm_regs.dx, info.regs == W16ResultRegs::DXAX ? 0xCDEF : 0x2222);

  // The real adapter: a function not built yet stops the program and names itself.
  if (!info.built) {
    vm_regs.sp = entry_sp;
    const CapturedFault f = capture_fault([&] { adapter(kCaller, Params{}...); });
    EXPECT_EQ(f.kind, 8);
    EXPECT_EQ(f.message, std::string(info.module) + ": " + name + " is not implemented yet");
    EXPECT_EQ(vm_regs.sp, entry_sp - 4);  // the fault came from inside the call
  }
}

class W16Adapters : public MachineTest {};

TEST_F(W16Adapters, EveryImportKeepsTheStackAndResultRegistersOfItsRow) {
  uint32_t row = 0;
#define W16_IMPORT(state, module, name, bytes, regs, result, params) \
  check_import<W16ResultRegs::regs>(kW16Imports[row++], #name, name##_adapter);
#include "w16/w16_imports.def"
#undef W16_IMPORT
  EXPECT_EQ(row, 141u);
  std::printf("import adapters whose w16 function is not built yet: %u of %u\n", w16_unimplemented_count(),
              kW16ImportCount);
}

// The table test above checks each adapter against its own row; these rows are checked against
// argument bytes counted by hand from the Win16 prototypes (2 for each 16-bit value, 4 for each
// 32-bit value or far pointer), so a wrong row cannot pass.
TEST_F(W16Adapters, RowsAgreeWithTheWin16Prototypes) {
  const struct {
    const char* name;
    uint16_t arg_bytes;
    W16ResultRegs regs;
  } prototypes[] = {
      {"FreeProcInstance", 4, W16ResultRegs::NONE},  // (FARPROC)
      {"GlobalAlloc", 6, W16ResultRegs::AX},         // (UINT, DWORD) -> HGLOBAL
      {"GlobalLock", 2, W16ResultRegs::DXAX},        // (HGLOBAL) -> void FAR*
      {"_llseek", 8, W16ResultRegs::DXAX},           // (HFILE, LONG, int) -> LONG
      {"lstrlen", 4, W16ResultRegs::AX},             // (LPCSTR) -> int
      {"BitBlt", 20, W16ResultRegs::AX},             // (HDC, 4 x int, HDC, 2 x int, DWORD) -> BOOL
      {"TextOut", 12, W16ResultRegs::AX},            // (HDC, int, int, LPCSTR, int) -> BOOL
      {"CreateWindow", 30, W16ResultRegs::AX},       // (2 x LPCSTR, DWORD, 4 x int, HWND, HMENU, HINSTANCE, void FAR*)
      {"MessageBox", 12, W16ResultRegs::AX},         // (HWND, LPCSTR, LPCSTR, UINT) -> int
      {"SendMessage", 10, W16ResultRegs::DXAX},      // (HWND, UINT, WPARAM, LPARAM) -> LRESULT
      {"SetTimer", 10, W16ResultRegs::AX},           // (HWND, UINT, UINT, TIMERPROC) -> UINT
      {"GetTickCount", 0, W16ResultRegs::DXAX},      // (void) -> DWORD
  };
  for (const auto& p : prototypes) {
    const W16ImportInfo* row = nullptr;
    for (const W16ImportInfo& info : kW16Imports)
      if (std::string(info.name) == p.name) row = &info;
    ASSERT_NE(row, nullptr) << p.name;
    EXPECT_EQ(row->arg_bytes, p.arg_bytes) << p.name;
    EXPECT_EQ(row->regs, p.regs) << p.name;
  }
}

TEST_F(W16Adapters, ResultWidthAndStackFollowTheRow) {
  // 16-bit results never reach DX; SP arithmetic wraps at 16 bits like the machine's own.
  vm_regs.sp = 0xFFFC;
  vm_regs.dx = 0x7777;
  const int16_t r = W16Adapter<&fake_w16<int16_t, uint16_t, int16_t, int16_t, int16_t, int16_t, uint16_t, int16_t,
                                         int16_t, uint32_t>,
                               W16ResultRegs::AX>::call(kCaller, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(static_cast<uint16_t>(r), 0x89AB);
  EXPECT_EQ(vm_regs.sp, 0x0010);  // 0xFFFC + 20
  EXPECT_EQ(vm_regs.dx, 0x7777);

  // The native result is the w16 function's own: 32 bits for DX:AX rows.
  vm_regs.sp = 0xC000;
  EXPECT_EQ((W16Adapter<&fake_w16<uint32_t>, W16ResultRegs::DXAX>::call(kCaller)), 0xCDEF89ABu);
  EXPECT_EQ(vm_regs.sp, 0xC000);
}

}  // namespace
