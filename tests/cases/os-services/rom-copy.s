; An INIT routine copies the OS ROM into the RAM under it, byte by byte with
; the ROM on to read and off to write (interrupts off meanwhile), and
; leaves the ROM off. Then a segment loads code into $D800, under it, which
; the program calls; it waits three frames (vertical blanks through the
; ROM's copy) and spins.
        .include "os.inc"

        .segment "CODE"
        .word   $FFFF
        .word   start, last - 1
        .org    $2000
start:  lda     #$00
        sta     $82
        jsr     under
        wait_frames 3
        at_least $82, 1, fail
        ends
init:   sei
        lda     #$00
        sta     NMIEN
        tay
        sta     $80
        lda     #$C0
        sta     $81
copy:   lda     PORTB
        ora     #$01
        sta     PORTB
        lda     ($80),y
        tax
        lda     PORTB
        and     #$FE
        sta     PORTB
        txa
        sta     ($80),y
        iny
        bne     copy
        inc     $81
        lda     $81
        cmp     #$D0            ; the I/O area has no ROM to copy
        bne     page
        lda     #$D8
        sta     $81
page:   cmp     #$00            ; past $FFFF
        bne     copy
        lda     #$40
        sta     NMIEN
        cli
        rts
last:
        .reloc
        init_at init
        .word   $D800, underLast - 1
        .org    $D800
under:  inc     $82
        rts
underLast:
        .reloc
        run_at  start
