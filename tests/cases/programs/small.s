; small: a byte of data at $2000, a loop at $2001 and a RUNAD segment, for
; any case to name as ../programs/small.xex.
        .segment "CODE"
        .word   $FFFF
        .word   data, finish - 1
        .org    $2000
data:   .byte   $00
start:  jmp     start
finish:
        .reloc
        .word   $02E0, $02E1
        .word   start
