; undercart: loads into the RAM under the cartridge window, $A000 up to
; $BFFF, which the menu can write because it switches the cartridge off
; while it loads. Its text stands at the very end of that RAM.

        .include "atari.inc"

        .segment "LOADHDR"
        .word   $FFFF
        seg_header "HIGH"

        .segment "HIGH"
start:  show_screen dlist
        lda     #$C4            ; green
        sta     COLOR2
        sta     COLOR4
        lda     #$0E
        sta     COLOR1
forever:
        jmp     forever

dlist:  .byte   $70, $70, $70, $70, $70, $70, $70, $70, $70, $70, $70
        .byte   $42, <text, >text
        .byte   $41, <dlist, >dlist

        .res    $1FD8 - (* - start), $00 ; the text's 40 cells end at $BFFF
text:   text_line "    RUNNING IN RAM AT $A000-$BFFF"

        seg_header "RUN"
        .segment "RUN"
        .word   start
