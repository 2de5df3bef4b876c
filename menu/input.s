; Menu input and selection: the menu loop, the input poll, the keyboard test
; and the random pick; the search takes its keys first (search.s).
; Everything is read from the hardware directly.

        .include "bank.inc"
        .include "hardware.inc"
        .include "page1.inc"

        .include "pages.inc"

        .import raster_kernel, handover, turn_page, page_first, search_pass, search_key
        .export menu_loop, input_poll, random_pick, key_codes, choose_row

        .segment "CODE"

; menu_loop: one pass per frame until an entry is chosen.
;   in:  CURSOR = LATCH = 0, MENU_SIZE = entries on the page shown, S = $E0.
;   Never returns: ends in the hand-over with CHOSEN set.
.proc menu_loop
        lda     #0
        sta     PAGE_SEEN
        jsr     raster_kernel
        jsr     search_pass             ; matches being worked out: only typing
        bcs     next
        jsr     input_poll
        lda     CURSOR
        bpl     keyboard
        and     #<~CHOOSE               ; choose request
        beq     none                    ; nothing highlighted
        tax
        dex
        txa
        bcs     on_page                 ; always: the AND left C set
none:   ldx     SEARCHING               ; any entry; in a search, nothing
        beq     pick
        sta     CURSOR
        beq     next                    ; always

keyboard:
        lda     SKSTAT
        and     #SKSTAT_KEY
        bne     next                    ; no key held
        lda     KBCODE
        jsr     page_key
        bcs     next
        jsr     search_key              ; / and every key of a search
        bcs     next
        ldx     #TITLE_COUNT
letter: cmp     key_codes,x
        beq     found
        dex
        bne     letter
        beq     pick                    ; not a letter key: any entry
found:  dex                             ; letter k: row k - 1 of the page,
        cpx     MENU_SIZE               ; if it has an entry there
        bcs     pick
        txa
on_page:
::choose_row:                           ; A = a row of the page shown
        sta     CHOSEN                  ; the row's entry
        jsr     page_first
        clc
        adc     CHOSEN
        tax
        lda     LIST,x
        jmp     chosen
pick:   jsr     random_pick
chosen: sta     CHOSEN
        jmp     handover

next:   lda     PAGE_SEEN               ; a page input let go: the next
        bne     again                   ; one turns at once
        sta     REPEAT
again:  jmp     menu_loop
.endproc

; random_pick: draws from RANDOM until the value is an entry, of any page.
; The mask keeps the draws below twice the entry count, so few are drawn
; again.
;   in:  ENTRY_TOTAL 1..255, RAND_MASK as page_setup set it
;   out: A = the entry index; X, Y kept
.proc random_pick
draw:   lda     RANDOM
        and     RAND_MASK
        cmp     ENTRY_TOTAL
        bcs     draw
        rts
.endproc

; page_key: turns the page for a page key: > and the right arrow key (*)
; forward, < and the left arrow key (+) back, the arrows with CONTROL too.
;   in:  A = KBCODE
;   out: C set for a page key; C clear and A kept for any other; X, Y changed
.proc page_key
        ldx     #1
        cmp     #KEY_GREATER
        beq     page
        ldx     #$FF
        cmp     #KEY_LESS
        beq     page
        pha
        and     #<~KEY_CONTROL
        ldx     #1
        cmp     #KEY_STAR
        beq     arrow
        ldx     #$FF
        cmp     #KEY_PLUS
        beq     arrow
        pla
        clc
        rts
arrow:  pla
page:   txa
        jsr     page_input
        sec
        rts
.endproc

; page_input: a page input held in this pass. The first pass turns the
; page, and while it is held, every PAGE_TURN passes again.
;   in:  A = 1 for the next page, $FF for the previous
;   out: PAGE_SEEN set; A, X, Y changed
.proc page_input
        ldx     #1
        stx     PAGE_SEEN
        ldx     REPEAT
        beq     turn
        dec     REPEAT
        rts
turn:   tay
        ldx     #PAGE_TURN_NTSC - 1
        lda     PAL
        and     #PAL_NTSC_BITS
        bne     ntsc
        ldx     #PAGE_TURN_PAL - 1
ntsc:   stx     REPEAT
        tya
        ldx     #0                      ; the highlight keeps its row
        jmp     turn_page
.endproc

; input_poll: acts on the first recognised input of this poll.
;   in:  CURSOR (bit 7 clear), LATCH, MENU_SIZE
;   out: CURSOR stepped or CHOOSE set, LATCH updated, a page turned; A, X,
;        Y changed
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
        ldx     #1
        cmp     #STICK1_RIGHT
        beq     page
        cmp     #STICK2_RIGHT
        beq     page
        ldx     #$FF
        cmp     #STICK1_LEFT
        beq     page
        cmp     #STICK2_LEFT
        beq     page
        lda     TRIG0
        beq     choose
        lda     TRIG1
        beq     choose
        lda     #0                      ; nothing recognised: the next press steps
        sta     LATCH
        rts

page:   txa
        jmp     page_input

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
        bcs     past
        inx
        stx     CURSOR
done:   rts
past:   lda     #1                      ; past the page's last entry: the
        ldy     PAGES                   ; next page's first, or this one's
        cpy     #2
        bcc     first
        tax
        jmp     turn_page
first:  sta     CURSOR
        rts

back:   lda     LATCH
        bne     done
        inc     LATCH
        ldx     CURSOR
        beq     last                    ; from 0: the page's last entry
        dex
        beq     before
        stx     CURSOR
        rts
before: lda     #$FF                    ; before the page's first entry: the
        ldy     PAGES                   ; previous page's last, or this one's
        cpy     #2
        bcc     last
        tax
        jmp     turn_page
last:   ldx     MENU_SIZE
        stx     CURSOR
        rts
.endproc

; The KBCODE values of the letter keys A to Z without SHIFT or CONTROL;
; key_codes + k is letter k (A = 1), the byte before A is never compared.
key_codes:
        .byte   $FF
        .byte   $3F, $15, $12, $3A, $2A, $38, $3D, $39, $0D ; A..I
        .byte   $01, $05, $00, $25, $23, $08, $0A, $2F, $28 ; J..R
        .byte   $3E, $2D, $0B, $10, $2E, $16, $2B, $17      ; S..Z
