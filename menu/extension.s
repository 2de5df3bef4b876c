; The menu extension: the menu's code that runs from RAM at EXTENSION_RUN,
; where the start-up copies it from TITLE_BANK (pages.s, copy_extension).
; Running in RAM, it may select any bank and change its own operands.

        .include "bank.inc"
        .include "display.inc"
        .include "hardware.inc"
        .include "internal.inc"
        .include "page1.inc"
        .include "pages.inc"

        .export screen_setup, count_pages

        .segment "EXTENSION"
        .assert * = EXTENSION_RUN, error, "the extension's run address differs from the linker's"
                                        ; (this file is the first of the extension's)

; screen_setup: the logo centred in its 40-byte lines, and for every entry
; where its title is and its place in LIST, which then holds every entry.
;   in:  bank 0; the menu's RAM cleared
;   out: SCREEN_LOGO, TITLE_LOW/HIGH/BANKS, LIST, LIST_SIZE set; A, X, Y
;        changed
.proc screen_setup
        ldy     #LOGO_LINES
line:   ldx     #LINE_BYTES - 1
byte:
logo_load:
        lda     LOGO_AREA,x
logo_store:
        sta     SCREEN_LOGO + LOGO_PAD,x
        dex
        bpl     byte
        lda     logo_load+1
        clc
        adc     #LINE_BYTES
        sta     logo_load+1
        bcc     :+
        inc     logo_load+2
:       lda     logo_store+1
        clc
        adc     #ROW_LENGTH
        sta     logo_store+1
        bcc     :+
        inc     logo_store+2
:       dey
        bne     line

        lda     #<FIRST_TITLES          ; the first page's titles in bank 0,
        sta     TITLE_PTR               ; the others from FURTHER_TITLES on
        lda     #>FIRST_TITLES
        sta     TITLE_PTR+1
        ldy     #0                      ; Y = the title's bank
        ldx     #0
each:   cpx     ENTRY_TOTAL
        beq     done
        txa
        sta     LIST,x
        cpx     #TITLE_COUNT
        bne     store
        lda     FURTHER_TITLES
        sta     TITLE_PTR
        lda     FURTHER_TITLES+1
        sta     TITLE_PTR+1
        ldy     #TITLE_BANK
store:  tya
        sta     TITLE_BANKS,x
        lda     TITLE_PTR
        sta     TITLE_LOW,x
        clc
        adc     #TITLE_CELLS
        sta     TITLE_PTR
        lda     TITLE_PTR+1
        sta     TITLE_HIGH,x
        adc     #0
        sta     TITLE_PTR+1
        lda     TITLE_HIGH,x            ; below the window: in the bank below,
        cmp     #>WINDOW_START          ; where it is $2000 higher
        bcs     next
        adc     #>$2000                 ; carry clear
        sta     TITLE_HIGH,x
        dec     TITLE_BANKS,x
next:   inx
        bne     each                    ; always: ENTRY_TOTAL ends it first
done:   stx     LIST_SIZE
        rts
.endproc

; count_pages: how many pages LIST fills, 26 entries each, at least one.
;   in:  LIST_SIZE
;   out: PAGES and X = the count; A changed
.proc count_pages
        lda     LIST_SIZE
        ldx     #0
count:  inx
        sec
        sbc     #PAGE_ROWS
        beq     counted
        bcs     count
counted:
        stx     PAGES
        rts
.endproc
