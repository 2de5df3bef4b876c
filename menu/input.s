; Menu input and selection: the menu loop, the input poll, the keyboard test
; and the random pick. Everything is read from the hardware directly.

        .include "bank.inc"
        .include "hardware.inc"
        .include "page1.inc"

        .import raster_kernel, handover
        .export menu_loop, input_poll, random_pick, choose_entry, key_codes

        .segment "CODE"

; menu_loop: one pass per frame until an entry is chosen.
;   in:  CURSOR = LATCH = 0, MENU_SIZE = 2..26, S = $E0.
;   Never returns: ends in the hand-over with CHOSEN set.
.proc menu_loop
        jsr     raster_kernel
        jsr     input_poll
        lda     CURSOR
        bpl     keyboard
        and     #<~CHOOSE               ; choose request
        beq     pick                    ; nothing highlighted: any entry
        tax
        dex
        txa
        jsr     choose_entry
        lda     CURSOR                  ; an empty entry 0 chooses nothing:
        and     #<~CHOOSE               ; drop the request and go on
        sta     CURSOR
        jmp     menu_loop

keyboard:
        lda     SKSTAT
        and     #SKSTAT_KEY
        bne     menu_loop               ; no key held
        lda     KBCODE
        ldx     #TITLE_COUNT
letter: cmp     key_codes,x
        beq     found
        dex
        bne     letter
pick:   jsr     random_pick             ; not a letter key: any entry
found:  dex                             ; letter k chooses entry k - 1,
        cpx     MENU_SIZE               ; if the menu offers it
        bcs     pick
        txa
        jsr     choose_entry
        jmp     menu_loop
.endproc

; choose_entry: hands entry A over, unless it is an empty entry 0.
;   in:  A = entry index, below MENU_SIZE
;   out: returns only for an empty entry 0 (A, flags changed); otherwise
;        CHOSEN = A and the hand-over runs, never to return.
.proc choose_entry
        cmp     #0
        bne     take
        ldx     ENTRY_TABLE             ; entry 0's end flag
        bpl     take
        rts
take:   sta     CHOSEN
        pla                             ; the hand-over expects the menu's
        pla                             ; stack: drop our return address
        jmp     handover
.endproc

; random_pick: draws RANDOM's low five bits until one is an entry the menu
; offers that holds a program.
;   out: X = the entry index plus 1 (for menu_loop's found path); A changed
.proc random_pick
draw:   lda     RANDOM
        and     #$1F
        cmp     MENU_SIZE
        bcs     draw
        tax
        bne     done
        lda     ENTRY_TABLE             ; an empty entry 0 is drawn again
        bmi     draw
done:   inx
        rts
.endproc

; input_poll: acts on the first recognised input of this poll.
;   in:  CURSOR (bit 7 clear), LATCH, MENU_SIZE
;   out: CURSOR stepped or CHOOSE set, LATCH updated; A, X changed
.proc input_poll
        lda     CONSOL                  ; whole values: one key alone
        cmp     #CONSOL_SELECT_ONLY
        beq     forward
        cmp     #CONSOL_OPTION_ONLY
        beq     back
        cmp     #CONSOL_START_ONLY
        beq     choose
        lda     PORTA                   ; whole values: one stick, the other centred
        cmp     #STICK1_DOWN
        beq     forward
        cmp     #STICK2_DOWN
        beq     forward
        cmp     #STICK1_UP
        beq     back
        cmp     #STICK2_UP
        beq     back
        lda     TRIG0
        beq     choose
        lda     TRIG1
        beq     choose
        lda     #0                      ; nothing recognised: the next press steps
        sta     LATCH
        rts

choose: lda     CURSOR
        ora     #CHOOSE
        sta     CURSOR
        rts

forward:
        lda     LATCH
        bne     done
        inc     LATCH
        ldx     CURSOR
        cpx     MENU_SIZE
        bcc     :+
        ldx     #0                      ; past the last entry: the first
:       inx
        stx     CURSOR
done:   rts

back:   lda     LATCH
        bne     done
        inc     LATCH
        ldx     CURSOR
        dex
        beq     last                    ; from 1 (or from 0): the last entry
        bpl     :+
last:   ldx     MENU_SIZE
:       stx     CURSOR
        rts
.endproc

; The KBCODE values of the letter keys A to Z without SHIFT or CONTROL;
; key_codes + k is letter k (A = 1), the byte before A is never compared.
key_codes:
        .byte   $FF
        .byte   $3F, $15, $12, $3A, $2A, $38, $3D, $39, $0D ; A..I
        .byte   $01, $05, $00, $25, $23, $08, $0A, $2F, $28 ; J..R
        .byte   $3E, $2D, $0B, $10, $2E, $16, $2B, $17      ; S..Z
