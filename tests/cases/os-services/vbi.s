; SETVBV: an immediate routine chained to the OS's (through the old
; VVBLKI), a deferred one ending in XITVBV, and system timer 3. After ten
; frames each routine has run at least nine times and timer 3 has run out.
        .include "os.inc"

        .segment "CODE"
        .word   $FFFF
        .word   start, last - 1
        .org    $2000
start:  lda     #$00
        sta     $80
        sta     $81
        lda     #$FF
        sta     CDTMF3
        lda     VVBLKI
        sta     chain+1
        lda     VVBLKI+1
        sta     chain+2
        lda     #6
        ldx     #>immediate
        ldy     #<immediate
        jsr     SETVBV
        lda     #7
        ldx     #>deferred
        ldy     #<deferred
        jsr     SETVBV
        lda     #3
        ldx     #0
        ldy     #5
        jsr     SETVBV
        wait_frames 10
        at_least $80, 9, fail
        at_least $81, 9, fail
        lda     CDTMF3
        bne     fail
        ends
immediate:
        inc     $80
chain:  jmp     $FFFF           ; operand: the old VVBLKI
deferred:
        inc     $81
        jmp     XITVBV
last:
        .reloc
        run_at  start
