; hello: one segment at $2000 and no run address; the builder appends the
; run segment that starts it at $2000. Shows a line of text on blue.

        .include "atari.inc"

        .segment "LOADHDR"
        .word   $FFFF
        seg_header "MAIN"

        .segment "MAIN"
start:  show_screen dlist
        lda     #$94            ; blue
        sta     COLOR2
        sta     COLOR4
        lda     #$0E            ; white text
        sta     COLOR1
forever:
        jmp     forever

dlist:  .byte   $70, $70, $70, $70, $70, $70, $70, $70, $70, $70, $70
        .byte   $42, <text, >text
        .byte   $41, <dlist, >dlist
text:   text_line "       HELLO FROM THE CARTRIDGE"
