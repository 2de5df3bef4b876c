; A standard 16 KB cartridge ROM for the tests, its init in the lower half
; ($8000..$9FFF) and its start in the upper half, so a test sees that the
; lower half was in place before the ROM was entered, and how it was
; started.
;   init ($8000): counts its calls at INIT_CALLS and copies RAMTOP, RAMSIZ,
;          TRAMSZ, CARTCK, WARMST and PORTB to SEEN.. (SEEN+5)
;   start ($A000): stores START_MARK at STARTED, or START_EARLY when the
;          init has not run before it, calls `mark` in the lower half, which
;          stores LOWER_MARK at LOWER_SEEN, and loops at `idle` ($A011)
; The lower half holds a table of 256 bytes that are no two alike after the
; code, so that a copy with a byte wrong or out of place shows.
; Assembled with -D FLAGS=n for the trailer's CARTFG (default $04: start at
; CARTCS), and -D TOUCH=1 for a `mark` that reads $D5FF (which switches the
; cartridge off under the running ROM).

        .include "rom_notes.inc"

LOWER_SEEN      = $0691
START_EARLY     = $5A
LOWER_MARK      = $C3

        .segment "LOWER"
        init_notes

; mark: the start's call into the lower half.
mark:   lda     #LOWER_MARK
        sta     LOWER_SEEN
.ifdef TOUCH
        lda     $D5FF
.endif
        rts

table:
        .repeat 256, i
        .byte   (i * 97 + 13) .mod 256
        .endrepeat

        .segment "CODE"
; start: what CARTCS names.
start:  lda     INIT_CALLS
        beq     early
        lda     #START_MARK
        bne     note
early:  lda     #START_EARLY
note:   sta     STARTED
        jsr     mark
idle:   jmp     idle

        .assert idle = $A011, error, "the tests find idle at $A011"
        .export idle, init, start, mark

        rom_trailer
