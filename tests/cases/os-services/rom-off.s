; Switches the OS ROM off, with no copy of it and no NMI vector of its own,
; and spins: the next vertical blank takes the NMI through the RAM at
; $FFFA, which nothing wrote. On the Atari it crashes there.
        .include "os.inc"

        .segment "CODE"
        .word   $FFFF
        .word   start, last - 1
        .org    $2000
start:  lda     PORTB
        and     #$FE
        sta     PORTB
spin:   jmp     spin
last:
        .reloc
        run_at  start
