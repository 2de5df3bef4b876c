; A screen that does not fit: the program says (APPMHI) that it uses the
; RAM up to 4 KB below RAMTOP, so GRAPHICS 7, which takes 4,190 bytes,
; is refused with status $93 and leaves IOCB 6 closed and the screen as
; it was, while GRAPHICS 6, which takes 2,174, opens.
        .include "os.inc"
        .include "screen.inc"

        .segment "CODE"
        .word   $FFFF
        .word   start, last - 1
        .org    $2000
start:  jmp     start
init:   lda     RAMTOP
        sec
        sbc     #$10
        sta     APPMHI+1
        lda     #$00
        sta     APPMHI
        graphics 7, $1C
        cpy     #$93
        jne     fail
        expect  ICHID + S6, $FF, fail
        expect  DINDEX, 0, fail
        graphics 6, $1C
        cpy     #1
        jne     fail
        expect  DINDEX, 6, fail
        rts
fail:   .byte   $02
screen_name:
        .byte   "S:", $9B
last:
        .reloc
        init_at init
        run_at  start
