; Nothing but INIT routines: code at $2000 that sets a colour and returns,
; called through INITAD; no segment sets RUNAD, and the builder adds no run
; segment, as INITAD is set.
        .include "atari.inc"

        .segment "CODE"
        .word   $FFFF
        .word   init, finish - 1
        .org    $2000
init:   lda     #$26
        sta     COLOR2
        rts
finish:
        .reloc
        .word   $02E2, $02E3
        .word   init
