// The synthetic drivers' code: a shared frame (header, variables, a 45-entry table of each kind's note values,
// the command and timer entries) around each kind's detection, note start and stop.
#include "support/dos_driver_writer.h"

#include <algorithm>
#include <cmath>

#include "support/x86_asm.h"

namespace {

using namespace x86;

constexpr uint16_t kTable = 84;  // 45 words: the kind's value for each code
constexpr uint32_t kHeaderBytes = 48;  // room for a second relocation

void put16(std::vector<uint8_t>& b, uint32_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// OPL2: f = fnum x 49,716 x 2^(block - 20); the B0h byte (key on, block, fnum 9-8) high, the A0h byte low.
uint16_t opl_value(double hz) {
  for (int block = 0; block < 8; ++block) {
    const long fnum = std::lround(hz * std::pow(2.0, 20 - block) / 49716.0);
    if (fnum <= 1023) return static_cast<uint16_t>((0x20 | block << 2 | fnum >> 8) << 8 | (fnum & 0xFF));
  }
  return 0;
}

// PC-98 FM: a step of ((fnum << block) >> 1) per sample of 55,466.7 a second over a 2^20 phase; the A4h byte
// (block, fnum 10-8) high, the A0h byte low.
uint16_t opn_value(double hz) {
  const double rate = 3993600.0 / 72.0;
  for (int block = 0; block < 8; ++block) {
    const long fnum = std::lround(hz * std::pow(2.0, 21 - block) / rate);
    if (fnum <= 2047) return static_cast<uint16_t>((block << 3 | fnum >> 8) << 8 | (fnum & 0xFF));
  }
  return 0;
}

uint16_t note_value(int32_t kind, int32_t code) {
  const double hz = dos_driver_note_hz(code);
  switch (kind) {
    case 1: return static_cast<uint16_t>(std::lround(1193182.0 / hz));
    case 2: return static_cast<uint16_t>(std::lround(3579545.0 / (32.0 * hz)));
    case 3: return opl_value(hz);
    case 4: return static_cast<uint16_t>(57 + code);
    default: return opn_value(hz);
  }
}

// Register writes through a subroutine: AL the register, AH the value.
void emit_reg_write(Asm& a, int32_t kind) {
  a.push(dx);
  a.mov(dx, static_cast<uint16_t>(kind == 3 ? 0x388 : 0x188));
  a.out_dx_al();
  a.mov(dx, static_cast<uint16_t>(kind == 3 ? 0x389 : 0x18A));
  a.mov(al, ah);
  a.out_dx_al();
  a.pop(dx);
  a.ret();
}

void reg(Asm& a, Label write, uint8_t r, uint8_t v) {
  a.mov(ax, static_cast<uint16_t>(v << 8 | r));
  a.call(write);
}

// The MPU-401's byte out (AL): waits while the wire is busy.
void emit_midi_send(Asm& a) {
  a.push(ax);
  a.mov(dx, 0x331);
  Label busy = a.label();
  a.bind(busy);
  a.in_al_dx();
  a.alu(kAnd, al, 0x40);
  a.jcc(kNe, busy);
  a.pop(ax);
  a.mov(dx, 0x330);
  a.out_dx_al();
  a.ret();
}

// One more in the driver's counter at `at` (AX is lost).
void count_call(Asm& a, uint16_t at) {
  a.prefix(cs);
  a.mov(ax, mem(at));
  a.inc(ax);
  a.prefix(cs);
  a.mov(mem(at), ax);
}

// A jump to a failure further than a short jump reaches.
void jne_far(Asm& a, Label to) {
  Label ok = a.label();
  a.jcc(kE, ok);
  a.jmp_near(to);
  a.bind(ok);
}

void midi3(Asm& a, Label send, uint8_t b0, R8 b1, uint8_t b2) {
  a.mov(al, b0);
  a.call(send);
  a.mov(al, b1);
  a.call(send);
  a.mov(al, b2);
  a.call(send);
}

}  // namespace

uint32_t dos_driver_size(int32_t kind) {
  static const uint32_t kSizes[] = {18264, 28055, 37923, 37322, 32086};
  return kind >= 1 && kind <= 5 ? kSizes[kind - 1] : 0;
}

double dos_driver_note_hz(int32_t code) { return 440.0 * std::pow(2.0, (57 + code - 69) / 12.0); }

std::vector<uint8_t> dos_driver_image(const DosDriverSpec& spec) {
  const int32_t kind = spec.kind;
  Asm a;
  for (int i = 0; i < 72; ++i) a.db({0});
  a.dw(0xFFFF);  // last code
  for (int i = 0; i < 5; ++i) a.dw(0);
  for (int32_t c = 0; c < 45; ++c) a.dw(note_value(kind, c));

  Label write = a.label(), send = a.label(), start = a.label(), stop = a.label();
  // Each kind's note start (AX its table value) and stop.
  a.bind(start);
  switch (kind) {
    case 1:
      a.mov(bx, ax);
      a.mov(al, 0xB6);
      a.out_al(0x43);
      a.mov(al, bl);
      a.out_al(0x42);
      a.mov(al, bh);
      a.out_al(0x42);
      a.in_al(0x61);
      a.alu(kOr, al, 3);
      a.out_al(0x61);
      a.ret();
      a.bind(stop);
      a.in_al(0x61);
      a.alu(kAnd, al, 0xFC);
      a.out_al(0x61);
      a.ret();
      break;
    case 2:
      a.mov(bx, ax);
      a.alu(kAnd, al, 0x0F);
      a.alu(kOr, al, 0x80);
      a.out_al(0xC0);
      a.mov(ax, bx);
      a.shift(kShr, ax, 4);
      a.alu(kAnd, al, 0x3F);
      a.out_al(0xC0);
      a.mov(al, 0x90);
      a.out_al(0xC0);
      a.ret();
      a.bind(stop);
      a.mov(al, 0x9F);
      a.out_al(0xC0);
      a.ret();
      break;
    case 3:
      a.mov(bx, ax);
      a.mov(ax, 0x00B0);
      a.call(write);
      a.mov(ah, bl);
      a.mov(al, 0xA0);
      a.call(write);
      a.mov(ah, bh);
      a.mov(al, 0xB0);
      a.call(write);
      a.ret();
      a.bind(stop);
      reg(a, write, 0xB0, 0);
      a.ret();
      a.bind(write);
      emit_reg_write(a, kind);
      break;
    case 4: {
      a.mov(bx, ax);
      a.call(stop);
      a.prefix(cs);
      a.mov(mem(kDrvNote), bx);
      midi3(a, send, 0x90, bl, 0x7F);
      a.ret();
      a.bind(stop);
      Label none = a.label();
      a.prefix(cs);
      a.mov(cx, mem(kDrvNote));
      a.alu(kOr, cx, cx);
      a.jcc(kE, none);
      midi3(a, send, 0x80, cl, 0x00);
      a.prefix(cs);
      a.mov_word(mem(kDrvNote), 0);
      a.bind(none);
      a.ret();
      a.bind(send);
      emit_midi_send(a);
      break;
    }
    default:
      a.mov(bx, ax);
      reg(a, write, 0x28, 0x00);
      a.mov(ah, bh);
      a.mov(al, 0xA4);
      a.call(write);
      a.mov(ah, bl);
      a.mov(al, 0xA0);
      a.call(write);
      reg(a, write, 0x28, 0xF0);
      a.ret();
      a.bind(stop);
      reg(a, write, 0x28, 0x00);
      a.ret();
      a.bind(write);
      emit_reg_write(a, kind);
      break;
  }

  // Entry 0: find the hardware, set up the voice.
  const uint16_t entry0 = a.here();
  Label fail = a.label();
  if (kind == 3) {
    reg(a, write, 0x04, 0x60);
    reg(a, write, 0x04, 0x80);
    a.mov(dx, 0x388);
    a.in_al_dx();
    a.mov(bl, al);
    reg(a, write, 0x02, 0xFF);
    reg(a, write, 0x04, 0x21);
    a.mov(dx, 0x388);
    a.mov(cx, 200);
    Label wait = a.label();
    a.bind(wait);
    a.in_al_dx();
    a.loop(wait);
    a.in_al_dx();
    a.mov(bh, al);
    reg(a, write, 0x04, 0x60);
    reg(a, write, 0x04, 0x80);
    a.alu(kAnd, bl, 0xE0);
    jne_far(a, fail);
    a.alu(kAnd, bh, 0xE0);
    a.alu(kCmp, bh, 0xC0);
    jne_far(a, fail);
    for (auto [r, v] : std::initializer_list<std::pair<uint8_t, uint8_t>>{
             {0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x43, 0x00}, {0x60, 0xF0}, {0x63, 0xF0},
             {0x80, 0x0F}, {0x83, 0x0F}, {0xC0, 0x00}, {0xE0, 0x00}, {0xE3, 0x00}})
      reg(a, write, r, v);
  } else if (kind == 4) {
    // The reset, then UART mode: each command acknowledged on the data port.
    for (uint8_t command : {uint8_t{0xFF}, uint8_t{0x3F}}) {
      a.mov(dx, 0x331);
      a.mov(al, command);
      a.out_dx_al();
      a.mov(dx, 0x330);
      a.in_al_dx();
      a.alu(kCmp, al, 0xFE);
      jne_far(a, fail);
    }
  } else if (kind == 5) {
    a.mov(dx, 0x188);
    a.in_al_dx();
    a.alu(kCmp, al, 0);
    jne_far(a, fail);
    reg(a, write, 0xB0, 0x07);
    for (uint8_t slot : {0, 4, 8, 12}) {
      reg(a, write, static_cast<uint8_t>(0x30 + slot), 0x01);
      reg(a, write, static_cast<uint8_t>(0x40 + slot), slot == 12 ? 0x00 : 0x7F);
      reg(a, write, static_cast<uint8_t>(0x50 + slot), 0x1F);
      reg(a, write, static_cast<uint8_t>(0x60 + slot), 0x00);
      reg(a, write, static_cast<uint8_t>(0x70 + slot), 0x00);
      reg(a, write, static_cast<uint8_t>(0x80 + slot), 0x0F);
    }
  }
  if (spec.detect_fails) a.jmp_near(fail);
  a.mov(ax, 0);
  a.retf();
  a.bind(fail);
  a.mov(ax, 1);
  a.retf();

  // Entry 1: the command (code nearest the return address).
  const uint16_t entry1 = a.here();
  Label off = a.label(), done = a.label();
  a.push(bp);
  a.mov(bp, sp);
  count_call(a, kDrvCommands);
  a.mov(ax, mem(bp, 6));
  a.prefix(cs);
  a.mov(mem(kDrvLastCode), ax);
  if (spec.halt_code >= 0) {
    Label go = a.label();
    a.alu(kCmp, ax, static_cast<uint16_t>(spec.halt_code));
    a.jcc(kNe, go);
    a.hlt();
    a.bind(go);
  }
  if (spec.string_code >= 0) {
    Label go = a.label();
    a.alu(kCmp, ax, static_cast<uint16_t>(spec.string_code));
    a.jcc(kNe, go);
    a.push(es);
    a.mov(bx, static_cast<uint16_t>(kDrvStringLinear >> 4));
    a.mov(es, bx);
    a.cld();
    for (int32_t r = 0; r < spec.string_rounds; ++r) {
      a.mov(si, 0);
      a.mov(di, 0);
      a.mov(cx, spec.string_bytes);
      a.rep();
      a.movsb();
      a.mov(di, 0);
      a.mov(cx, spec.string_bytes);
      a.rep();
      a.stosb();
    }
    a.pop(es);
    a.bind(go);
  }
  a.alu(kCmp, ax, 2);
  a.jcc(kB, off);
  a.alu(kCmp, ax, 45);
  a.jcc(kAe, done);
  a.mov(bx, ax);
  a.shift(kShl, bx, 1);
  a.prefix(cs);
  a.mov(ax, mem(bx, kTable));
  a.call(start);
  a.jmp(done);
  a.bind(off);
  a.call(stop);
  a.bind(done);
  a.pop(bp);
  a.mov(ax, 0);
  a.retf();

  // Entry 3: the tick; entry 4: the fast tick; the others return at once.
  const uint16_t entry3 = a.here();
  count_call(a, kDrvTicks);
  a.prefix(cs);
  a.mov(ax, mem(kDrvAnswer));
  a.retf();
  const uint16_t entry4 = a.here();
  count_call(a, kDrvFastTicks);
  a.retf();
  const uint16_t idle = a.here();
  a.retf();

  std::vector<uint8_t> module = a.finish();
  const uint32_t size = spec.size != 0 ? spec.size : dos_driver_size(kind);
  const uint32_t module_size = size - kHeaderBytes;
  module.resize(module_size, 0);
  put16(module, 40, 0);  // the code segment, relocated to 1000h
  put16(module, 46, spec.magic);
  put16(module, 48, spec.entry_count);
  for (int e = 0; e < 11; ++e) {
    uint16_t at = e == 0 ? entry0 : e == 1 ? entry1 : e == 3 ? entry3 : e == 4 ? entry4 : idle;
    if (e == spec.entry_past_end) at = static_cast<uint16_t>(module_size);
    put16(module, 50 + 2 * e, at);
  }

  std::vector<uint8_t> file(kHeaderBytes + module.size(), 0);
  std::copy(module.begin(), module.end(), file.begin() + kHeaderBytes);
  file[0] = 'M';
  file[1] = 'Z';
  put16(file, 2, size % 512);
  put16(file, 4, (size + 511) / 512);
  put16(file, 6, spec.reloc_past_end ? 2 : 1);  // the code segment's, and one ending past the module
  put16(file, 8, kHeaderBytes / 16);
  put16(file, 0x18, 0x1C);
  put16(file, 0x1C, 40);
  if (spec.reloc_past_end) put16(file, 0x20, module_size - 1);
  return file;
}
