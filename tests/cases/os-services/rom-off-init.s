; An INIT routine switches the OS ROM off, with no copy of it and no NMI
; vector of its own, and returns: the next vertical blank, while the menu
; loads on, takes the NMI through the RAM at $FFFA, which nothing wrote.
        .include "os.inc"

        .segment "CODE"
        .word   $FFFF
        .word   start, last - 1
        .org    $2000
start:  jmp     start
init:   lda     PORTB
        and     #$FE
        sta     PORTB
        rts
last:
        .reloc
        init_at init
        .word   $3000, $3FFF
        .res    $1000, $EA
        run_at  start
