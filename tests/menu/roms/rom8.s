; A standard 8 KB cartridge ROM for the tests: it notes what the OS gave it
; and that it ran, so a test sees how it was started.
;   init:  counts its calls at INIT_CALLS and copies RAMTOP, RAMSIZ, TRAMSZ,
;          CARTCK, WARMST and PORTB to SEEN.. (SEEN+5)
;   start: stores START_MARK at STARTED and loops at `idle`
; Assembled with -D FLAGS=n for the trailer's CARTFG (default $04: start at
; CARTCS), and -D TOUCH=1 for a start that reads $D5FF (which switches the
; cartridge off under it) before it loops.

        .include "rom_notes.inc"

        .segment "CODE"
; start: what CARTCS names.
start:  lda     #START_MARK
        sta     STARTED
.ifdef TOUCH
        lda     $D5FF
.endif
idle:   jmp     idle

        init_notes

        .export idle, init, start

        rom_trailer
