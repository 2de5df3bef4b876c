; fillprint: a program that uses all the RAM it is given and prints through
; the OS. It fills $2000 up to MEMTOP with a pattern (each byte the low byte
; of its address EOR the high byte), prints 30 numbered lines "LINE nn" to
; the screen editor with CIO (PUT RECORD, then PUT CHARS for "END"), and
; counts the bytes of the pattern that changed meanwhile.
;   $0600/$0601  bytes changed, low byte first
;   $0602        1 once done
;   $0603        the last CIO status ($01: success)
        .include "program.inc"

ptr     = $80                   ; the byte being filled or checked
check   = $82                   ; bit 7 set: check instead of fill
number  = $83                   ; the line being printed, 1..30
changed = $0600
done    = $0602
status  = $0603

        program start

        .segment "MAIN"
start:  lda     #0
        sta     changed
        sta     changed+1
        sta     done
        sta     check
        jsr     walk            ; fill
        lda     #1
        sta     number
line:   lda     number          ; the two digits, in ATASCII
        ldx     #'0'
tens:   cmp     #10
        bcc     ones
        sbc     #10
        inx
        bne     tens
ones:   ora     #'0'
        sta     text+6
        stx     text+5
        lda     #PUT_RECORD
        ldy     #<text
        ldx     #40             ; the record ends at its EOL
        jsr     put
        inc     number
        lda     number
        cmp     #31
        bne     line
        lda     #PUT_CHARS
        ldy     #<last
        ldx     #3
        jsr     put
        lda     #$80
        sta     check
        jsr     walk            ; check
        lda     #1
        sta     done
idle:   jmp     idle

; put: CIO command A on IOCB 0 with the buffer at Y (its low byte: the
; texts share a page) and the length X; notes the status.
put:    sta     ICCOM
        sty     ICBAL
        stx     ICBLL
        lda     #>text
        sta     ICBAL+1
        lda     #0
        sta     ICBLL+1
        tax                     ; IOCB 0
        jsr     CIOV
        sty     status
        rts

; walk: fills or checks every byte from $2000 to MEMTOP.
walk:   lda     #<$2000
        sta     ptr
        lda     #>$2000
        sta     ptr+1
        ldy     #0
byte:   lda     ptr
        eor     ptr+1
        bit     check
        bmi     compare
        sta     (ptr),y
        jmp     step
compare:
        cmp     (ptr),y
        beq     step
        inc     changed
        bne     step
        inc     changed+1
step:   lda     ptr             ; MEMTOP done: the end
        cmp     MEMTOP
        lda     ptr+1
        sbc     MEMTOP+1
        bcs     walked
        inc     ptr
        bne     byte
        inc     ptr+1
        jmp     byte
walked: rts

        .assert >text = >last, error, "the texts must share a page"
text:   .byte   "LINE 00", EOL
last:   .byte   "END"
