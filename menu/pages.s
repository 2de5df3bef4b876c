; Menu pages: the menu's screen in RAM, the entries of a page, and turning
; pages. A page is put together in the title rows not shown, one row per
; call of page_step, which the raster kernel makes while it waits for the
; next frame; once complete, one change of the display list shows it.

        .include "bank.inc"
        .include "display.inc"
        .include "hardware.inc"
        .include "internal.inc"
        .include "page1.inc"
        .include "pages.inc"

        .import screen_setup, count_pages, search_prepare, search_step, show_text, page_note
        .export page_setup, page_step, turn_page, turn_to, page_first, clear_menu_ram, put_number, page_size
        .export row_stub, row_letter, row_stop, row_bank, row_load, row_store


        .segment "CODE"

; page_setup: puts the menu's screen into RAM and page 1 on it, the
; extension into RAM, and the titles folded for the search.
;   in:  bank 0, the display off (DMACTL 0), CRITIC 0 or 1
;   out: the screen in RAM, showing page 1 and the page line with the
;        search's hint; PAGES, RAND_MASK, MENU_SIZE set; A, X, Y changed
.proc page_setup
        jsr     clear_menu_ram
        jsr     copy_extension
        ldx     #0                      ; the font
copy:
        .repeat 4, i
        lda     MENU_FONT + i * $100,x
        sta     SCREEN_FONT + i * $100,x
        .endrep
        inx
        bne     copy
        ldx     #DL_LENGTH
dl:     lda     dl_tpl-1,x
        sta     SCREEN_DL-1,x
        dex
        bne     dl
        ldx     #ROW_STUB_LEN
stub:   lda     row_stub_tpl-1,x
        sta     ROW_STUB-1,x
        dex
        bne     stub
        jsr     screen_setup            ; the logo, the titles' places, LIST
        jsr     search_prepare          ; the titles folded for the search
        jsr     count_pages
        lda     #DL_LMS + DL_TEXT       ; a text line for the search and the page
        sta     DL_TOP                  ; number in place of the 8 blank lines
        lda     #<PAGE_LINE
        sta     DL_TOP+1
        lda     #>PAGE_LINE
        sta     DL_TOP+2
        jsr     show_text

        ldx     ENTRY_TOTAL             ; RANDOM's bits: the smallest 2^k - 1
        dex                             ; not below the last entry's index
        stx     RAND_MASK
        lda     #0
mask:   cmp     RAND_MASK
        bcs     masked
        sec
        rol     a
        bne     mask                    ; always
masked: sta     RAND_MASK

        lda     #0                      ; page 1, put together at once
        tax
        jsr     turn_to
all:    jsr     put_row
        lda     NEXT_ROW
        cmp     #PAGE_ROWS
        bne     all
        jmp     show_target
.endproc

; page_step: one step towards showing the page TARGET: one more row of it,
; or, with all rows there, the change to it. Called in the raster kernel's
; waits; each step ends well before the next frame's scan line 12, where
; the kernel stops taking steps, when it starts at the VCOUNT values it
; allows. A row: from scan line 16 to 235, or before scan line 6; not in
; the lines before the vertical blank, whose OS routine (much longer on an
; Atari than on the test machine) would carry a row started there into the
; next frame's colour bars. The change: not while ANTIC reads the title
; rows' memory scan address at scan line 32. With no page to show, or
; with a search's page whose next row's match the search has not found
; yet, a step of the search's work (search_step), from scan line 16 to 209.
;   out: A, X, Y changed
.proc page_step
        ldx     NEXT_ROW
        bmi     idle                    ; no page to show
        lda     VCOUNT
        cpx     #PAGE_ROWS
        beq     change
        ldy     SEARCH_BUSY
        beq     rows
        cpx     SCAN_FOUND
        bcs     idle                    ; the row's match still to be found
rows:   cmp     #STEPS_TOP_END
        bcc     row
        cmp     #ROW_STEPS_START
        bcc     done
        cmp     #ROW_STEPS_END
        bcc     row
done:   rts
row:    jmp     put_row
idle:   lda     SEARCH_BUSY             ; a search's matches to work out, away
        beq     done                    ; from the vertical blank and the bars
        lda     VCOUNT
        cmp     #ROW_STEPS_START
        bcc     done
        cmp     #SEARCH_STEPS_END
        bcs     done
        jmp     search_step
change: cmp     #STEPS_TOP_END
        bcc     show
        cmp     #CHANGE_START
        bcc     done
show:   jmp     show_target
.endproc
STEPS_TOP_END   = 3                     ; VCOUNTs of scan lines 6, 16, 236
ROW_STEPS_START = 8                     ; and 36: the limits above
ROW_STEPS_END   = 118
CHANGE_START    = 18
SEARCH_STEPS_END = 105                  ; a search step runs on 4 VCOUNTs, and a set byte's entries more

; turn_page: starts putting together the page before or after TARGET,
; from the last to the first and back. Nothing with only one page.
;   in:  A = 1 for the next page, $FF for the previous; X = the cursor once
;        it shows: 0 its row (or the last entry of a shorter page), 1 the
;        first entry, $FF the last
;   out: A, X, Y changed
.proc turn_page
        ldy     PAGES
        cpy     #2
        bcc     done
        clc
        adc     TARGET
        cmp     PAGES
        bcc     turn_to
        cmp     #$FF
        beq     last
        lda     #0                      ; past the last page: the first
        beq     turn_to
last:   dey                             ; before the first: the last
        tya
        jmp     turn_to
done:   rts
.endproc

; turn_to: starts putting together page A in the rows not shown.
;   in:  A = page, X = the cursor once it shows (as for turn_page)
;   out: A, X, Y changed
.proc turn_to
        sta     TARGET
        stx     PEND_CURSOR
        jsr     page_size
        sta     ROW_LIMIT
        lda     #0
        sta     NEXT_ROW
        ldx     TARGET                  ; 26 entries a page before it
        jsr     first_of
        sta     TARGET_FIRST
        ldx     HIDDEN                  ; the rows' first cells
        ldy     #2
dest:   lda     rows_low,x
        clc
        adc     row_cells,y
        pha
        lda     rows_high,x
        adc     #0
        ldx     row_operands,y
        sta     ROW_STUB+1,x
        pla
        sta     ROW_STUB,x
        ldx     HIDDEN
        dey
        bpl     dest
        rts
.endproc

; put_row: puts the next row of TARGET into the rows not shown: its letter,
; full stop and title, or blanks past the page's last entry.
;   out: NEXT_ROW advanced; A, X, Y changed
.proc put_row
        ldx     NEXT_ROW
        cpx     ROW_LIMIT
        bcs     blank
        txa
        adc     TARGET_FIRST            ; carry clear
        tay
        ldx     LIST,y                  ; the row's entry: where its title is
        lda     TITLE_LOW,x
        sta     row_load+1
        lda     TITLE_HIGH,x
        sta     row_load+2
        lda     TITLE_BANKS,x
        sta     row_bank+1
        lda     NEXT_ROW
        adc     #IC_A                   ; carry clear
        ldx     #IC_STOP
        bne     put                     ; always
blank:  lda     #<ZERO_CELLS
        sta     row_load+1
        lda     #>ZERO_CELLS
        sta     row_load+2
        lda     #0
        sta     row_bank+1
        tax
put:    jsr     ROW_STUB
        ldy     #2                      ; the next row
down:   ldx     row_operands,y
        lda     ROW_STUB,x
        clc
        adc     #ROW_LENGTH
        sta     ROW_STUB,x
        bcc     :+
        inc     ROW_STUB+1,x
:       dey
        bpl     down
        inc     NEXT_ROW
        rts
.endproc

; show_target: shows the rows put together for TARGET: the display list's
; memory scan address, the page number (or the search's "no match"), the
; menu size and the cursor.
;   out: PAGE = TARGET, MENU_SIZE, CURSOR as PEND_CURSOR says; A, X, Y changed
.proc show_target
        ldx     HIDDEN
        lda     rows_low,x
        sta     DL_ROWS
        lda     rows_high,x
        sta     DL_ROWS+1
        txa
        eor     #1
        sta     HIDDEN
        lda     #$FF
        sta     NEXT_ROW
        lda     TARGET
        sta     PAGE
        jsr     page_size
        sta     MENU_SIZE
        ldx     PEND_CURSOR
        beq     same
        bmi     last
        stx     CURSOR                  ; the first entry
        bne     number                  ; always
same:   lda     CURSOR
        cmp     MENU_SIZE
        bcc     number
last:   lda     MENU_SIZE               ; past the page's last entry: the last
        sta     CURSOR

number: jmp     page_note               ; "page/pages", or "no match"
.endproc

; put_number: writes 1..10 at PAGE_LINE,X leftwards.
;   in:  A = the number, X = the cell of its last digit
;   out: X = the cell left of it; A changed
.proc put_number
        cmp     #10
        bcc     digit
        lda     #IC_DIGIT_0
        sta     PAGE_LINE,x
        dex
        lda     #1
digit:  ora     #IC_DIGIT_0
        sta     PAGE_LINE,x
        dex
        rts
.endproc

; page_size: how many entries page A has.
;   in:  A = page
;   out: A = 1..26; X changed
.proc page_size
        tax
        lda     LIST_SIZE
skip:   dex
        bmi     done
        sec
        sbc     #PAGE_ROWS
        jmp     skip
done:   cmp     #PAGE_ROWS
        bcc     fits
        lda     #PAGE_ROWS
fits:   rts
.endproc

; page_first: the index in LIST of the first entry of the page shown.
;   out: A = 26 * PAGE; X changed
page_first:
        ldx     PAGE
; first_of: the index in LIST of page X's first entry.
;   in:  X = page
;   out: A = 26 * X; X changed
.proc first_of
        lda     #0
add:    dex
        bmi     done
        clc
        adc     #PAGE_ROWS
        bcc     add                     ; always: at most 234
done:   rts
.endproc

; clear_menu_ram: zeroes the RAM that the menu's screen, pages and
; extension use, MENU_RAM..MENU_RAM_END, a store a byte (the hand-over waits
; for it). In a region of its own, the bank's code area being full.
;   out: A = 0, X = 0
        .segment "CLEAR"
.proc clear_menu_ram
        lda     #0
        tax
clear:
        .repeat (::MENU_RAM_END - ::MENU_RAM) / $100, i
        sta     MENU_RAM + i * $100,x
        .endrep
        inx
        bne     clear
        rts
.endproc
        .segment "CODE"

; The two sets of title rows, and the operands of the row stub that name a
; row's cells: the letter, the full stop and the first title cell.
rows_low:       .byte   <SCREEN_ROWS, <(SCREEN_ROWS + ROWS_LENGTH)
rows_high:      .byte   >SCREEN_ROWS, >(SCREEN_ROWS + ROWS_LENGTH)
row_cells:      .byte   ROW_LETTER, ROW_STOP, ROW_TITLE
row_operands:   .byte   row_letter + 1 - ROW_STUB, row_stop + 1 - ROW_STUB, row_store + 1 - ROW_STUB

; The menu's display list in RAM: 8 blank lines (or the page line), the logo
; as 16 lines of mode F, the 26 title rows as mode 2 text, each part with its
; own memory scan address, all of the normal playfield's 40 bytes a line.
dl_tpl:
        .byte   DL_BLANK2, DL_BLANK2, DL_BLANK4 ; 8 blank lines in the page line's 3 bytes
        .byte   DL_LMS + DL_PIXELS, <SCREEN_LOGO, >SCREEN_LOGO
        .res    LOGO_LINES - 1, DL_PIXELS
        .byte   DL_LMS + DL_TEXT, <SCREEN_ROWS, >SCREEN_ROWS
        .res    TITLE_COUNT - 1, DL_TEXT
        .byte   DL_JVB, <SCREEN_DL, >SCREEN_DL
        .assert * - dl_tpl = DL_LENGTH, error, "display list length"
        .assert dl_tpl + DL_ROWS - SCREEN_DL = * - 3 - (TITLE_COUNT - 1) - 2, error, "the rows' address moved"

; row stub (runs at ROW_STUB): writes a row's letter and full stop, then
; copies its 35 title cells from the title's bank.
;   in:  A = letter, X = full stop (both 0 for a blank row); operands: the
;        row's cells, the title's bank and address
;   out: bank 0; Y = $FF
row_stub_tpl:
        .org    ROW_STUB
row_stub:
row_letter:
        sta     $FFFF                   ; operand: the row's letter
row_stop:
        stx     $FFFF                   ; operand: its full stop
row_bank:
        select_bank 0                   ; operand low byte: the title's bank
        ldy     #TITLE_CELLS - 1
row_load:
        lda     $FFFF,y                 ; operand: the title
row_store:
        sta     $FFFF,y                 ; operand: the row's first title cell
        dey
        bpl     row_load
        select_bank 0
        rts
        .assert * = ROW_STUB + ROW_STUB_LEN, error, "row stub size"
        .reloc

; copy_extension: copies the menu extension from TITLE_BANK into RAM at
; EXTENSION_RUN, through a stub at RUN_AREA (the window changes banks
; under it), which the start-up's clear stub overwrites later.
;   in:  bank 0
;   out: bank 0; A, X changed
.proc copy_extension
        ldx     #EXT_STUB_LEN
copy:   lda     ext_stub_tpl-1,x
        sta     RUN_AREA-1,x
        dex
        bne     copy
        jmp     RUN_AREA
.endproc

ext_stub_tpl:
        select_bank TITLE_BANK
        ldy     #EXTENSION_PAGES
        ldx     #0
ext_copy:
        lda     EXT_COPY_FROM,x         ; the last page reads on into the tail
        sta     EXT_COPY_TO,x
        inx
        bne     ext_copy
        inc     RUN_AREA + ext_copy + 2 - ext_stub_tpl ; the next page of both
        inc     RUN_AREA + ext_copy + 5 - ext_stub_tpl
        dey
        bne     ext_copy
        select_bank 0
        rts
EXT_STUB_LEN    = * - ext_stub_tpl
        .assert EXT_STUB_LEN <= CLEAR_STUB_LEN, error, "the clear stub no longer covers the copy stub"
        .assert EXT_COPY_FROM + EXTENSION_PAGES * $100 <= WINDOW_END + 1, error, "the copy reads past the window"
