; segments: an assembly program of six segments with two INIT routines.
; The first INIT copies the table to $0620 as soon as the table is in; the
; second reads the block under the cartridge window, which only the RAM
; there holds. The main program then counts at $0600.

.macro  header area
        .import .ident(.concat("__", area, "_START__")), .ident(.concat("__", area, "_LAST__"))
        .segment .concat(area, "HDR")
        .word   .ident(.concat("__", area, "_START__"))
        .word   .ident(.concat("__", area, "_LAST__")) - 1
.endmacro

        .segment "FILEHDR"
        .word   $FFFF

        header  "CODE"
        .segment "CODE"
main:   inc     $0600
        jmp     main

copy_table:
        ldx     #7
:       lda     table,x
        sta     $0620,x
        dex
        bpl     :-
        rts

read_under:
        lda     under
        sta     $0630
        lda     under+1
        sta     $0631
        rts

        header  "TABLE"
        .segment "TABLE"
table:  .byte   $10, $21, $32, $43, $54, $65, $76, $87

        header  "INIT1"
        .segment "INIT1"
        .word   copy_table

        header  "UNDER"
        .segment "UNDER"
under:  .byte   $C3, $A5
        .res    30, $5A

        header  "INIT2"
        .segment "INIT2"
        .word   read_under

        header  "RUN"
        .segment "RUN"
        .word   main
