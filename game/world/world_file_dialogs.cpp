// Code segments 1130 and 1198: the open and save dialogs of saved games and the proposed name.
// The name is stripped in a 20-byte buffer, so at most 19 characters are kept.
#include "game/world/world_file_dialogs.h"

#include "game/game_globals.h"
#include "game/gr/gr_toolbox.h"
#include "game/shell/shell_frames.h"
#include "game/shell/shell_movie.h"
#include "game/shell/shell_setup.h"
#include "game/world/world_file_spec.h"
#include "game/world/world_saved_game.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/commdlg/w16_file_dialog.h"
#include "w16/w16_adapters.h"

namespace {

// The dialog record's fields that w16's reader does not name.
constexpr uint32_t kOfnOwner = 4, kOfnFilter = 8, kOfnFilterIndex = 20, kOfnInitialDir = 40;
constexpr uint16_t kFilterBytes = 46;
constexpr uint16_t kNameBufferBytes = 128;
constexpr uint32_t kOpenFlags = 0x180C, kSaveFlags = 0x0806;
// The filter copy sits directly below the record in the frame: 72 + 46 = 118, so it fills bp - 118
// to bp - 73 and ends where the record begins.
constexpr uint16_t kRecordLocal = 72, kFilterLocal = 72 + kFilterBytes;

constexpr uint16_t kLoadingCursor = 132, kArrowCursor = 129;
constexpr uint16_t kSaveTitleList = 136, kSaveTitleIndex = 2;
constexpr uint16_t kLeaderNameChars = 3;
constexpr uint16_t kStripBytes = 20;
constexpr uint32_t kShowSaveFileDialogReturn = 0x1198017D;  // the call at 1198:0178
// The title buffer lies just below the FileSpec: 266 + 256 = 522. Its 256 bytes hold a length byte
// and up to 255 characters.
constexpr uint16_t kSpecLocal = file_spec::kBytes, kTitleLocal = file_spec::kBytes + 256;

// The record both choosers build in their frame; all zero but these.
FarPtr build_record(uint32_t from, uint16_t bp, uint16_t owner, const GameGlobal& filter, FarPtr title,
                    uint32_t flags, const GameGlobal& extension) {
  // Both blocks lie in the frame of the chooser that passed its bp, so the returned pointer, and
  // the filter pointer stored in the record, hold only until that chooser returns.
  const FarPtr record = vm_stack_ptr(static_cast<uint16_t>(bp - kRecordLocal));
  const FarPtr filter_copy = vm_stack_ptr(static_cast<uint16_t>(bp - kFilterLocal));
  rt_call_caller_pops(BlockMove, from, gg_addr(filter), filter_copy, uint32_t{kFilterBytes});
  // The clearing must come before the field writes below, which it would otherwise wipe. A field
  // left at zero gives the dialog's default behaviour.
  for (uint32_t i = 0; i < kW16OpenFileNameBytes; ++i) vm_write8(vm_far_add(record, i), 0);
  vm_write32(record, kW16OpenFileNameBytes);
  vm_write16(vm_far_add(record, kOfnOwner), owner);
  vm_write32(vm_far_add(record, kOfnFilter), filter_copy);
  vm_write32(vm_far_add(record, kOfnFilterIndex), 1);
  // Both dialogs share this buffer. It carries a proposed name in and the full chosen path out, at
  // most 127 characters and the NUL.
  vm_write32(vm_far_add(record, kW16OfnFile), gg_addr(gg::g_ofnFileBuffer));
  vm_write32(vm_far_add(record, kW16OfnMaxFile), kNameBufferBytes);
  vm_write32(vm_far_add(record, kW16OfnTitle), title);
  vm_write32(vm_far_add(record, kW16OfnFlags), flags);
  vm_write32(vm_far_add(record, kW16OfnDefExt), gg_addr(extension));
  return record;
}

// Copies the path out of the shared buffer and measures the copy, so text and stored length agree.
// ChooseFileToSave must call it before it cuts the buffer down to the folder.
void take_chosen_path(uint32_t from, FarPtr spec) {
  const FarPtr path = vm_far_add(spec, file_spec::kPath);
  rt_call_pascal(lstrcpy_adapter, from, path, gg_addr(gg::g_ofnFileBuffer));
  vm_write16(vm_far_add(spec, file_spec::kPathLength),
             static_cast<uint16_t>(rt_call_pascal(lstrlen_adapter, from, path)));
}

// Plain ASCII ranges, so accented letters and other bytes from 128 up are rejected.
bool alphanumeric(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// The result is the reverse of ChooseFileToSave's: here 0 means a file was chosen, there 1 does.
// Callers must not mix the two up.
uint32_t ChooseFileToOpen(uint32_t ret, uint16_t owner, FarPtr spec) {
  return fr_framed(VM_FN(ChooseFileToOpen), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ChooseFileToOpen);
    const FarPtr record = build_record(from, bp, owner, gg::g_openFileFilterTemplate, gg_addr(gg::g_strOpenDialogTitle),
                                       kOpenFlags, gg::g_strOpenDefaultExtension);
    if (rt_call_pascal(GetOpenFileName_adapter, from, record) == 1) {
      take_chosen_path(from, spec);
      return rt_set_ax(0);
    }
    // The error code is dropped, so the caller cannot tell a cancelled dialog from one that failed
    // to open.
    rt_call_pascal(CommDlgExtendedError_adapter, from);
    return rt_set_ax(1);
  });
}

uint32_t ChooseFileToSave(uint32_t ret, uint16_t owner, FarPtr spec, FarPtr title, FarPtr proposed_name) {
  return fr_framed(VM_FN(ChooseFileToSave), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ChooseFileToSave);
    const FarPtr record = build_record(from, bp, owner, gg::g_saveFileFilterTemplate, title, kSaveFlags,
                                       gg::g_strSaveDefaultExtension);
    // The record already points at this buffer, so filling it after build_record still works, but
    // it must be done before the dialog opens to show the name.
    rt16::rt_call_strcpy(from, gg_addr(gg::g_ofnFileBuffer), proposed_name);
    vm_write32(vm_far_add(record, kOfnInitialDir), gg_addr(gg::g_lastSaveDir));
    if (rt_call_pascal(GetSaveFileName_adapter, from, record) == 1) {
      take_chosen_path(from, spec);
      const uint16_t name_at = static_cast<uint16_t>(vm_read16(vm_far_add(record, kW16OfnFileOffset)));
      if (name_at < kNameBufferBytes) vm_write8(gg_addr(gg::g_ofnFileBuffer, name_at), 0);
      rt16::rt_call_strcpy(from, gg_addr(gg::g_lastSaveDir), gg_addr(gg::g_ofnFileBuffer));
      return rt_set_ax(1);
    }
    rt_call_pascal(CommDlgExtendedError_adapter, from);
    return rt_set_ax(0);
  });
}

uint32_t LoadGameFromFileDialog(uint32_t ret, uint16_t owner) {
  return fr_framed(VM_FN(LoadGameFromFileDialog), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(LoadGameFromFileDialog);
    const FarPtr spec = vm_stack_ptr(static_cast<uint16_t>(bp - kSpecLocal));
    // Leaves before the cursor or the game state is touched, so cancelling has no effect beyond
    // the dialog itself.
    if (rt_call_caller_pops(ChooseFileToOpen, from, owner, spec) == 1) return rt_set_ax(0xFFFF);
    const FarPtr playing = rt_call_caller_pops(GetActiveSequence, from);
    if (playing != 0) rt_call_caller_pops(RedrawSequenceWindow, from, playing);
    rt_call_caller_pops(SetGameCursor, from, kLoadingCursor);
    return rt_set_ax(rt_call_caller_pops(QorLoadGame, from, spec));
  });
}

uint32_t StripNonAlphanumeric(uint32_t ret, FarPtr text) {
  return fr_framed(VM_FN(StripNonAlphanumeric), ret, [&](uint16_t bp) {
    const FarPtr kept = vm_stack_ptr(static_cast<uint16_t>(bp - kStripBytes));
    uint32_t n = 0;
    for (FarPtr p = text;; p = vm_far_add(p, 1)) {
      const auto c = static_cast<uint8_t>(vm_read8(p));
      if (c == 0) break;
      // The test n + 1 < 20 stops storing at 19 characters and keeps the last byte for the NUL.
      // The scan still runs to the end of the text. The result is never longer than the input, so
      // copying it back over the text fits.
      if (alphanumeric(c) && n + 1 < kStripBytes) vm_write8(vm_far_add(kept, n++), c);
    }
    vm_write8(vm_far_add(kept, n), 0);
    rt16::rt_call_strcpy(VM_FROM(StripNonAlphanumeric), text, kept);
  });
}

uint32_t SaveGameAsDialog(uint32_t ret) {
  return fr_framed(VM_FN(SaveGameAsDialog), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(SaveGameAsDialog);
    const FarPtr name = gg_addr(gg::g_messageText);
    // Emptied first because the name is built by appending.
    vm_write8(name, 0);
    const uint16_t human = gg_word(gg::g_humanPlayer);
    rt16::rt_call_strcat(from, name, gg_addr(gg::g_leaderNames, human));
    // Cuts the leader's name to three characters before stripping, so the result may be shorter:
    // O'Brien becomes O'B and then OB. A name under three characters already ended earlier and is
    // unchanged.
    vm_write8(vm_far_add(name, kLeaderNameChars), 0);
    rt_call_caller_pops(StripNonAlphanumeric, from, name);
    const auto year = static_cast<int16_t>(gg_word(gg::g_gameYear));
    // The digits carry no sign; the suffix chosen below tells the two eras apart. Year -4000 gives
    // 4000 with the negative suffix, and year 0 takes the other one.
    const auto magnitude = static_cast<uint16_t>(year < 0 ? -year : year);
    rt_call_caller_pops(rt16::itoa, from, magnitude, gg_addr(gg::g_numberTextBuffer), uint16_t{10});
    rt16::rt_call_strcat(from, name, gg_addr(gg::g_numberTextBuffer));
    rt16::rt_call_strcat(from, name, gg_addr(year < 0 ? gg::g_strNegativeYearSuffix : gg::g_strYearSuffix));
    const FarPtr title = vm_stack_ptr(static_cast<uint16_t>(bp - kTitleLocal));
    // GetIndString delivers a Pascal string, and PtoCstr turns it into a NUL-terminated one in
    // place, the form the dialog's title needs.
    rt_call_caller_pops(GetIndString, from, title, kSaveTitleList, kSaveTitleIndex);
    rt_call_caller_pops(PtoCstr, from, title);
    const FarPtr spec = vm_stack_ptr(static_cast<uint16_t>(bp - kSpecLocal));
    // Any nonzero result ends the routine with nothing written and the cursor unchanged.
    if (rt_call_caller_pops(ShowSaveFileDialog, kShowSaveFileDialogReturn, spec, title, name) != 0) return;
    rt_call_caller_pops(SetGameCursor, from, kLoadingCursor);
    rt_call_caller_pops(QorSaveGame, from, spec);
    rt_call_caller_pops(SetGameCursor, from, kArrowCursor);
  });
}
