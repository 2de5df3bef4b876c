; An INIT routine that closes E: and opens it again, ending in JMP CIOV (as
; Mad Pascal's start-up does). It waits for scan line 200 first, so that the
; OPEN (20,000 cycles on the test machine) takes the vertical blank with it:
; the NMI comes at the loader's return address, pushing over the return
; address the routine has popped, which is no damage to the loader.
        .include "os.inc"

        .segment "CODE"
        .word   $FFFF
        .word   start, last - 1
        .org    $2000
start:  jmp     start
init:   lda     VCOUNT
        cmp     #100
        bne     init
        ldx     #$00
        lda     #CIO_CLOSE
        sta     ICCOM
        jsr     CIOV
        lda     #CIO_OPEN
        sta     ICCOM
        lda     #<device
        sta     ICBAL
        lda     #>device
        sta     ICBAL+1
        lda     #$0C
        sta     ICAX1
        lda     #$00
        sta     ICAX2
        jmp     CIOV
device: .byte   "E:", $9B
last:
        .reloc
        init_at init
        run_at  start
