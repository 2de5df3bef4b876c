; A display list with a display list interrupt on its third line, whose
; routine (through VDSLST) sets the border colour at the next line and
; counts; after ten frames it has run at least nine times.
        .include "os.inc"

        .segment "CODE"
        .word   $FFFF
        .word   start, last - 1
        .org    $2000
start:  lda     #$00
        sta     $80
        lda     #<dli
        sta     VDSLST
        lda     #>dli
        sta     VDSLST+1
        wait_frames 1
        lda     #<dlist
        sta     SDLSTL
        lda     #>dlist
        sta     SDLSTL+1
        lda     #$C0            ; display list interrupts and the vertical blank
        sta     NMIEN
        wait_frames 10
        at_least $80, 9, fail
        ends
dli:    pha
        lda     #$34
        sta     WSYNC
        sta     COLBK
        inc     $80
        pla
        rti
dlist:  .byte   $70, $70, $F0, $70
        .byte   $41
        .word   dlist
last:
        .reloc
        run_at  start
