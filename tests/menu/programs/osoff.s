; osoff: a program that switches the OS off at its first instruction, as
; many games and demos do: interrupts masked, the vertical blank off and the
; OS ROM replaced by RAM. It keeps the display it found, and makes it show:
; the font now comes from RAM at $E000 (CHBASE $E0), so it fills the glyph
; of the blank, internal code 0, and every cell of the cleared screen lights
; up. $0600 = 1 once done.
        .include "program.inc"

        program start

        .segment "MAIN"
start:  sei
        lda     #0
        sta     NMIEN
        lda     PORTB
        and     #$FE
        sta     PORTB
        ldx     #7
        lda     #$FF
glyph:  sta     $E000,x
        dex
        bpl     glyph
        lda     #1
        sta     $0600
idle:   jmp     idle
