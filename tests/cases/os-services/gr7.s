; GRAPHICS 7 from an INIT routine, the way a program that hard-codes its
; screen relies on it: S: opened on IOCB 6 with a text window, the screen
; 4,000 bytes and the display list 4,190 bytes below RAMTOP ($9060 and
; $8FA2 below $A000), a point put in colour 2 and read back by GET and from
; the screen's byte.
        .include "os.inc"
        .include "screen.inc"

        .segment "CODE"
        .word   $FFFF
        .word   start, last - 1
        .org    $2000
start:  jmp     start
init:   graphics 7, $1C
        cpy     #1
        jne     fail
        expect  DINDEX, 7, fail
        expect  SAVMSC, $60, fail
        lda     RAMTOP
        sec
        sbc     #$10
        cmp     SAVMSC+1
        jne     fail
        expect  SDLSTL, $A2, fail
        lda     RAMTOP
        sec
        sbc     #$11
        cmp     SDLSTL+1
        jne     fail
        at      10, 5
        plot    2
        cpy     #1
        jne     fail
        at      10, 5
        locate
        cmp     #2
        jne     fail
        ldy     #5 * 40 + 2     ; point 10 of row 5: the third of byte 2
        lda     (SAVMSC),y
        cmp     #$08
        jne     fail
        rts
fail:   .byte   $02
screen_name:
        .byte   "S:", $9B
last:
        .reloc
        init_at init
        run_at  start
