; A program of 19,000 bytes: filler from $2000, a loop behind it, 18,988
; data bytes in all, and a RUNAD segment. The list names it 26 times:
; 494,000 bytes in all.
        .segment "CODE"
        .word   $FFFF
        .word   $2000, finish - 1
        .org    $2000
        .res    18988 - 3, $55
start:  jmp     start
finish:
        .reloc
        .word   $02E0, $02E1
        .word   start
