// Code segment 10B8, its first part: the 16-colour artwork conversion and the converted-picture cache.
#include "game/gr/gr_artwork.h"

#include <iterator>

#include "game/game_globals.h"
#include "game/gr/gr_pictures.h"
#include "game/gr/gr_ports.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_main.h"
#include "game/world/world_rll.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_dir.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

// The conversion's call of GR_DialogOpen, which the presentations watch.
constexpr uint32_t kOpenCallReturn = 0x10B8011A;

constexpr uint16_t kGmemMoveableZeroInit = 0x0042;
constexpr int16_t kHfileError = -1;
constexpr uint16_t kMbConvertQuestion = 0x43, kMbDiskQuestion = 0x33;  // yes/no/cancel, information or exclamation
constexpr int16_t kIdYes = 6, kIdNo = 7, kIdCancel = 2;
constexpr uint16_t kDialogId = 666, kDialogFlags = 0x41;
constexpr int16_t kCancelItem = 102, kTextItem = 103, kArtworkSwShow = 5;
constexpr uint16_t kArtworkWmSetFont = 0x30, kArtworkWmPaint = 15, kArtworkPmRemove = 1;
constexpr uint32_t kTextFont = 17;
constexpr int16_t kBlackBrush = 4;
constexpr uint32_t kBarColour = 0x00FF0000;
constexpr int16_t kBarLeft = 50, kBarTop = 50, kBarRight = 250, kBarBottom = 80;
constexpr uint16_t kBarTotal = 330;
constexpr int32_t kFreeToConvert = 9000000, kFreeBeyondPicture = 1000000;
constexpr uint32_t kWorkBytes = 600000, kHeaderBytes = 8, kCopySlack = 3;

// The pictures the conversion reads, in its order: first and last id of each range.
constexpr int16_t kConvertedRanges[][2] = {{200, 202},   {1100, 1300}, {128, 144},   {500, 513},
                                           {400, 406},   {1013, 1015}, {5555, 5591}, {3333, 3347},
                                           {4444, 4469}, {5000, 5006}, {5600, 5600}};

const GameGlobal* const kConvertQuestion[] = {&gg::g_strConvertQuestion0, &gg::g_strConvertQuestion1,
                                              &gg::g_strConvertQuestion2, &gg::g_strConvertQuestion3,
                                              &gg::g_strConvertQuestion4, &gg::g_strConvertQuestion5,
                                              &gg::g_strConvertQuestion6, &gg::g_strConvertQuestion7};
const GameGlobal* const kDiskQuestion[] = {
    &gg::g_strDiskSpaceQuestion0, &gg::g_strDiskSpaceQuestion1, &gg::g_strDiskSpaceQuestion2,
    &gg::g_strDiskSpaceQuestion3, &gg::g_strDiskSpaceQuestion4, &gg::g_strDiskSpaceQuestion5,
    &gg::g_strDiskSpaceQuestion6, &gg::g_strDiskSpaceQuestion7, &gg::g_strDiskSpaceQuestion8,
    &gg::g_strDiskSpaceQuestion9, &gg::g_strDiskSpaceQuestion10};

// Frames. ConvertArtworkFor16ColorDisplay: the question, the dialog's port variable, the bar.
constexpr uint16_t kQuestionLocal = 340, kPortLocal = 344, kBarLocal = 352;
// ConfirmDiskSpaceForArtworkConversion: the free-space record.
constexpr uint16_t kDiskRecordLocal = 8;
// The cache routines: the file name, the id's digits, a length, the header, the free-space record.
constexpr uint16_t kNameLocal = 32, kDigitsLocal = 40, kLengthLocal = 44, kWriteHeaderLocal = 52,
                   kWriteRecordLocal = 60;
constexpr uint16_t kRectLocal = 8;

FarPtr artwork_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(static_cast<uint16_t>(bp - below)); }
uint16_t port_word(FarPtr port, uint32_t i) { return static_cast<uint16_t>(vm_read_word_at(port, i)); }

void frame_bar(uint16_t dc, FarPtr rect) {
  SetRect(rect, kBarLeft, kBarTop, kBarRight, kBarBottom);
  FrameRect(dc, rect, GetStockObject(kBlackBrush));
}

// Free bytes of the current drive as the game forms them: a signed 32-bit product.
int32_t disk_free(uint32_t from, FarPtr record) {
  rt_call_caller_pops(rt16::_dos_getdiskfree, from, uint16_t{0}, record);
  return static_cast<int32_t>(uint32_t{vm_read_word_at(record, 1)} * vm_read_word_at(record, 2) *
                              vm_read_word_at(record, 3));
}

// Makes the start-up drive current and, when that worked, its folder.
void enter_startup_folder(uint32_t from) {
  if (rt_call_caller_pops(rt16::_chdrive, from, gg_word(gg::g_startupDrive)) == 0)
    rt_call_caller_pops(rt16::chdir, from, gg_addr(gg::g_startupDir));
}

// Prefix, decimal id, suffix.
FarPtr cache_file_name(uint32_t from, uint16_t bp, uint16_t picture_id, const GameGlobal& prefix,
                       const GameGlobal& suffix) {
  const FarPtr name = artwork_local(bp, kNameLocal), digits = artwork_local(bp, kDigitsLocal);
  rt_call_caller_pops(rt16::strcpy, from, name, gg_addr(prefix));
  rt_call_caller_pops(rt16::itoa, from, picture_id, digits, uint16_t{10});
  rt_call_caller_pops(rt16::strcat, from, name, digits);
  rt_call_caller_pops(rt16::strcat, from, name, gg_addr(suffix));
  return name;
}

void free_block(uint16_t handle) {
  GlobalUnlock(handle);
  GlobalFree(handle);
}

}  // namespace

uint32_t ConvertArtworkFor16ColorDisplay(uint32_t ret) {
  return fr_framed(VM_FN(ConvertArtworkFor16ColorDisplay), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ConvertArtworkFor16ColorDisplay);
    if (gg_word(gg::g_is16ColorDisplay) == 0) return;
    if (const int16_t marker = _lopen(gg_addr(gg::g_szArtworkConvertedMarker), 0); marker != kHfileError) {
      _lclose(marker);
      return;
    }
    const FarPtr question = artwork_local(bp, kQuestionLocal);
    rt_call_caller_pops(rt16::strcpy, from, question, gg_addr(*kConvertQuestion[0]));
    for (uint32_t i = 1; i < std::size(kConvertQuestion); ++i)
      rt_call_caller_pops(rt16::strcat, from, question, gg_addr(*kConvertQuestion[i]));
    const int16_t answer = MessageBox(0, question, gg_addr(gg::g_strConvertCaption), kMbConvertQuestion);
    if (answer == kIdNo) return;
    if (answer == kIdCancel) rt_call_caller_pops(ShutdownGame, from);
    if (rt_call_caller_pops(ConfirmDiskSpaceForArtworkConversion, from) == 0) return;

    const FarPtr port_variable = artwork_local(bp, kPortLocal);
    vm_write32(port_variable, 0);
    rt_call_caller_pops(GR_DialogOpen, kOpenCallReturn, kDialogId, kDialogFlags, port_variable);
    const FarPtr port = vm_read32(port_variable);
    if (port == 0) return;  // no dialog, no conversion
    gg_set_word(gg::g_artConversionDialogActive, 1);
    gg_write32(gg::g_artConversionDialog, 0, port);
    const uint16_t dialog = port_word(port, 0), dc = port_word(port, 1);
    const uint16_t text = GetDlgItem(dialog, kTextItem);
    SendMessage(text, kArtworkWmSetFont, gg_read16(gg::g_qorFonts, kTextFont), 0);
    ShowWindow(text, kArtworkSwShow);
    ShowWindow(GetDlgItem(dialog, kCancelItem), kArtworkSwShow);
    rt_call_caller_pops(PumpArtworkConversionMessages, from, port);

    const uint16_t brush = CreateSolidBrush(kBarColour);
    const FarPtr bar = artwork_local(bp, kBarLocal);
    frame_bar(dc, bar);
    InflateRect(bar, -1, -1);
    uint16_t done = 0;
    for (const auto& [first, last] : kConvertedRanges) {
      bool stop = false;
      for (int16_t id = first; id <= last && !stop; ++id) {
        rt_call_caller_pops(PreconvertPicture, from, static_cast<uint16_t>(id));
        ++done;
        stop = rt_call_caller_pops(PumpArtworkConversionMessages, from, port) == 1;
        if (!stop) rt_call_caller_pops(DrawConversionProgressBar, from, port, bar, kBarTotal, done, brush);
      }
      if (stop) break;
    }
    gg_set_word(gg::g_artConversionCancelled, 0);
    gg_write32(gg::g_artConversionDialog, 0, 0);
    gg_set_word(gg::g_artConversionDialogActive, 0);
    rt_call_caller_pops(GR_DialogClose, from, port);
  });
}

uint32_t ConfirmDiskSpaceForArtworkConversion(uint32_t ret) {
  return fr_framed(VM_FN(ConfirmDiskSpaceForArtworkConversion), ret, [&](uint16_t bp) -> uint32_t {
    const uint32_t from = VM_FROM(ConfirmDiskSpaceForArtworkConversion);
    const int32_t free = disk_free(from, artwork_local(bp, kDiskRecordLocal));
    const FarPtr text = gg_addr(gg::g_messageText);
    vm_write8(text, 0);
    rt_call_caller_pops(rt16::strcpy, from, text, gg_addr(*kDiskQuestion[0]));
    for (uint32_t i = 1; i < std::size(kDiskQuestion); ++i)
      rt_call_caller_pops(rt16::strcat, from, text, gg_addr(*kDiskQuestion[i]));
    if (free >= kFreeToConvert) return rt_set_ax(1);
    const int16_t answer = MessageBox(0, text, gg_addr(gg::g_strDiskSpaceCaption), kMbDiskQuestion);
    if (answer == kIdYes) return rt_set_ax(1);
    if (answer == kIdNo) return rt_set_ax(0);
    rt_call_caller_pops(ShutdownGame, from);
    return rt_set_ax(1);
  });
}

uint32_t PreconvertPicture(uint32_t ret, uint16_t picture_id) {
  return fr_framed(VM_FN(PreconvertPicture), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(PreconvertPicture);
    const FarPtr port = artwork_local(bp, gr_port::kBytes);
    if (static_cast<uint16_t>(rt_call_caller_pops(GR_PicRead, from, picture_id, uint16_t{0}, port)) == 0)
      rt_call_caller_pops(GR_PortClose, from, port);
  });
}

uint32_t PumpArtworkConversionMessages(uint32_t ret, FarPtr dialog) {
  return fr_framed(VM_FN(PumpArtworkConversionMessages), ret, [&](uint16_t bp) -> uint32_t {
    const auto cancelled = [] { return static_cast<int16_t>(gg_word(gg::g_dialogResult)) == -1; };
    if (cancelled() || gg_word(gg::g_artConversionDiskFull) != 0) return rt_set_ax(1);
    const FarPtr msg = gg_addr(gg::g_msg);
    while (PeekMessage(msg, 0, 0, 0, kArtworkPmRemove) != 0) {
      if (IsDialogMessage(port_word(dialog, 0), msg) == 0) {
        TranslateMessage(msg);
        DispatchMessage(msg);
        continue;
      }
      if (cancelled()) return rt_set_ax(1);
      if (gg_word(gg::g_msgMessage) == kArtworkWmPaint) frame_bar(port_word(dialog, 1), artwork_local(bp, kRectLocal));
    }
    return rt_set_ax(0);
  });
}

uint32_t DrawConversionProgressBar(uint32_t ret, FarPtr dialog, FarPtr bar, uint16_t total, uint16_t done,
                                   uint16_t brush) {
  return fr_framed(VM_FN(DrawConversionProgressBar), ret, [&](uint16_t bp) {
    const auto side = [&](uint32_t i) { return static_cast<int16_t>(vm_read_word_at(bar, i)); };
    const int16_t left = side(0);
    const int32_t width = vm_idiv32(int64_t{static_cast<int16_t>(done)} * (side(2) - left), static_cast<int16_t>(total));
    const FarPtr rect = artwork_local(bp, kRectLocal);
    SetRect(rect, left, side(1), static_cast<int16_t>(left + width), side(3));
    FillRect(port_word(dialog, 1), rect, brush);
  });
}

uint32_t ReadConvertedPictureFile(uint32_t ret, uint16_t picture_id, FarPtr header) {
  return fr_framed(VM_FN(ReadConvertedPictureFile), ret, [&](uint16_t bp) -> uint32_t {
    const uint32_t from = VM_FROM(ReadConvertedPictureFile);
    if (gg_word(gg::g_is16ColorDisplay) == 0) return rt_set_ax(0);
    enter_startup_folder(from);
    const FarPtr name =
        cache_file_name(from, bp, picture_id, gg::g_szPicCachePrefixRead, gg::g_szPicCacheSuffixRead);
    const int16_t file = _lopen(name, 0);
    if (file == kHfileError) return rt_set_ax(0);
    // A file that is short, claims more than the work block holds or decodes to fewer pixels than
    // its picture has reads as absent: the picture is decoded again.
    const int32_t header_read = _hread(file, header, kHeaderBytes);
    const uint32_t stored = vm_read32(vm_far_add(header, 4));
    const uint16_t work = header_read == kHeaderBytes && stored <= kWorkBytes
                              ? GlobalAlloc(kGmemMoveableZeroInit, kWorkBytes) : uint16_t{0};
    if (work == 0) {
      _lclose(file);
      return rt_set_ax(0);
    }
    const FarPtr data = GlobalLock(work);
    const int32_t got = _hread(file, data, static_cast<int32_t>(stored));
    _lclose(file);
    const FarPtr decoded_length = artwork_local(bp, kLengthLocal);
    vm_write32(decoded_length, kWorkBytes);
    const bool whole = got == static_cast<int32_t>(stored) &&
                       static_cast<uint16_t>(rt_call_caller_pops(RLLDecode, from, data, stored, decoded_length)) == 0;
    const uint32_t decoded = vm_read32(decoded_length);
    const uint32_t pixels = uint32_t{vm_read_word_at(header, 0)} * vm_read_word_at(header, 1);
    const uint16_t block = whole && decoded >= pixels ? GlobalAlloc(kGmemMoveableZeroInit, decoded + kCopySlack)
                                                      : uint16_t{0};
    if (block != 0) hmemcpy(GlobalLock(block), data, static_cast<int32_t>(decoded));
    free_block(work);
    if (block != 0) GlobalUnlock(block);
    return rt_set_ax(block);
  });
}

uint32_t WriteConvertedPictureFile(uint32_t ret, uint16_t picture_id, uint16_t width, uint16_t height,
                                   uint16_t pixels) {
  return fr_framed(VM_FN(WriteConvertedPictureFile), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(WriteConvertedPictureFile);
    rt_call_caller_pops(ShouldSaveConvertedPicture, from, picture_id);
    const int32_t free = disk_free(from, artwork_local(bp, kWriteRecordLocal));
    const uint32_t size = GlobalSize(pixels);
    if (int64_t{free} < int64_t{size} + kFreeBeyondPicture) {
      gg_set_word(gg::g_artConversionDiskFull, 1);
      return;
    }
    const FarPtr name =
        cache_file_name(from, bp, picture_id, gg::g_szPicCachePrefixWrite, gg::g_szPicCacheSuffixWrite);
    const FarPtr source = GlobalLock(pixels);
    const uint16_t work = GlobalAlloc(kGmemMoveableZeroInit, size + size / 128 + 5);
    if (work == 0) {  // nothing to code into: the picture stays unstored
      GlobalUnlock(pixels);
      return;
    }
    const FarPtr data = GlobalLock(work);
    hmemcpy(data, source, static_cast<int32_t>(size));
    const FarPtr length = artwork_local(bp, kLengthLocal);
    vm_write32(length, size);
    // A coding that failed left the raw pixels, which would read back as a wrong picture: no file.
    const bool coded = static_cast<uint16_t>(rt_call_caller_pops(RLLEncode, from, data, length)) == 0;
    const int16_t file = coded ? _lcreat(name, 0) : kHfileError;
    if (file != kHfileError) {
      const FarPtr header = artwork_local(bp, kWriteHeaderLocal);
      vm_write16(header, width);
      vm_write16(vm_far_add(header, 2), height);
      vm_write32(vm_far_add(header, 4), vm_read32(length));
      if (rt_call_caller_pops(rt16::_chdrive, from, gg_word(gg::g_startupDrive)) == 0 &&
          rt_call_caller_pops(rt16::chdir, from, gg_addr(gg::g_startupDir)) == 0) {
        _hwrite(file, header, kHeaderBytes);
        _hwrite(file, data, static_cast<int32_t>(vm_read32(length)));
      }
    }
    free_block(work);
    GlobalUnlock(pixels);
    if (file != kHfileError) _lclose(file);
  });
}

uint32_t ShouldSaveConvertedPicture(uint32_t ret, uint16_t picture_id) {
  return fr_framed(VM_FN(ShouldSaveConvertedPicture), ret, [](uint16_t) { return rt_set_ax(1); });
}
