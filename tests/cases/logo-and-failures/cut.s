; A file as some tools write it: a second $FF $FF header before the second
; segment, and a last segment cut short (its header says 256 bytes, the
; file holds 16). The builder drops the inner header and keeps the short
; segment as it is; the menu's loader meets the end of the entry inside it.
        .segment "CODE"
        .word   $FFFF
        .word   start, finish - 1
        .org    $2000
start:  jmp     start
finish:
        .reloc
        .word   $FFFF
        .word   $02E0, $02E1
        .word   start
        .word   $3000, $30FF
        .res    16, $AA
