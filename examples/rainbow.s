; rainbow: a text line over colour bars that the program draws itself, one
; border colour per scan line, from the scan-line counter.

        .include "atari.inc"

        .segment "LOADHDR"
        .word   $FFFF
        seg_header "MAIN"

        .segment "MAIN"
start:  show_screen dlist
        lda     #$00
        sta     COLOR2
        lda     #$0E
        sta     COLOR1
bars:   lda     VCOUNT          ; two scan lines per count
        asl     a
        sta     WSYNC
        sta     COLBK
        jmp     bars

dlist:  .byte   $70, $70, $70, $70, $70, $70, $70, $70, $70, $70, $70
        .byte   $42, <text, >text
        .byte   $41, <dlist, >dlist
text:   text_line "          OVER THE RAINBOW"

        seg_header "RUN"
        .segment "RUN"
        .word   start
