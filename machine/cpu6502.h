// NMOS 6502 core: the 151 documented opcodes and the stable undocumented
// ones (below), decimal mode as the NMOS part does it, and cycle counts
// including page crossings and taken branches.
//
// The stable undocumented opcodes, as the NMOS part executes them:
//   SLO RLA SRE RRA DCP ISC  a shift, rotate, decrement or increment of
//       memory, then ORA, AND, EOR, ADC, CMP or SBC of the new value (RRA
//       adds with the carry the rotate left, decimal mode included); in the
//       seven modes of the read-modify-write instructions, with their
//       cycles: zp 5, zp,X 6, abs 6, abs,X 7, abs,Y 7, (zp,X) 8, (zp),Y 8.
//   LAX  LDA and LDX in one (zp, zp,Y, abs, abs,Y, (zp,X), (zp),Y).
//   SAX  stores A AND X, no flag changed (zp, zp,Y, abs, (zp,X)).
//   ANC #  AND, then C = N.    ALR #  AND, then LSR A.
//   ARR #  AND, then ROR A; C = bit 6 and V = bit 6 EOR bit 5 of the
//       result. With D set the NMOS part also adjusts each digit of it
//       (the high one with C) as its decimal adder would, N taken from the
//       carry in, Z and V from the binary result.
//   SBX #  X = (A AND X) - operand, C and N, Z as CMP sets them.
//   SBC # at $EB, as at $E9.
//   NOPs with operands: implied ($1A $3A $5A $7A $DA $FA), immediate ($80
//       $82 $89 $C2 $E2), zp ($04 $44 $64), zp,X ($14 $34 $54 $74 $D4 $F4),
//       abs ($0C), abs,X ($1C $3C $5C $7C $DC $FC, a cycle more on a page
//       crossing). Those with a memory operand read it, as the part does.
// The others are not executed (step() returns 0): the JAMs, which halt the
// part, and the unstable ones whose result depends on the chip and the
// bus ($8B ANE, $AB LXA, $93 $9F SHA, $9B TAS, $9C SHY, $9E SHX, $BB LAS).
//
// The core is a template over its bus so that memory accesses inline:
//   uint8_t read(uint16_t addr);
//   void write(uint16_t addr, uint8_t value);
//   void jsr(uint16_t from, uint16_t target);   // told of every JSR
// Indexed accesses make the NMOS part's dummy read of the uncorrected
// address where it makes one (page crossings of reads, every indexed store
// and read-modify-write), and read-modify-write instructions write the old
// value before the new one, so that I/O registers see what they would.
#pragma once

#include <cstdint>

namespace machine {

namespace flag {
constexpr uint8_t C = 0x01, Z = 0x02, I = 0x04, D = 0x08, B = 0x10, U = 0x20, V = 0x40, N = 0x80;
}

template <class Bus>
class Cpu6502 {
 public:
  explicit Cpu6502(Bus& bus) : bus_(&bus) {}
  // A copy of the machine's CPU works on the copy's bus.
  void attach(Bus& bus) { bus_ = &bus; }

  uint8_t a = 0, x = 0, y = 0, s = 0xFF, p = flag::U | flag::I;
  uint16_t pc = 0;

  // Executes one instruction. Returns its cycles, or 0 for an opcode the
  // core does not execute (a JAM or an unstable one; pc stays on it).
  int step();

  // Takes an interrupt: pushes pc and p (B clear), sets I, jumps through
  // the vector. Returns 7, the cycles it takes.
  int interrupt(uint16_t vector) {
    push(pc >> 8);
    push(pc & 0xFF);
    push((p & ~flag::B) | flag::U);
    p |= flag::I;
    pc = read16(vector);
    return 7;
  }

  void push(uint8_t v) { bus_->write(0x0100 | s, v); s--; }
  uint8_t pull() { s++; return bus_->read(0x0100 | s); }

 private:
  Bus* bus_;

  uint8_t rd(uint16_t a) { return bus_->read(a); }
  void wr(uint16_t a, uint8_t v) { bus_->write(a, v); }
  uint16_t read16(uint16_t a) { return rd(a) | (rd(uint16_t(a + 1)) << 8); }
  uint8_t fetch() { return rd(pc++); }
  uint16_t fetch16() { uint16_t v = read16(pc); pc += 2; return v; }

  void nz(uint8_t v) { p = (p & ~(flag::N | flag::Z)) | (v & flag::N) | (v ? 0 : flag::Z); }
  void setFlag(uint8_t f, bool on) { p = on ? (p | f) : (p & ~f); }

  // Effective addresses. `extra` gains 1 on a page crossing for reads.
  uint16_t zpX() { return uint8_t(fetch() + x); }
  uint16_t zpY() { return uint8_t(fetch() + y); }
  uint16_t absIdxRead(uint8_t idx, int& extra) {
    uint16_t base = fetch16();
    uint16_t ea = base + idx;
    if ((base ^ ea) & 0xFF00) { rd((base & 0xFF00) | (ea & 0xFF)); extra = 1; }
    return ea;
  }
  uint16_t absIdxWrite(uint8_t idx) {
    uint16_t base = fetch16();
    uint16_t ea = base + idx;
    rd((base & 0xFF00) | (ea & 0xFF));
    return ea;
  }
  uint16_t indX() {
    uint8_t z = fetch() + x;
    return rd(z) | (rd(uint8_t(z + 1)) << 8);
  }
  uint16_t indYbase() {
    uint8_t z = fetch();
    return rd(z) | (rd(uint8_t(z + 1)) << 8);
  }
  uint16_t indYRead(int& extra) {
    uint16_t base = indYbase();
    uint16_t ea = base + y;
    if ((base ^ ea) & 0xFF00) { rd((base & 0xFF00) | (ea & 0xFF)); extra = 1; }
    return ea;
  }
  uint16_t indYWrite() {
    uint16_t base = indYbase();
    uint16_t ea = base + y;
    rd((base & 0xFF00) | (ea & 0xFF));
    return ea;
  }

  void adc(uint8_t v) {
    unsigned c = p & flag::C;
    if (p & flag::D) {
      // NMOS decimal addition: Z from the binary sum, N and V from the
      // intermediate result before the high digit is adjusted.
      unsigned bin = a + v + c;
      int lo = (a & 0x0F) + (v & 0x0F) + c;
      if (lo >= 0x0A) lo = ((lo + 0x06) & 0x0F) + 0x10;
      int r = (a & 0xF0) + (v & 0xF0) + lo;
      setFlag(flag::Z, (bin & 0xFF) == 0);
      setFlag(flag::N, r & 0x80);
      setFlag(flag::V, (~(a ^ v) & (a ^ r) & 0x80) != 0);
      if (r >= 0xA0) r += 0x60;
      setFlag(flag::C, r >= 0x100);
      a = uint8_t(r);
    } else {
      unsigned r = a + v + c;
      setFlag(flag::V, (~(a ^ v) & (a ^ r) & 0x80) != 0);
      setFlag(flag::C, r > 0xFF);
      a = uint8_t(r);
      nz(a);
    }
  }
  void sbc(uint8_t v) {
    unsigned borrow = (p & flag::C) ? 0 : 1;
    unsigned r = unsigned(a) - v - borrow;
    // Flags are those of the binary subtraction in both modes.
    uint8_t old = a;
    setFlag(flag::V, ((old ^ v) & (old ^ r) & 0x80) != 0);
    setFlag(flag::C, r < 0x100);
    nz(uint8_t(r));
    if (p & flag::D) {
      int lo = (old & 0x0F) - (v & 0x0F) - int(borrow);
      if (lo < 0) lo = ((lo - 0x06) & 0x0F) - 0x10;
      int d = (old & 0xF0) - (v & 0xF0) + lo;
      if (d < 0) d -= 0x60;
      a = uint8_t(d);
    } else {
      a = uint8_t(r);
    }
  }
  void cmp(uint8_t reg, uint8_t v) {
    unsigned r = unsigned(reg) - v;
    setFlag(flag::C, reg >= v);
    nz(uint8_t(r));
  }
  void bit(uint8_t v) {
    p = (p & ~(flag::N | flag::V | flag::Z)) | (v & (flag::N | flag::V)) | ((a & v) ? 0 : flag::Z);
  }
  uint8_t asl(uint8_t v) { setFlag(flag::C, v & 0x80); v <<= 1; nz(v); return v; }
  uint8_t lsr(uint8_t v) { setFlag(flag::C, v & 1); v >>= 1; nz(v); return v; }
  uint8_t rol(uint8_t v) { uint8_t c = p & flag::C; setFlag(flag::C, v & 0x80); v = (v << 1) | c; nz(v); return v; }
  uint8_t ror(uint8_t v) { uint8_t c = (p & flag::C) << 7; setFlag(flag::C, v & 1); v = (v >> 1) | c; nz(v); return v; }
  uint8_t inc(uint8_t v) { v++; nz(v); return v; }
  uint8_t dec(uint8_t v) { v--; nz(v); return v; }

  int branch(bool take) {
    int8_t off = int8_t(fetch());
    if (!take) return 2;
    uint16_t to = pc + off;
    int c = ((to ^ pc) & 0xFF00) ? 4 : 3;
    pc = to;
    return c;
  }

  template <class Op>
  void rmw(uint16_t ea, Op op) {
    uint8_t v = rd(ea);
    wr(ea, v);
    wr(ea, (this->*op)(v));
  }
  // The undocumented read-modify-write pairs: the memory operation, then
  // the accumulator's with the new value.
  template <class Op>
  uint8_t rmwValue(uint16_t ea, Op op) {
    uint8_t v = rd(ea);
    wr(ea, v);
    v = (this->*op)(v);
    wr(ea, v);
    return v;
  }
  void slo(uint16_t ea) { a |= rmwValue(ea, &Cpu6502::asl); nz(a); }
  void rla(uint16_t ea) { a &= rmwValue(ea, &Cpu6502::rol); nz(a); }
  void sre(uint16_t ea) { a ^= rmwValue(ea, &Cpu6502::lsr); nz(a); }
  void rra(uint16_t ea) { adc(rmwValue(ea, &Cpu6502::ror)); }
  void dcp(uint16_t ea) { uint8_t v = rd(ea); wr(ea, v); v--; wr(ea, v); cmp(a, v); }
  void isc(uint16_t ea) { uint8_t v = rd(ea); wr(ea, v); v++; wr(ea, v); sbc(v); }
  void lax(uint8_t v) { a = x = v; nz(v); }
  void arr(uint8_t v) {
    const uint8_t t = a & v;
    const uint8_t carryIn = p & flag::C;
    uint8_t r = uint8_t((t >> 1) | (carryIn << 7));
    if (!(p & flag::D)) {
      nz(r);
      setFlag(flag::C, r & 0x40);
      setFlag(flag::V, ((r >> 6) ^ (r >> 5)) & 1);
      a = r;
      return;
    }
    setFlag(flag::N, carryIn);
    setFlag(flag::Z, r == 0);
    setFlag(flag::V, (t ^ r) & 0x40);
    if ((t & 0x0F) + (t & 0x01) > 0x05) r = uint8_t((r & 0xF0) | ((r + 0x06) & 0x0F));
    const bool high = (t & 0xF0) + (t & 0x10) > 0x50;
    setFlag(flag::C, high);
    if (high) r = uint8_t(r + 0x60);
    a = r;
  }
};

template <class Bus>
int Cpu6502<Bus>::step() {
  using C = Cpu6502<Bus>;
  int extra = 0;
  uint16_t ea;
  uint8_t op = rd(pc);
  pc++;
  switch (op) {
    // --- loads
    case 0xA9: a = fetch(); nz(a); return 2;
    case 0xA5: a = rd(fetch()); nz(a); return 3;
    case 0xB5: a = rd(zpX()); nz(a); return 4;
    case 0xAD: a = rd(fetch16()); nz(a); return 4;
    case 0xBD: ea = absIdxRead(x, extra); a = rd(ea); nz(a); return 4 + extra;
    case 0xB9: ea = absIdxRead(y, extra); a = rd(ea); nz(a); return 4 + extra;
    case 0xA1: a = rd(indX()); nz(a); return 6;
    case 0xB1: ea = indYRead(extra); a = rd(ea); nz(a); return 5 + extra;
    case 0xA2: x = fetch(); nz(x); return 2;
    case 0xA6: x = rd(fetch()); nz(x); return 3;
    case 0xB6: x = rd(zpY()); nz(x); return 4;
    case 0xAE: x = rd(fetch16()); nz(x); return 4;
    case 0xBE: ea = absIdxRead(y, extra); x = rd(ea); nz(x); return 4 + extra;
    case 0xA0: y = fetch(); nz(y); return 2;
    case 0xA4: y = rd(fetch()); nz(y); return 3;
    case 0xB4: y = rd(zpX()); nz(y); return 4;
    case 0xAC: y = rd(fetch16()); nz(y); return 4;
    case 0xBC: ea = absIdxRead(x, extra); y = rd(ea); nz(y); return 4 + extra;
    // --- stores
    case 0x85: wr(fetch(), a); return 3;
    case 0x95: wr(zpX(), a); return 4;
    case 0x8D: wr(fetch16(), a); return 4;
    case 0x9D: wr(absIdxWrite(x), a); return 5;
    case 0x99: wr(absIdxWrite(y), a); return 5;
    case 0x81: wr(indX(), a); return 6;
    case 0x91: wr(indYWrite(), a); return 6;
    case 0x86: wr(fetch(), x); return 3;
    case 0x96: wr(zpY(), x); return 4;
    case 0x8E: wr(fetch16(), x); return 4;
    case 0x84: wr(fetch(), y); return 3;
    case 0x94: wr(zpX(), y); return 4;
    case 0x8C: wr(fetch16(), y); return 4;
    // --- transfers
    case 0xAA: x = a; nz(x); return 2;
    case 0xA8: y = a; nz(y); return 2;
    case 0x8A: a = x; nz(a); return 2;
    case 0x98: a = y; nz(a); return 2;
    case 0xBA: x = s; nz(x); return 2;
    case 0x9A: s = x; return 2;
    // --- stack
    case 0x48: push(a); return 3;
    case 0x08: push(p | flag::B | flag::U); return 3;
    case 0x68: a = pull(); nz(a); return 4;
    case 0x28: p = (pull() & ~flag::B) | flag::U; return 4;
    // --- arithmetic and logic
#define ALU(base, expr)                                                   \
    case base + 0x09: { uint8_t v = fetch(); expr; return 2; }            \
    case base + 0x05: { uint8_t v = rd(fetch()); expr; return 3; }        \
    case base + 0x15: { uint8_t v = rd(zpX()); expr; return 4; }          \
    case base + 0x0D: { uint8_t v = rd(fetch16()); expr; return 4; }      \
    case base + 0x1D: { ea = absIdxRead(x, extra); uint8_t v = rd(ea); expr; return 4 + extra; } \
    case base + 0x19: { ea = absIdxRead(y, extra); uint8_t v = rd(ea); expr; return 4 + extra; } \
    case base + 0x01: { uint8_t v = rd(indX()); expr; return 6; }         \
    case base + 0x11: { ea = indYRead(extra); uint8_t v = rd(ea); expr; return 5 + extra; }
    ALU(0x00, a |= v; nz(a))
    ALU(0x20, a &= v; nz(a))
    ALU(0x40, a ^= v; nz(a))
    ALU(0x60, adc(v))
    ALU(0xC0, cmp(a, v))
    ALU(0xE0, sbc(v))
#undef ALU
    case 0xE0: cmp(x, fetch()); return 2;
    case 0xE4: cmp(x, rd(fetch())); return 3;
    case 0xEC: cmp(x, rd(fetch16())); return 4;
    case 0xC0: cmp(y, fetch()); return 2;
    case 0xC4: cmp(y, rd(fetch())); return 3;
    case 0xCC: cmp(y, rd(fetch16())); return 4;
    case 0x24: bit(rd(fetch())); return 3;
    case 0x2C: bit(rd(fetch16())); return 4;
    // --- shifts, increments: accumulator and memory
#define RMW(base, fn)                                                     \
    case base + 0x06: rmw(fetch(), &C::fn); return 5;                     \
    case base + 0x16: rmw(zpX(), &C::fn); return 6;                       \
    case base + 0x0E: rmw(fetch16(), &C::fn); return 6;                   \
    case base + 0x1E: rmw(absIdxWrite(x), &C::fn); return 7;
    RMW(0x00, asl)
    RMW(0x20, rol)
    RMW(0x40, lsr)
    RMW(0x60, ror)
    RMW(0xC0, dec)
    RMW(0xE0, inc)
#undef RMW
    case 0x0A: a = asl(a); return 2;
    case 0x2A: a = rol(a); return 2;
    case 0x4A: a = lsr(a); return 2;
    case 0x6A: a = ror(a); return 2;
    case 0xE8: x++; nz(x); return 2;
    case 0xC8: y++; nz(y); return 2;
    case 0xCA: x--; nz(x); return 2;
    case 0x88: y--; nz(y); return 2;
    // --- flags
    case 0x18: p &= ~flag::C; return 2;
    case 0x38: p |= flag::C; return 2;
    case 0x58: p &= ~flag::I; return 2;
    case 0x78: p |= flag::I; return 2;
    case 0xD8: p &= ~flag::D; return 2;
    case 0xF8: p |= flag::D; return 2;
    case 0xB8: p &= ~flag::V; return 2;
    case 0xEA: return 2;
    // --- the stable undocumented opcodes (see the top of this file)
#define RMW_PAIR(base, fn)                                                \
    case base + 0x07: fn(fetch()); return 5;                              \
    case base + 0x17: fn(zpX()); return 6;                                \
    case base + 0x0F: fn(fetch16()); return 6;                            \
    case base + 0x1F: fn(absIdxWrite(x)); return 7;                       \
    case base + 0x1B: fn(absIdxWrite(y)); return 7;                       \
    case base + 0x03: fn(indX()); return 8;                               \
    case base + 0x13: fn(indYWrite()); return 8;
    RMW_PAIR(0x00, slo)
    RMW_PAIR(0x20, rla)
    RMW_PAIR(0x40, sre)
    RMW_PAIR(0x60, rra)
    RMW_PAIR(0xC0, dcp)
    RMW_PAIR(0xE0, isc)
#undef RMW_PAIR
    case 0xA7: lax(rd(fetch())); return 3;
    case 0xB7: lax(rd(zpY())); return 4;
    case 0xAF: lax(rd(fetch16())); return 4;
    case 0xBF: ea = absIdxRead(y, extra); lax(rd(ea)); return 4 + extra;
    case 0xA3: lax(rd(indX())); return 6;
    case 0xB3: ea = indYRead(extra); lax(rd(ea)); return 5 + extra;
    case 0x87: wr(fetch(), a & x); return 3;
    case 0x97: wr(zpY(), a & x); return 4;
    case 0x8F: wr(fetch16(), a & x); return 4;
    case 0x83: wr(indX(), a & x); return 6;
    case 0x0B: case 0x2B: a &= fetch(); nz(a); setFlag(flag::C, a & 0x80); return 2;
    case 0x4B: a = lsr(a & fetch()); return 2;
    case 0x6B: arr(fetch()); return 2;
    case 0xCB: {
      const uint8_t v = fetch(), ax = a & x;
      setFlag(flag::C, ax >= v);
      x = uint8_t(ax - v);
      nz(x);
      return 2;
    }
    case 0xEB: sbc(fetch()); return 2;
    case 0x1A: case 0x3A: case 0x5A: case 0x7A: case 0xDA: case 0xFA: return 2;
    case 0x80: case 0x82: case 0x89: case 0xC2: case 0xE2: fetch(); return 2;
    case 0x04: case 0x44: case 0x64: rd(fetch()); return 3;
    case 0x14: case 0x34: case 0x54: case 0x74: case 0xD4: case 0xF4: rd(zpX()); return 4;
    case 0x0C: rd(fetch16()); return 4;
    case 0x1C: case 0x3C: case 0x5C: case 0x7C: case 0xDC: case 0xFC:
      ea = absIdxRead(x, extra); rd(ea); return 4 + extra;
    // --- branches
    case 0x10: return branch(!(p & flag::N));
    case 0x30: return branch(p & flag::N);
    case 0x50: return branch(!(p & flag::V));
    case 0x70: return branch(p & flag::V);
    case 0x90: return branch(!(p & flag::C));
    case 0xB0: return branch(p & flag::C);
    case 0xD0: return branch(!(p & flag::Z));
    case 0xF0: return branch(p & flag::Z);
    // --- jumps and subroutines
    case 0x4C: pc = fetch16(); return 3;
    case 0x6C: {
      uint16_t ptr = fetch16();
      // The NMOS part does not carry into the pointer's high byte.
      pc = rd(ptr) | (rd((ptr & 0xFF00) | uint8_t(ptr + 1)) << 8);
      return 5;
    }
    case 0x20: {
      uint16_t from = pc - 1;
      uint16_t target = fetch16();
      uint16_t ret = pc - 1;
      push(ret >> 8);
      push(ret & 0xFF);
      pc = target;
      bus_->jsr(from, target);
      return 6;
    }
    case 0x60: {
      uint16_t lo = pull();
      uint16_t hi = pull();
      pc = uint16_t((lo | (hi << 8)) + 1);
      return 6;
    }
    case 0x00: {
      pc++;  // BRK skips its padding byte
      push(pc >> 8);
      push(pc & 0xFF);
      push(p | flag::B | flag::U);
      p |= flag::I;
      pc = read16(0xFFFE);
      return 7;
    }
    case 0x40: {
      p = (pull() & ~flag::B) | flag::U;
      uint16_t lo = pull();
      uint16_t hi = pull();
      pc = lo | (hi << 8);
      return 6;
    }
    default:
      pc--;
      return 0;
  }
}

}  // namespace machine
