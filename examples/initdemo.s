; initdemo: code at $2000, then its screen data at $3000 behind a second
; $FF $FF header (which the builder removes), an INITAD segment whose routine
; sets the colours as soon as it is loaded, and a RUNAD segment.

        .include "atari.inc"

        .segment "LOADHDR"
        .word   $FFFF
        seg_header "MAIN"

        .segment "MAIN"
; init: called through INITAD once its segment is in; returns to the loader.
init:   lda     #$26            ; orange
        sta     COLOR2
        lda     #$22
        sta     COLOR4
        lda     #$0C
        sta     COLOR1
        rts

main:   show_screen dlist
forever:
        jmp     forever

        .segment "DATAHDR"
        .word   $FFFF           ; a header inside the file, as some tools write
        .import __DATA_START__, __DATA_LAST__
        .word   __DATA_START__, __DATA_LAST__ - 1

        .segment "DATA"
dlist:  .byte   $70, $70, $70, $70, $70, $70, $70, $70, $70, $70, $70
        .byte   $42, <text, >text
        .byte   $70
        .byte   $02
        .byte   $41, <dlist, >dlist
text:   text_line "  COLOURS SET BY AN INIT SEGMENT"
        text_line "  DATA LOADED FROM A SECOND SEGMENT"

        seg_header "INIT"
        .segment "INIT"
        .word   init
        seg_header "RUN"
        .segment "RUN"
        .word   main
