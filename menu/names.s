; The hardware and operating-system names of hardware.inc and os.inc,
; exported so that they stand in the label file of the build: a test checks
; them against the C++ side's names (format/atari.h), by which the test
; machine, its stand-in OS and the checker know the same locations. bank.s
; exports those that are the cartridge format's. Then the page-1 locations
; that the tests find through the label file. Assembles to no bytes.

        .include "hardware.inc"
        .include "os.inc"

        .export DMACTL, CHBASE, WSYNC, VCOUNT
        .export TRIG0, TRIG1, TRIG3, PAL, PAL_NTSC_BITS, COLPF1, COLPF2
        .export CONSOL, CONSOL_SELECT, CONSOL_KEYS
        .export CONSOL_START_ONLY, CONSOL_SELECT_ONLY, CONSOL_OPTION_ONLY
        .export KBCODE, RANDOM, SKSTAT, SKSTAT_KEY
        .export PORTA, PORTB, PORTB_BASIC_OFF, PBCTL, PIA_CTL_OS, PORTB_POWER_ON
        .export STICK1_DOWN, STICK2_DOWN, STICK1_UP, STICK2_UP
        .export STICK1_LEFT, STICK2_LEFT, STICK1_RIGHT, STICK2_RIGHT
        .export NO_BANK

        .export CASINI, BOOTQ, DOSVEC, DOSINI, RTCLOK, CRITIC, RAMTOP, TRAMSZ, RAMSIZ
        .export SDMCTL, SDLSTL, SDLSTH, COLDST, COLOR0, COLOR1, COLOR2, COLOR4
        .export MEMTOP, CHBAS, CH
        .export ICCOM0, ICBAL0, ICAX1_0, ICAX2_0, CIO_OPEN, CIO_CLOSE, CIO_READ_WRITE, EOL
        .export BASICF, GINTLK, CIOV, COLDSV

; The page-1 locations of page1.inc that the tests look at.

        .include "page1.inc"

        .export CHOSEN, MENU_SIZE, LAUNCH_STUB, LAUNCH_STUB_LEN, CALL_TARGET, EXIT_TARGET
