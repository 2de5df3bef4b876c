; Search as you type: the / key opens a search line; letters, digits and the
; blank typed into it show the entries whose titles hold the text, in menu
; order, on pages of 26. Titles are compared folded: small letters as
; capitals, the Polish and German letters as their plain letters, ß as SS.
;
; The start-up folds every title into RAM (search_prepare). A text of l
; characters has its matches as a set of entries, LEVEL_SETS level l,
; worked out from level l - 1's: a longer text is matched only against the
; titles that held the shorter one, and DELETE goes back a level at once.
; The work is done a few entries at a time in the raster kernel's waits
; (search_step, through page_step), so the screen keeps its colours; the
; page of matches is put together and shown as any page is. While it is
; worked out the menu takes no input but the typing.
;
; Part of the menu extension, run from RAM; its tables in bank 0 (tables.s,
; segment SPARE) are read while bank 0 is selected, as it is during the
; menu but inside the stubs.

        .include "bank.inc"
        .include "hardware.inc"
        .include "internal.inc"
        .include "page1.inc"
        .include "pages.inc"

        .import row_stub, row_letter, row_stop, row_bank, row_load, row_store
        .import turn_to, choose_row, count_pages, put_number
        .import key_folded, fold_table, bit_masks
        .export search_prepare, search_pass, search_key, search_step, page_note, clear_search, show_text, holds_text

KEY_SLASH       = $26           ; KBCODE of /, of ESC, of DELETE (BACK S) and of RETURN
KEY_ESC         = $1C
KEY_DELETE      = $34
KEY_RETURN      = $0C
FOLD_SS         = $FF           ; fold_table: the letter that folds into two S
IC_S            = IC_A + 18
IC_UNDERSCORE   = $3F
NOTE_COLUMN     = 28            ; the page line's right part: "2/6" or "no match"
TEXT_COLUMN     = ROW_LETTER + 2 ; the text typed, after "/" and a blank
PAGE_LINE_END   = ROW_LENGTH - 1
STEP_LINES      = 4             ; VCOUNTs a search step goes on for (8 scan lines)

        .segment "EXTENSION"

; search_prepare: folds every entry's title into FOLDED and sets its
; presence bits, and makes level 0 every entry. Uses the row stub, whose
; destinations turn_to sets again.
;   in:  bank 0; the row stub and the title places set
;   out: the search's tables, FOLD_PTR past the last title; A, X, Y changed
.proc search_prepare
        lda     #<FOLDED
        sta     FOLD_PTR
        lda     #>FOLDED
        sta     FOLD_PTR+1
        ldx     #LEVEL_BYTES - 1        ; level 0: the entries below the count
        lda     #0
none:   sta     LEVEL_SETS,x
        dex
        bpl     none
        ldx     #0
all:    cpx     ENTRY_TOTAL
        beq     sets_done
        jsr     bit_of
        ora     LEVEL_SETS,y
        sta     LEVEL_SETS,y
        inx
        bne     all                     ; always: ENTRY_TOTAL ends it
sets_done:
        lda     #<PREP_NOWHERE          ; the row stub's letter and stop go
        sta     row_letter+1            ; nowhere, the title's cells into
        sta     row_stop+1              ; CELL_BUFFER
        lda     #>PREP_NOWHERE
        sta     row_letter+2
        sta     row_stop+2
        lda     #<CELL_BUFFER
        sta     row_store+1
        lda     #>CELL_BUFFER
        sta     row_store+2
        ldx     #0
entry:  cpx     ENTRY_TOTAL
        bne     title
        ldx     FOLD_PTR+1              ; the first places of a text of one
        inx                             ; character: all 0, on the page after
        stx     zero+2                  ; the folded titles
        lda     #1
        sta     MAX_LEVEL
        lda     #0
        tax
zero:   sta     $FF00,x                 ; operand: that page
        inx
        bne     zero
        rts
title:  stx     PREP_ENTRY
        lda     TITLE_LOW,x
        sta     row_load+1
        lda     TITLE_HIGH,x
        sta     row_load+2
        lda     TITLE_BANKS,x
        sta     row_bank+1
        lda     FOLD_PTR
        sta     FOLD_LOW,x
        sta     fold_store+1
        lda     FOLD_PTR+1
        sta     FOLD_HIGH,x
        sta     fold_store+2
        lda     #0
        .repeat 8, i
        sta     PRESENCE + i * $100,x
        .endrep
        tax
        jsr     row_stub                ; A = X = 0: the cells into CELL_BUFFER
        ldy     #TITLE_CELLS            ; the cells up to the last that is no blank
last:   dey
        bmi     ended
        lda     CELL_BUFFER,y
        beq     last
        iny
        sty     PREP_CELLS
        ldy     #0
        ldx     #0
cell:   lda     CELL_BUFFER,y
        sty     PREP_CELL
        and     #$7F
        tay
        lda     fold_table,y
        ldy     PREP_CELL
        cmp     #FOLD_SS
        bne     one
        lda     #IC_S                   ; ß: two S
        jsr     put
        lda     #IC_S
one:    jsr     put
        iny
        cpy     PREP_CELLS
        bne     cell
ended:  lda     #FOLD_END
        jsr     put
        txa                             ; on past this title
        clc
        adc     FOLD_PTR
        sta     FOLD_PTR
        bcc     :+
        inc     FOLD_PTR+1
:       ldx     PREP_ENTRY
        inx
        jmp     entry

; put: A to the title's next folded byte, and a code below $40 to its
; presence bits. X: the index of the byte; Y kept.
put:
fold_store:
        sta     $FFFF,x                 ; operand: the title's folded bytes
        inx
        cmp     #$40
        bcs     put_done
        stx     PREP_OUT
        pha
        lsr     a
        lsr     a
        lsr     a
        clc
        adc     #>PRESENCE
        sta     presence_load+2
        sta     presence_store+2
        pla
        pha
        and     #7
        tax
        lda     bit_masks,x
        ldx     PREP_ENTRY
presence_load:
        ora     $FF00,x                 ; operands: the code's presence byte
presence_store:
        sta     $FF00,x
        ldx     PREP_OUT
        pla
put_done:
        rts
.endproc


; bit_of: the bit of entry X in a set of LEVEL_BYTES.
;   in:  X = the entry
;   out: A = its mask, Y = its byte; X kept
.proc bit_of
        txa
        lsr     a
        lsr     a
        lsr     a
        tay
        txa
        and     #7
        sty     FOLD_Y
        tay
        lda     bit_masks,y
        ldy     FOLD_Y
        rts
.endproc

; search_pass: the search's part of a menu pass. Lets go of the key taken
; last once no key is held; while the matches are worked out, takes the
; typing and nothing else.
;   out: C set when the pass takes no other input; A, X, Y changed
.proc search_pass
        lda     SKSTAT
        and     #SKSTAT_KEY
        beq     held
        lda     #$FF                    ; no key held: the next press counts
        sta     KEY_LAST
        lda     #0
        sta     KEY_WAIT
held:   lda     SEARCH_BUSY
        beq     free
        lda     SKSTAT
        and     #SKSTAT_KEY
        bne     taken
        lda     KBCODE
        jsr     type_key
taken:  sec
        rts
free:   clc
        rts
.endproc

; search_key: a key held in a pass, before the menu takes it as a letter or
; for a random pick. / opens the search line; in the search every key is
; the search's: typed, or ignored.
;   in:  A = KBCODE, not a page key
;   out: C set when the search took the key; A, X, Y changed. RETURN on a
;        highlighted row of a search's page does not return: it starts
;        that entry (choose_row).
.proc search_key
        ldx     KEY_WAIT
        bne     taken                   ; a key held since the search closed
        ldx     SEARCHING
        bne     typed
        cmp     #KEY_SLASH
        bne     other
        sta     KEY_LAST                ; opens the search; the / held types nothing
        lda     #1
        sta     SEARCHING
        lda     #0
        sta     SEARCH_LEN
        sta     DONE_LEVEL
        sta     SCAN_LISTS
        lda     #$FF                    ; no scan under way
        sta     SCAN_LEVEL
        lda     PAGE
        sta     SAVED_PAGE
        lda     CURSOR
        sta     SAVED_CURSOR
        jsr     show_text
taken:  sec
        rts
other:  clc
        rts
typed:  cmp     KEY_LAST
        beq     taken                   ; still held
        cmp     #KEY_RETURN
        bne     type
        sta     KEY_LAST
        lda     CURSOR                  ; the highlighted row's entry
        beq     taken
        pla                             ; the menu loop's call goes
        pla
        lda     CURSOR
        sec
        sbc     #1
        jmp     choose_row
type:   jsr     type_key
        sec
        rts
.endproc

; type_key: a key pressed in the search: a letter, a digit or the blank
; typed, DELETE, ESC; RETURN, the page keys and any other key are no
; typing. A key held is taken once.
;   in:  A = KBCODE
;   out: A, X, Y changed
.proc type_key
        cmp     KEY_LAST
        beq     done
        sta     KEY_LAST
        cmp     #KEY_ESC
        beq     close
        cmp     #KEY_DELETE
        beq     delete
        tax
        bmi     done                    ; with CONTROL: no typing
        and     #$3F                    ; with SHIFT or without
        tax
        lda     key_folded,x
        bmi     done                    ; not a key that types
        ldx     SEARCH_LEN
        cpx     #SEARCH_MAX
        bcs     done
        sta     SEARCH_TEXT,x
        inc     SEARCH_LEN
        jmp     changed
delete: lda     SEARCH_LEN
        beq     close                   ; DELETE on an empty search closes it
        dec     SEARCH_LEN
changed:
        jsr     show_text
        lda     SEARCH_LEN              ; the levels past the text no longer stand
        cmp     DONE_LEVEL
        bcs     longer
        sta     DONE_LEVEL
longer: lda     SCAN_LISTS              ; a scan that only lists, or one of a
        bne     stop                    ; level past the text, stops
        lda     SEARCH_LEN
        cmp     SCAN_LEVEL
        bcs     keep
stop:   lda     #$FF
        sta     SCAN_LEVEL
keep:   lda     #0                      ; nothing highlighted while it is worked out
        sta     CURSOR
        lda     #1
        sta     SEARCH_BUSY
done:   rts

close:  lda     #0                      ; the list as it was, and no key
        sta     SEARCHING               ; taken until all are let go
        sta     SEARCH_BUSY
        lda     #1
        sta     KEY_WAIT
        jsr     show_text
        ldx     #0
every:  cpx     ENTRY_TOTAL
        beq     listed
        txa
        sta     LIST,x
        inx
        bne     every                   ; always: ENTRY_TOTAL ends it
listed: stx     LIST_SIZE
        jsr     count_pages
        lda     SAVED_CURSOR
        sta     CURSOR
        lda     SAVED_PAGE
        ldx     #0                      ; the highlight on its row
        jmp     turn_to
.endproc

; show_text: the page line's left part: "/ find" with the search closed,
; "/ " and the text typed and a mark where the next character goes with it
; open.
;   out: A, X, Y changed
.proc show_text
        ldx     #NOTE_COLUMN - 1        ; blanks up to the right part
        lda     #IC_BLANK
clear:  sta     PAGE_LINE,x
        dex
        bpl     clear
        lda     #IC_SLASH
        sta     PAGE_LINE + ROW_LETTER
        ldy     #0
        ldx     SEARCHING
        bne     text
hint:   lda     find_word,y
        sta     PAGE_LINE + TEXT_COLUMN,y
        iny
        cpy     #FIND_LENGTH
        bne     hint
        rts
text:   cpy     SEARCH_LEN
        beq     mark
        lda     SEARCH_TEXT,y
        sta     PAGE_LINE + TEXT_COLUMN,y
        iny
        bne     text                    ; always
mark:   cpy     #SEARCH_MAX
        bcs     done
        lda     #IC_UNDERSCORE
        sta     PAGE_LINE + TEXT_COLUMN,y
done:   rts
.endproc

find_word:
        .byte   IC_A + 5 + $40, IC_A + 8 + $40, IC_A + 13 + $40, IC_A + 3 + $40 ; "find"
FIND_LENGTH     = * - find_word

; page_note: the page line's right part for the page shown: "no match" for
; a search without one, else with more than one page "page/pages" ending
; in the last column.
;   out: A, X, Y changed
.proc page_note
        ldx     #PAGE_LINE_END
        lda     #IC_BLANK
clear:  sta     PAGE_LINE,x
        dex
        cpx     #NOTE_COLUMN
        bcs     clear
        lda     SEARCHING
        beq     number
        lda     LIST_SIZE
        bne     number
        ldx     #NO_MATCH_LENGTH - 1
word:   lda     no_match,x
        sta     PAGE_LINE + ROW_LENGTH - NO_MATCH_LENGTH,x
        dex
        bpl     word
        rts
number: ldx     PAGES
        cpx     #2
        bcc     done
        ldx     #PAGE_LINE_END
        lda     PAGES
        jsr     put_number
        lda     #IC_SLASH
        sta     PAGE_LINE,x
        dex
        lda     PAGE
        clc
        adc     #1
        jmp     put_number
done:   rts
.endproc

no_match:
        .byte   IC_A + 13 + $40, IC_A + 14 + $40, IC_BLANK  ; "no "
        .byte   IC_A + 12 + $40, IC_A + $40, IC_A + 19 + $40, IC_A + 2 + $40, IC_A + 7 + $40 ; "match"
NO_MATCH_LENGTH = * - no_match

; holds_text: whether entry X's folded title holds the text's first
; SCAN_LEVEL characters (2 or more), looked for from where it first holds
; one character less, and where it first does. Its first character, the
; length and the pages of first places are operands that search_step sets.
;   out: C set when it does; X, Y kept; A changed
.proc holds_text
        stx     HOLD_X
        sty     HOLD_Y
        lda     FOLD_LOW,x
        sta     text_load+1
        sta     text_next+1
        lda     FOLD_HIGH,x
        sta     text_load+2
        sta     text_next+2
prev_first:
        ldy     $FF00,x                 ; operand: the level before's first places
        dey
next:   iny
text_load:
        lda     $FFFF,y                 ; operand: the title
        bmi     ended                   ; FOLD_END, the only code with bit 7
first_char:
        cmp     #$FF                    ; operand: the text's first character
        bne     next
        beq     candidate               ; always
ended:  clc                             ; the title's end: not there
        bcc     done                    ; always
candidate:
        sty     HOLD_AT
        ldx     #1
more:   iny
text_next:
        lda     $FFFF,y                 ; operand: the title
        cmp     SEARCH_TEXT,x
        bne     miss
        inx
length: cpx     #$FF                    ; operand: the level
        bne     more
        ldx     HOLD_X                  ; all of it there, first at HOLD_AT
        lda     HOLD_AT
store_first:
        sta     $FF00,x                 ; operand: the level's first places
        sec
done:   ldx     HOLD_X
        ldy     HOLD_Y
        rts
miss:   ldy     HOLD_AT                 ; on from the next character
        jmp     next
.endproc

; search_step: a step of working out the matches of the text typed, called
; in the raster kernel's waits when no page is being put together: entries
; until STEP_LINES VCOUNTs have passed. A level worked out, the next; the
; last, the page of matches to show.
;   out: A, X, Y changed
.proc search_step
        lda     VCOUNT
        sta     STEP_START
        lda     SCAN_LEVEL
        bpl     scan
        lda     DONE_LEVEL              ; no scan under way: start one
        cmp     SEARCH_LEN
        bcc     next_level
        sta     SCAN_LEVEL              ; the text's own level: list it
        lda     #1
        sta     SCAN_LISTS
        jsr     sources
        jmp     started
next_level:
        adc     #1                      ; carry clear
        sta     SCAN_LEVEL
        lda     #0
        sta     SCAN_LISTS
        jsr     sources
        ldx     SCAN_LEVEL              ; the text's character at the level
        lda     SEARCH_TEXT-1,x
        pha
        lsr     a                       ; its presence bit
        lsr     a
        lsr     a
        clc
        adc     #>PRESENCE
        sta     presence+2
        pla
        and     #7
        tax
        lda     bit_masks,x
        sta     presence_mask+1
        ldx     SCAN_LEVEL
        stx     holds_text::length+1
        lda     SEARCH_TEXT
        sta     holds_text::first_char+1
        txa                             ; the first places: the level's to keep,
        cmp     MAX_LEVEL               ; the level before's to look from
        bcc     :+
        sta     MAX_LEVEL
:       clc
        adc     FOLD_PTR+1
        sta     holds_text::store_first+2
        sbc     #0                      ; carry clear: less 1
        sta     holds_text::prev_first+2
started:
        lda     #0
        sta     SCAN_ENTRY
        sta     SCAN_FOUND

scan:   ldx     SCAN_ENTRY
        cpx     ENTRY_TOTAL
        beq     scanned
        jsr     bit_of
        sta     SCAN_MASK
source: and     $FFFF,y                 ; operand: the set of the level before
        beq     next
        lda     SCAN_LISTS
        bne     found
presence:
        lda     $FF00,x                 ; operands: the presence byte of the
presence_mask:                          ; character at the level
        and     #$FF
        beq     next
        lda     SCAN_LEVEL
        cmp     #1
        beq     matched
        jsr     holds_text
        bcc     next
matched:
        lda     SCAN_MASK
dest_load:
        ora     $FFFF,y                 ; operands: the level's set
dest_store:
        sta     $FFFF,y
found:  ldy     SCAN_FOUND
        txa
        sta     LIST,y
        inc     SCAN_FOUND
next:   inc     SCAN_ENTRY
        lda     VCOUNT
        sec
        sbc     STEP_START
        cmp     #STEP_LINES
        bcc     scan
        rts

scanned:
        lda     #$FF
        ldx     SCAN_LEVEL
        sta     SCAN_LEVEL
        stx     DONE_LEVEL
        cpx     SEARCH_LEN
        bne     more                    ; on to the next level
        lda     #0
        sta     SEARCH_BUSY
        lda     SCAN_FOUND
        sta     LIST_SIZE
        jsr     count_pages
        ldx     #0                      ; page 1 of the matches, a single one lit
        lda     LIST_SIZE
        cmp     #1
        bne     page
        inx
page:   lda     #0
        jmp     turn_to
more:   rts

; sources: the scan's sets: the level before its level (or, listing, its
; own) to read, its own to write.
sources:
        lda     SCAN_LEVEL
        sec
        sbc     #1
        bcs     :+
        lda     #0
:       ldx     SCAN_LISTS
        beq     :+
        lda     SCAN_LEVEL
:       jsr     set_address
        sta     source+1
        stx     source+2
        lda     SCAN_LEVEL
        jsr     set_address
        sta     dest_load+1
        sta     dest_store+1
        stx     dest_load+2
        stx     dest_store+2
        ldy     SCAN_LISTS              ; worked out: empty first
        bne     kept
        sta     clear+1
        stx     clear+2
        ldy     #LEVEL_BYTES - 1
        lda     #0
clear:  sta     $FFFF,y
        dey
        bpl     clear
kept:   rts
.endproc

; set_address: where level A's set is.
;   in:  A = level
;   out: A = low byte, X = high byte
.proc set_address
        ldx     #0
        stx     FOLD_Y
        asl     a                       ; 32 bytes a level: A * 32
        asl     a
        asl     a
        asl     a
        rol     FOLD_Y
        asl     a
        rol     FOLD_Y
        clc
        adc     #<LEVEL_SETS
        pha
        lda     FOLD_Y
        adc     #>LEVEL_SETS
        tax
        pla
        rts
.endproc


; clear_search: zeroes the search's tables as far as the entries and the
; folded titles reach: each entry's presence bytes and title address, the
; level sets, the folded titles and the first places kept. The
; hand-over calls it before it clears the rest of the menu's RAM, this code
; among it; it takes little time with few entries.
;   out: A = 0; X, Y changed
LEVELS_LENGTH   = (SEARCH_MAX + 1) * LEVEL_BYTES
LEVELS_QUARTER  = LEVELS_LENGTH / 4
        .assert LEVELS_QUARTER * 4 = LEVELS_LENGTH && LEVELS_QUARTER <= $100, error, "level sets in quarters"
.proc clear_search
        lda     #0
        ldx     ENTRY_TOTAL
        beq     levels
entry:  dex
        .repeat 8, i
        sta     PRESENCE + i * $100,x
        .endrep
        sta     FOLD_LOW,x
        sta     FOLD_HIGH,x
        cpx     #0
        bne     entry
levels: ldx     #LEVELS_QUARTER
level:  dex
        .repeat 4, i
        sta     LEVEL_SETS + i * LEVELS_QUARTER,x
        .endrep
        bne     level
        ldx     #>FOLDED                ; the folded titles and the first places
        stx     store+2                 ; kept, page by page
        lda     FOLD_PTR+1
        sec
        adc     MAX_LEVEL
        sta     last+1
        lda     #0
        tay
page:
store:  sta     $FF00,y                 ; operand: the page
        iny
        bne     store
        inc     store+2
        ldx     store+2
last:   cpx     #$FF                    ; operand: the page past FOLD_PTR's
        bne     page
        rts
.endproc
