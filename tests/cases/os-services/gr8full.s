; GRAPHICS 8+16 from an INIT routine: S: on IOCB 6 without a text window,
; the screen at $8150 and the display list 8,138 bytes below RAMTOP ($8036
; below $A000); the first point and the last one put, the cursor past the
; last row, and the next PUT refused with status $8D.
        .include "os.inc"
        .include "screen.inc"

        .segment "CODE"
        .word   $FFFF
        .word   start, last - 1
        .org    $2000
start:  jmp     start
init:   graphics 8, $0C
        cpy     #1
        jne     fail
        expect  SAVMSC, $50, fail
        lda     RAMTOP
        sec
        sbc     #$1F
        cmp     SAVMSC+1
        jne     fail
        expect  SDLSTL, $36, fail
        lda     RAMTOP
        sec
        sbc     #$20
        cmp     SDLSTL+1
        jne     fail
        at      0, 0
        plot    1
        ldy     #0
        lda     (SAVMSC),y
        cmp     #$80
        jne     fail
        at      319, 191
        plot    1
        cpy     #1
        jne     fail
        expect  ROWCRS, 192, fail
        expect  COLCRS, 0, fail
        plot    1
        cpy     #$8D
        jne     fail
        rts
fail:   .byte   $02
screen_name:
        .byte   "S:", $9B
last:
        .reloc
        init_at init
        run_at  start
