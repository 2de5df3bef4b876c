; 32 segments of 32 KB at $2000 and a RUNAD segment.
        .segment "CODE"
        .word   $FFFF
        .repeat 32, i
        .word   $2000, $9FFF
        .res    $8000, i
        .endrepeat
        .word   $02E0, $02E1
        .word   $2000
