; GRAPHICS 3 with its text window, then a line to E: (the text window),
; which the stand-in OS does not simulate: the INIT is followed no further.
        .include "os.inc"
        .include "screen.inc"

        .segment "CODE"
        .word   $FFFF
        .word   start, last - 1
        .org    $2000
start:  jmp     start
init:   graphics 3, $1C
        cpy     #1
        jne     fail
        ldx     #$00
        lda     #CIO_PUT_CHARS
        sta     ICCOM
        lda     #0
        sta     ICBLL
        sta     ICBLL+1
        lda     #'A'
        jsr     CIOV
        rts
fail:   .byte   $02
screen_name:
        .byte   "S:", $9B
last:
        .reloc
        init_at init
        run_at  start
