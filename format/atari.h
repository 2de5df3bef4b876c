// The Atari XL/XE's hardware registers and operating-system locations that
// this project uses, named once on the C++ side. The names and values are
// those of the menu's include files (menu/hardware.inc, menu/os.inc); a test
// checks every name the menu assembles against this header through ld65's
// label file. Locations the menu does not use (the test machine's stand-in
// OS needs more of the screen editor, for one) are named here too, in the
// same words.
#pragma once

#include <cstdint>

namespace atari {

// --- Memory map ----------------------------------------------------------------

// The chips' registers, and the OS ROM around them (while PORTB bit 0 is set).
constexpr uint16_t ioFirst = 0xD000, ioLast = 0xD7FF;
constexpr uint16_t osRomFirst = 0xC000, osRomLast = 0xFFFF;
// The page of each chip's registers, which repeat through it ($D500 is the
// cartridge's: cartridge.h).
constexpr uint16_t GTIA = 0xD000, POKEY = 0xD200, PIA = 0xD300, ANTIC = 0xD400;

// --- GTIA ------------------------------------------------------------------------

constexpr uint16_t TRIG0 = 0xD010;  // joystick 1 fire, 0 while held (read)
constexpr uint16_t TRIG1 = 0xD011;  // joystick 2 fire
constexpr uint16_t TRIG2 = 0xD012;
constexpr uint16_t TRIG3 = 0xD013;  // 1 while the cartridge is on, 0 while off
constexpr uint16_t PAL = 0xD014;    // bits 1..3 clear on a PAL machine
constexpr uint8_t PAL_NTSC_BITS = 0x0E;
constexpr uint16_t COLPM0 = 0xD012, COLPM1 = 0xD013, COLPM2 = 0xD014, COLPM3 = 0xD015;  // (write)
constexpr uint16_t COLPF0 = 0xD016;
constexpr uint16_t COLPF1 = 0xD017;  // luminance of lit pixels in the hi-res modes
constexpr uint16_t COLPF2 = 0xD018;  // their background and hue
constexpr uint16_t COLPF3 = 0xD019;
constexpr uint16_t COLBK = 0xD01A;
constexpr uint16_t CONSOL = 0xD01F;  // bit 0 START, 1 SELECT, 2 OPTION; 0 when held
constexpr uint8_t CONSOL_SELECT = 0x02;  // CONSOL bit of SELECT
constexpr uint8_t CONSOL_OPTION = 0x04;  // CONSOL bit of OPTION
constexpr uint8_t CONSOL_KEYS = 0x07;    // the bits of all three: all set when none is held
// Whole CONSOL values of one key held alone.
constexpr uint8_t CONSOL_START_ONLY = 6, CONSOL_SELECT_ONLY = 5, CONSOL_OPTION_ONLY = 3;

// --- POKEY -----------------------------------------------------------------------

constexpr uint16_t AUDF1 = 0xD200;   // channel 1's divider; channels 2..4 follow 2 bytes apart
constexpr uint16_t AUDCTL = 0xD208;  // the channels' clocks and joins
constexpr uint16_t STIMER = 0xD209;  // a write restarts the channels' counters (write)
constexpr uint16_t KBCODE = 0xD209;  // code of the key held
constexpr uint16_t RANDOM = 0xD20A;  // a new random byte at every read
constexpr uint16_t IRQEN = 0xD20E;   // interrupt enable (write); bit 6 the keyboard's
constexpr uint16_t IRQST = 0xD20E;   // interrupt status (read): a bit is 0 while its interrupt is pending
// IRQEN and IRQST bits of the interrupts the stand-in OS dispatches.
constexpr uint8_t IRQ_TIMER1 = 0x01, IRQ_TIMER2 = 0x02, IRQ_TIMER4 = 0x04, IRQ_KEYBOARD = 0x40;
constexpr uint16_t SKSTAT = 0xD20F;  // bit 2 is 0 while a key is held
constexpr uint8_t SKSTAT_KEY = 0x04;

// --- PIA ---------------------------------------------------------------------------

constexpr uint16_t PORTA = 0xD300;  // joysticks 1 (bits 0..3) and 2 (bits 4..7)
constexpr uint16_t PORTB = 0xD301;  // bit 0 clear: OS ROM off; bit 1 set: BASIC ROM off
constexpr uint8_t PORTB_BASIC_OFF = 0x02;
constexpr uint16_t PACTL = 0xD302;  // port A control: bit 2 set, PORTA is the data register, clear its direction
constexpr uint16_t PBCTL = 0xD303;  // port B control, the same for PORTB
constexpr uint8_t PIA_CTL_DATA = 0x04;  // the control bit that puts the data register at the port's address
// A control register as the OS sets it: the data register at the port's
// address, the peripheral line CA2/CB2 an output held high, no interrupt.
constexpr uint8_t PIA_CTL_OS = 0x3C;
// Port B with every line high, as its pull-ups hold it at power-on: the
// OS ROM on, BASIC and the self-test ROM off, the main RAM.
constexpr uint8_t PORTB_POWER_ON = 0xFF;
// Whole PORTA values: one stick pushed, the other centred.
constexpr uint8_t STICK1_DOWN = 0xFD, STICK2_DOWN = 0xDF, STICK1_UP = 0xFE, STICK2_UP = 0xEF;
constexpr uint8_t STICK1_LEFT = 0xFB, STICK2_LEFT = 0xBF, STICK1_RIGHT = 0xF7, STICK2_RIGHT = 0x7F;

// --- ANTIC -------------------------------------------------------------------------

constexpr uint16_t DMACTL = 0xD400;  // DMA control; 0 stops the display at once
constexpr uint16_t CHACTL = 0xD401;
constexpr uint16_t DLISTL = 0xD402, DLISTH = 0xD403;
constexpr uint16_t CHBASE = 0xD409;  // font page
constexpr uint16_t WSYNC = 0xD40A;   // a write halts the CPU until horizontal blank
constexpr uint16_t VCOUNT = 0xD40B;  // scan line, halved
constexpr uint16_t NMIEN = 0xD40E, NMIST = 0xD40F;
constexpr uint16_t NMIRES = 0xD40F;  // a write clears NMIST

// --- Operating-system variables ------------------------------------------------

constexpr uint16_t CASINI = 0x0002;  // cassette initialisation vector
constexpr uint16_t WARMST = 0x0008;  // $FF after a warm start, 0 after a cold one
constexpr uint16_t BOOTQ = 0x0009;   // BOOT?: which initialisation vectors a reset calls
constexpr uint16_t DOSVEC = 0x000A;  // DOS start vector
constexpr uint16_t DOSINI = 0x000C;  // disk initialisation vector
constexpr uint16_t APPMHI = 0x000E;  // the highest address a program uses; no screen goes below it
constexpr uint16_t POKMSK = 0x0010;  // the OS's copy of IRQEN
constexpr uint16_t RTCLOK = 0x0012;  // frame counter, 3 bytes, high byte first
constexpr uint16_t CRITIC = 0x0042;  // not 0: the vertical blank runs its short form
constexpr uint16_t LMARGN = 0x0052, RMARGN = 0x0053;  // the screen editor's margins
constexpr uint16_t ROWCRS = 0x0054, COLCRS = 0x0055;  // its cursor (COLCRS 2 bytes)
constexpr uint16_t DINDEX = 0x0057;  // the screen's mode
constexpr uint16_t SAVMSC = 0x0058;  // the screen's first byte
constexpr uint16_t OLDROW = 0x005A, OLDCOL = 0x005B, OLDCHR = 0x005D;
constexpr uint16_t OLDADR = 0x005E;  // the cell under the cursor (2 bytes)
constexpr uint16_t RAMTOP = 0x006A;  // page above the last RAM page
constexpr uint16_t TRAMSZ = 0x0006;  // 1 when the OS found a cartridge at power-on

// The OS's RAM vectors and timers, which its interrupt handlers go through.
constexpr uint16_t VDSLST = 0x0200;  // display list interrupt
constexpr uint16_t VPRCED = 0x0202, VINTER = 0x0204;  // the PIA's interrupts
constexpr uint16_t VBREAK = 0x0206;  // BRK, entered with A pushed
constexpr uint16_t VKEYBD = 0x0208;  // keyboard interrupt, entered with A pushed
constexpr uint16_t VSERIN = 0x020A, VSEROR = 0x020C, VSEROC = 0x020E;  // serial interrupts
constexpr uint16_t VTIMR1 = 0x0210, VTIMR2 = 0x0212, VTIMR4 = 0x0214;  // POKEY timers, A pushed
constexpr uint16_t VIMIRQ = 0x0216;  // every IRQ, before the OS dispatches it
constexpr uint16_t CDTMV1 = 0x0218;  // system timers 1..5, 2 bytes each, counted by the vertical blank
constexpr uint16_t VVBLKI = 0x0222;  // vertical blank, immediate part (A, X, Y pushed)
constexpr uint16_t VVBLKD = 0x0224;  // vertical blank, deferred part
constexpr uint16_t CDTMA1 = 0x0226, CDTMA2 = 0x0228;  // called when timer 1 or 2 runs out
constexpr uint16_t CDTMF3 = 0x022A, CDTMF4 = 0x022C, CDTMF5 = 0x022E;  // 0 when timer 3..5 runs out
constexpr uint16_t BRKKY = 0x0236;   // the BREAK key's interrupt
constexpr uint16_t SDMCTL = 0x022F;  // shadow of DMACTL
constexpr uint16_t SDLSTL = 0x0230, SDLSTH = 0x0231;  // shadow of the display list address
constexpr uint16_t COLDST = 0x0244;  // 0: a reset is a warm start
constexpr uint16_t COLOR0 = 0x02C4, COLOR1 = 0x02C5, COLOR2 = 0x02C6, COLOR3 = 0x02C7;
constexpr uint16_t COLOR4 = 0x02C8;  // shadows of COLPF0..COLPF3 and COLBK
constexpr uint16_t RUNAD = 0x02E0;   // run address of the binary-load standard
constexpr uint16_t INITAD = 0x02E2;  // initialisation address of the binary-load standard
constexpr uint16_t RAMSIZ = 0x02E4;  // the RAM size the OS found, in pages
constexpr uint16_t MEMTOP = 0x02E5;  // top of free memory
constexpr uint16_t CRSINH = 0x02F0;  // cursor inhibit
constexpr uint16_t CHACT = 0x02F3;   // shadow of CHACTL
constexpr uint16_t CHBAS = 0x02F4;   // shadow of CHBASE
constexpr uint16_t CH = 0x02FC;      // key code from the keyboard interrupt, $FF: none
constexpr uint16_t DSPFLG = 0x02FE;  // show control characters
constexpr uint16_t ESCFLG = 0x02A2;  // $80: the next character is shown (after ESC)
constexpr uint16_t LOGMAP = 0x02B2;  // the editor's logical line starts, a bit a row (4 bytes)
constexpr uint16_t BOTSCR = 0x02BF;  // the rows of the editor's screen (24; 4 with a text window, 0 without)
constexpr uint16_t TXTROW = 0x0290, TXTCOL = 0x0291;  // the text window's cursor (TXTCOL 2 bytes)
constexpr uint16_t TINDEX = 0x0293;  // the text window's mode (0)
constexpr uint16_t TXTMSC = 0x0294;  // the text window's first byte (2 bytes)
constexpr uint16_t GPRIOR = 0x026F;  // shadow of PRIOR; bits 6-7 pick GTIA's modes (GRAPHICS 9..11)
constexpr uint16_t ATACHR = 0x02FB;  // the last byte S: put or got

// CIO's eight I/O control blocks of 16 bytes; IOCB 0 is the screen editor's.
constexpr uint16_t IOCB = 0x0340;
constexpr uint16_t IOCB_SIZE = 16;
// Offsets of a block's fields.
constexpr uint16_t ICHID = 0, ICDNO = 1, ICCOM = 2, ICSTA = 3, ICBAL = 4, ICBAH = 5;
constexpr uint16_t ICPTL = 6, ICPTH = 7, ICBLL = 8, ICBLH = 9, ICAX1 = 10, ICAX2 = 11;
constexpr uint16_t ICCOM0 = IOCB + ICCOM, ICBAL0 = IOCB + ICBAL;
constexpr uint16_t ICAX1_0 = IOCB + ICAX1, ICAX2_0 = IOCB + ICAX2;
constexpr uint8_t CIO_OPEN = 0x03, CIO_CLOSE = 0x0C;
constexpr uint8_t CIO_GET_RECORD = 0x05, CIO_GET_CHARS = 0x07;
constexpr uint8_t CIO_PUT_RECORD = 0x09, CIO_PUT_CHARS = 0x0B;
constexpr uint8_t CIO_STATUS = 0x0D;
constexpr uint8_t CIO_READ = 0x04, CIO_WRITE = 0x08;  // ICAX1 bits of an open
constexpr uint8_t CIO_READ_WRITE = 0x0C;  // ICAX1 of an open for reading and writing
constexpr uint8_t EOL = 0x9B;             // ATASCII end of line

constexpr uint16_t CARTCK = 0x03EB;  // the cartridge's checksum, taken at power-on
constexpr uint16_t BASICF = 0x03F8;  // 1: BASIC stays off across a reset
constexpr uint16_t GINTLK = 0x03FA;  // the OS's copy of TRIG3

// The cartridge header at $BFFA..$BFFF, as the OS reads it at power-on (the
// values this cartridge puts there are the format's: cartridge.h).
constexpr uint16_t CARTCS = 0xBFFA;  // start address
constexpr uint16_t CART = 0xBFFC;    // 0 says a cartridge is present
constexpr uint16_t CARTFG = 0xBFFD;  // flags: CARTFG_BOOT, CARTFG_START, CARTFG_DIAGNOSTIC
constexpr uint16_t CARTAD = 0xBFFE;  // initialisation address
constexpr uint8_t CARTFG_BOOT = 0x01;        // boot the disk before the start
constexpr uint8_t CARTFG_START = 0x04;       // start at CARTCS
constexpr uint8_t CARTFG_DIAGNOSTIC = 0x80;  // a diagnostic cartridge: JMP (CARTAD) at once
// The bytes the OS sums into CARTCK: the last 16 of the window.
constexpr uint16_t CARTCK_FIRST = 0xBFF0, CARTCK_LAST = 0xBFFF;

// --- Operating-system entries --------------------------------------------------

constexpr uint16_t CIOV = 0xE456;    // CIO: X = 16 * IOCB
constexpr uint16_t SETVBV = 0xE45C;  // set a timer (A 1..5) or VVBLKI (6) or VVBLKD (7) to X (high), Y (low)
constexpr uint16_t SYSVBV = 0xE45F;  // the OS's vertical blank, for a VVBLKI routine to end in
constexpr uint16_t XITVBV = 0xE462;  // the vertical blank's end, for a VVBLKD routine to end in
constexpr uint16_t WARMSV = 0xE474;  // warm start
constexpr uint16_t COLDSV = 0xE477;  // cold start

}  // namespace atari
