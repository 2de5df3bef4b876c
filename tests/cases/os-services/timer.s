; POKEY's timer 1 through VTIMR1: AUDF1 $FF at 64 kHz, an interrupt every
; 7,168 cycles, some 41 in ten frames; the program asks for 30.
        .include "os.inc"

        .segment "CODE"
        .word   $FFFF
        .word   start, last - 1
        .org    $2000
start:  lda     #$00
        sta     $80
        lda     #<tick
        sta     VTIMR1
        lda     #>tick
        sta     VTIMR1+1
        lda     #$00
        sta     AUDCTL
        lda     #$FF
        sta     AUDF1
        lda     POKMSK
        ora     #$01
        sta     POKMSK
        sta     IRQEN
        sta     STIMER
        wait_frames 10
        at_least $80, 30, fail
        ends
tick:   inc     $80
        pla
        rti
last:
        .reloc
        run_at  start
