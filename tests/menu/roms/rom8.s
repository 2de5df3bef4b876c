; A standard 8 KB cartridge ROM for the tests: it notes what the OS gave it
; and that it ran, so a test sees how it was started.
;   init:  counts its calls at INIT_CALLS and copies RAMTOP, RAMSIZ, TRAMSZ,
;          CARTCK, WARMST and PORTB to SEEN.. (SEEN+5)
;   start: stores START_MARK at STARTED and loops at `idle`
; Assembled with -D FLAGS=n for the trailer's CARTFG (default $04: start at
; CARTCS), and -D TOUCH=1 for a start that reads $D5FF (which switches the
; cartridge off under it) before it loops.

RAMTOP          = $6A
TRAMSZ          = $06
WARMST          = $08
CARTCK          = $03EB
RAMSIZ          = $02E4
PORTB           = $D301

INIT_CALLS      = $0680
SEEN            = $0681
STARTED         = $0690
START_MARK      = $A5

.ifndef FLAGS
FLAGS = $04
.endif

        .segment "CODE"
; start: what CARTCS names.
start:  lda     #START_MARK
        sta     STARTED
.ifdef TOUCH
        lda     $D5FF
.endif
idle:   jmp     idle

; init: what CARTAD names; the OS calls it with JSR.
init:   inc     INIT_CALLS
        lda     RAMTOP
        sta     SEEN
        lda     RAMSIZ
        sta     SEEN+1
        lda     TRAMSZ
        sta     SEEN+2
        lda     CARTCK
        sta     SEEN+3
        lda     WARMST
        sta     SEEN+4
        lda     PORTB
        sta     SEEN+5
        rts

        .export idle, init, start

        .segment "TRAILER"
        .word   start                   ; CARTCS
        .byte   $00                     ; CART: a cartridge is present
        .byte   FLAGS                   ; CARTFG
        .word   init                    ; CARTAD
