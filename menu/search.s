; Search as you type: the / key opens a search line; letters, digits and the
; blank typed into it show the entries whose titles hold the text, in menu
; order, on pages of 26. Titles are compared folded: small letters as
; capitals, the Polish and German letters as their plain letters, ß as SS.
;
; The start-up folds every title into RAM (search_prepare), notes which
; codes it holds (PRESENCE) and, for each pair of codes one after the
; other, the titles that hold it (the pair index, index_pairs): a title
; looked at for a text is read only when it holds the text's last
; character and its last two. A text of l characters has its matches as
; a set of entries, LEVEL_SETS level l, worked out from the longest
; shorter text's that is (LEVEL_DONE): a longer text is matched only
; against the titles that held the shorter one, and
; DELETE goes back a level at once. A key that changes the text stops the
; scan under way; the text typed on from it starts from what it looked at
; (the split: the entries looked at from its set so far, the others as it
; looked for them). The work is done a few entries at a time in the raster
; kernel's waits (search_step, through page_step), so the screen keeps its
; colours; the first page of matches is put together row by row as the
; scan finds them, and shows once it has its 26 or the scan is done. Until
; then the page line's right part stays blank: the count of pages (or "no
; match") comes with the scan's end, so no figure shown is ever a guess.
; While the matches are worked out the menu takes no input but the typing.
;
; Part of the menu extension, run from RAM; its tables in bank 0 (tables.s,
; segment SPARE) are read while bank 0 is selected, as it is during the
; menu but inside the stubs.

        .include "bank.inc"
        .include "hardware.inc"
        .include "internal.inc"
        .include "page1.inc"
        .include "pages.inc"

        .import turn_to, choose_row, count_pages, put_number, page_size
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
ENTRY_BIT_0     = $01           ; bit_masks' bit of an entry 8k, the first of its byte

        .segment "EXTENSION"

; search_prepare: folds every entry's title into FOLDED, read from its
; bank, and sets its presence and pair bits, and makes level 0 every entry.
;   in:  bank 0; the title places set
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
        lda     #1
        sta     LEVEL_DONE
        ldx     #127                    ; the folding's tables
bits:   txa
        jsr     bit_at
        sta     MASK_OF,x
        tya
        sta     BYTE_OF,x
        dex
        bpl     bits
        ldx     #$7F                    ; fold_table into RAM: it is read while
fold:   lda     fold_table,x            ; the title's bank is selected
        sta     FOLD_RAM,x
        dex
        bpl     fold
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
        jmp     index_pairs
title:  stx     PREP_ENTRY
        lda     TITLE_LOW,x
        sta     blank_load+1
        sta     cell_load+1
        lda     TITLE_HIGH,x
        sta     blank_load+2
        sta     cell_load+2
        lda     TITLE_BANKS,x
        sta     title_bank+1
        lda     FOLD_PTR
        sta     FOLD_LOW,x
        sta     fold_store+1
        lda     FOLD_PTR+1
        sta     FOLD_HIGH,x
        sta     fold_store+2
        ldx     #TITLE_BITS_LEN - 1     ; none of its bits yet
        lda     #0
wipe:   sta     TITLE_BITS,x
        dex
        bpl     wipe
        inx                             ; X = 0: the first folded byte
title_bank:
        select_bank 0                   ; operand: the title's bank
        ldy     #TITLE_CELLS            ; the cells up to the last that is no blank
last:   dey
        bmi     ended
blank_load:
        lda     $FFFF,y                 ; operand: the title's cells
        beq     last
        iny
        sty     PREP_CELLS
        ldy     #0
cell:   sty     PREP_CELL
cell_load:
        lda     $FFFF,y                 ; operand: the title's cells
        and     #$7F
        tay
        lda     FOLD_RAM,y
        cmp     #FOLD_SS
        bne     one
        lda     #IC_S                   ; ß: two S
        jsr     put
        lda     #IC_S
one:    jsr     put
        ldy     PREP_CELL
        iny
        cpy     PREP_CELLS
        bne     cell
ended:  lda     #FOLD_END
        jsr     put
        select_bank 0
        txa                             ; on past this title
        clc
        adc     FOLD_PTR
        sta     FOLD_PTR
        bcc     :+
        inc     FOLD_PTR+1
:       ldx     PREP_ENTRY              ; its bits to the entry's bytes
        lda     #>PRESENCE
        sta     bits_store+2
        ldy     #0
out:    lda     TITLE_BITS,y
bits_store:
        sta     $FF00,x                 ; operand: the byte's page
        inc     bits_store+2
        iny
        cpy     #TITLE_BITS_LEN
        bne     out
        inx
        jmp     entry

; put: A to the title's next folded byte; a code below $40 to its presence
; bits. X: the index of the byte; Y changed.
put:
fold_store:
        sta     $FFFF,x                 ; operand: the title's folded bytes
        inx
        cmp     #$40
        bcs     untyped
        stx     PREP_OUT
        tay
        ldx     BYTE_OF,y
        lda     MASK_OF,y
        ora     TITLE_BITS,x
        sta     TITLE_BITS,x
        ldx     PREP_OUT
untyped:
        rts
.endproc


; index_pairs: the pair index (pages.inc) of the folded titles, for more
; than a page of entries, in the RAM from the page past the first places'
; up to SEARCH_RAM_END where the map and two sets fit; else none
; (INDEX_COUNT 0), and the scans read the titles that hold both codes. The pairs are given their sets in
; the order the titles first hold them; a pair found past the last set has
; none (PAIR_UNKNOWN) and is looked for as without the index.
;   in:  bank 0; the titles folded, FOLD_PTR past the last; INDEX_COUNT
;        and INDEX_END 0 (the menu's RAM cleared)
;   out: A, X, Y changed
.proc index_pairs
        lda     ENTRY_TOTAL             ; a page of titles or fewer: read in
        cmp     #PAGE_ROWS + 1          ; about a frame, and the hand-over
        bcs     :+                      ; clears no index
        rts
:
        lda     #0                      ; a map row for each code a key types
        sta     INDEX_USED
        sta     PREP_ROW
        ldx     #$3F
none:   sta     ROW_HIGH,x
        dex
        bpl     none
        lda     FOLD_PTR+1
        clc
        adc     #INDEX_PAGES
        sta     PREP_ROW+1
        sta     wipe+2
        ldy     #$3F
rows:   lda     key_folded,y
        bmi     key_next                ; a key that types nothing
        tax
        lda     ROW_HIGH,x
        bne     key_next                ; a code two keys type: its row given
        lda     PREP_ROW
        sta     ROW_LOW,x
        lda     PREP_ROW+1
        sta     ROW_HIGH,x
        lda     PREP_ROW
        clc
        adc     #$40
        sta     PREP_ROW
        bcc     key_next
        inc     PREP_ROW+1
key_next:
        dey
        bpl     rows
        ldx     PREP_ROW+1              ; the sets from the page past the map:
        inx                             ; as many as its pages to the screen
        stx     INDEX_SETS+1            ; hold, 8 a page, 248 at most
        stx     set_load+2
        stx     set_store+2
        lda     #0
        sta     INDEX_SETS
        sta     set_load+1
        sta     set_store+1
        lda     #>SEARCH_RAM_END
        sec
        sbc     INDEX_SETS+1
        bcc     done                    ; no room for two sets
        cmp     #LEVEL_BYTES
        bcc     :+
        lda     #LEVEL_BYTES - 1        ; 31 pages or more: 248
:       sta     INDEX_END
        lda     FOLD_PTR                ; and no more than the titles' folded
        sec                             ; bytes want: a set for 8 of them
        sbc     #<FOLDED
        lda     FOLD_PTR+1
        sbc     #>FOLDED
        cmp     #LEVEL_BYTES / 4
        bcs     :+                      ; 8 pages or more: the room's
        asl     a
        asl     a
        adc     #1                      ; the page begun; carry clear
        cmp     INDEX_END
        bcs     :+
        sta     INDEX_END
:       lda     INDEX_END               ; the sets' pages
        asl     a
        asl     a
        asl     a
        sta     INDEX_COUNT
        cmp     #2                      ; set 0 and one more at least
        bcs     room
        lda     #0
        sta     INDEX_COUNT
        sta     INDEX_END
done:   rts
room:   lda     INDEX_END               ; the index zeroed, to the page past
        clc                             ; its sets
        adc     INDEX_SETS+1
        sta     INDEX_END
        lda     #0
        tay
wipe:   sta     $FF00,y                 ; operand: the index's pages
        iny
        bne     wipe
        inc     wipe+2
        ldx     wipe+2
        cpx     INDEX_END
        bcc     wipe

        ldx     #0                      ; each title's pairs
entry:  cpx     ENTRY_TOTAL
        beq     done
        lda     FOLD_LOW,x
        sta     load+1
        sta     again+1
        lda     FOLD_HIGH,x
        sta     load+2
        sta     again+2
        txa
        and     #7
        tay
        lda     bit_masks,y
        sta     set_mask+1
        tya
        bne     same                    ; entry 8k (but 0): the sets' next byte
        txa
        beq     same
        lda     set_load+1
        clc
        adc     INDEX_COUNT
        sta     set_load+1
        sta     set_store+1
        lda     set_load+2
        adc     #0
        sta     set_load+2
        sta     set_store+2
same:   stx     PREP_ENTRY
        lda     #0                      ; no code before the first
        sta     map+2
        ldy     #$FF
next:   iny
load:   lda     $FFFF,y                 ; operand: the title
        bmi     ended                   ; FOLD_END
        cmp     #$40
        bcs     untyped
        tax
        lda     map+2
        beq     first                   ; no code before that a key types
        lda     ROW_HIGH,x
        beq     first                   ; this code no key types
map:    lda     $FFFF,x                 ; operands: the code before's row
        beq     new
        cmp     #PAIR_UNKNOWN
        beq     first
pair_set:
        tax
set_load:
        lda     $FFFF,x                 ; operands: the sets' byte of the entry
set_mask:
        ora     #$FF                    ; operand: the entry's bit
set_store:
        sta     $FFFF,x
first:
again:  ldx     $FFFF,y                 ; operand: the title; this code's row
        lda     ROW_LOW,x               ; for the pair with the next
        sta     map+1
        lda     ROW_HIGH,x
        sta     map+2
        jmp     next
untyped:
        lda     #0
        sta     map+2
        beq     next                    ; always
ended:  ldx     PREP_ENTRY
        inx
        jmp     entry                   ; ENTRY_TOTAL ends them
new:    lda     map+1                   ; a pair first seen: the next set, if
        sta     map_store+1             ; there is one
        lda     map+2
        sta     map_store+2
        lda     INDEX_USED
        clc
        adc     #1
        cmp     INDEX_COUNT
        bcs     unknown
        sta     INDEX_USED
        bcc     map_store               ; always
unknown:
        lda     #PAIR_UNKNOWN
map_store:
        sta     $FFFF,x                 ; operands: the map's byte
        cmp     #PAIR_UNKNOWN
        bne     pair_set
        beq     first                   ; always
.endproc

; bit_of, bit_at: the byte and the mask of bit n of a set of bits, entry X's
; (bit_of) or A's (bit_at).
;   in:  X = n (bit_of), A = n (bit_at)
;   out: Y = n / 8, A = the bit's mask; X kept
.proc bit_of
        txa
::bit_at:
        pha
        and     #7
        tay
        lda     bit_masks,y
        sta     FOLD_Y
        pla
        lsr     a
        lsr     a
        lsr     a
        tay
        lda     FOLD_Y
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
        ldx     #SEARCH_MAX             ; no level of a text worked out yet,
        lda     #0                      ; no scan under way
        sta     SEARCH_LEN
forget: sta     LEVEL_DONE,x
        dex
        bne     forget
        dex
        stx     SCAN_LEVEL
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
delete: ldx     SEARCH_LEN
        beq     close                   ; DELETE on an empty search closes it
        lda     #0                      ; the level taken back no longer stands
        sta     LEVEL_DONE,x
        dec     SEARCH_LEN
changed:
        jsr     show_text
        lda     #0                      ; a split not yet taken up no longer holds
        sta     SPLITTING
        lda     SCAN_LISTS              ; a scan that lists stops
        bne     stop
        ldx     SCAN_LEVEL
        bmi     stop                    ; none under way
        inx
        cpx     SEARCH_LEN
        bcc     keep                    ; a shorter text's, still needed: goes on
        bne     stop                    ; of a text as long or longer
        lda     SCAN_LIMIT              ; the text's with a character less, in
        cmp     ENTRY_TOTAL             ; its last part: the text typed on starts
        bne     keep                    ; from what it has looked at (start_scan)
        lda     SCAN_ENTRY              ; the entries of its bytes looked at whole
        and     #$F8
        sta     SPLIT_AT
        inc     SPLITTING
stop:   lda     #$FF
        sta     SCAN_LEVEL
keep:   lda     #$FF                    ; the page under way stops
        sta     NEXT_ROW
        lda     #0                      ; nothing highlighted while it is worked out
        sta     CURSOR
        lda     #1
        sta     SEARCH_BUSY
        jmp     page_note               ; no count until it is known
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
; in the last column; blank while the matches are worked out.
;   out: A, X, Y changed
.proc page_note
        ldx     #PAGE_LINE_END
        lda     #IC_BLANK
clear:  sta     PAGE_LINE,x
        dex
        cpx     #NOTE_COLUMN
        bcs     clear
        lda     SEARCH_BUSY
        bne     done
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
; in the raster kernel's waits when no row of the page is to be put: entries
; until STEP_LINES VCOUNTs have passed. A scan starts at the text's level,
; from the longest shorter text's set that is worked out (a set already
; worked out is only listed), and sets page 1 of the matches to be put
; together while it finds them; its end says how many there are.
;   out: A, X, Y changed
.proc search_step
        lda     VCOUNT
        sta     STEP_START
        lda     SCAN_LEVEL
        bpl     scan
        jmp     start_scan              ; no scan under way: the text's, its
                                        ; first step

scan:   ldx     SCAN_ENTRY              ; X = the entry, Y = its byte in a set
        txa
        lsr     a
        lsr     a
        lsr     a
        tay
entry:  cpx     SCAN_LIMIT
        bcs     limit
source: lda     $FFFF,y                 ; operand: the set looked in
        and     PAIR_FILTER,y
        beq     byte_none
        and     SCAN_MASK
        beq     next
        lda     SCAN_LISTS
        bne     found
presence:
        lda     $FF00,x                 ; operands: the presence byte of the
presence_mask:                          ; text's last character
        and     #$FF
        beq     next
        lda     SCAN_LEVEL
        cmp     #2
        bcc     matched                 ; one character: its presence says it
        jsr     holds_text
        bcc     read
matched:
        lda     SCAN_MASK
dest_load:
        ora     $FFFF,y                 ; operands: the level's set
dest_store:
        sta     $FFFF,y
found:  txa
list_store:
        sta     LIST                    ; operand low byte: SCAN_FOUND
        inc     list_store+1
        inc     SCAN_FOUND
read:   inx                             ; a title read or a match listed: the
        asl     SCAN_MASK               ; time looked at after each
        bcc     timed
        bcs     byte_next               ; always
next:   inx                             ; the time looked at once a byte
        asl     SCAN_MASK
        bcc     entry
byte_next:
        rol     SCAN_MASK               ; the next byte's first entry
        iny
timed:  stx     SCAN_ENTRY
        lda     VCOUNT
        sec
        sbc     STEP_START
        cmp     #STEP_LINES
        bcc     entry
        rts
byte_none:                              ; none of the byte's entries: on past them
        txa
        ora     #7
        tax
        inx
        beq     limit                   ; past entry 255
        lda     #ENTRY_BIT_0
        sta     SCAN_MASK
        iny
        bne     timed                   ; always

limit:  lda     SCAN_LIMIT              ; the split's entry, the first of a byte:
        cmp     ENTRY_TOTAL             ; on from it as the shorter text's scan
        beq     scanned                 ; looked
        lda     REST_SET
        sta     source+1
        lda     REST_SET+1
        sta     source+2
        lda     REST_FIRST
        sta     holds_text::prev_first+2
        lda     ENTRY_TOTAL
        sta     SCAN_LIMIT
        jmp     entry

scanned:
        ldx     SCAN_LEVEL
        lda     #1
        sta     LEVEL_DONE,x
        lda     #$FF
        sta     SCAN_LEVEL
        cpx     SEARCH_LEN
        bne     later                   ; a shorter text's: the text's next
        lda     #0
        sta     SEARCH_BUSY
        lda     SCAN_FOUND
        sta     LIST_SIZE
        jsr     count_pages
        lda     #0                      ; the page's rows past its last match blank
        jsr     page_size
        sta     ROW_LIMIT
        cmp     #1                      ; a single match lit once it shows
        bne     :+
        sta     PEND_CURSOR
:       lda     NEXT_ROW
        bpl     later                   ; the page still to show notes the count
        jmp     page_note               ; the page shown: its count now
later:  rts

; start_scan: the scan of the text's level: the sets it reads and writes,
; the character it tests and the places it keeps, page 1 of its matches.
start_scan:
        ldx     SEARCH_LEN
        stx     SCAN_LEVEL
        lda     SPLITTING
        beq     whole
        lda     source+1                ; typed on while the shorter text was
        sta     REST_SET                ; worked out (its scan's operands still
        lda     source+2                ; stand): the entries it looked at from
        sta     REST_SET+1              ; its set and places, the rest (from
        lda     holds_text::prev_first+2 ; SCAN_LIMIT on) as it looked for them
        sta     REST_FIRST
        lda     dest_load+1
        sta     source+1
        lda     dest_load+2
        sta     source+2
        lda     holds_text::store_first+2
        sta     holds_text::prev_first+2
        lda     SPLIT_AT
        sta     SCAN_LIMIT
        lda     #0
        sta     SCAN_LISTS
        sta     SPLITTING
        jsr     pair_filter             ; both parts: the titles with its last two
        jmp     work
whole:  lda     ENTRY_TOTAL
        sta     SCAN_LIMIT
        lda     LEVEL_DONE,x
        sta     SCAN_LISTS              ; worked out: only listed
        jsr     pair_filter
        lda     SCAN_LISTS
        bne     from
down:   dex                             ; the longest shorter text worked out
        lda     LEVEL_DONE,x            ; (level 0 always is)
        beq     down
from:   txa                             ; the set looked in, and where its
        pha                             ; titles first hold the text
        jsr     set_address
        sta     source+1
        stx     source+2
        pla
        beq     zeros
        cmp     #FIRST_LEVELS + 1
        bcc     :+
zeros:  lda     #1                      ; level 0, or none kept: level 1's, all 0
:       clc
        adc     FOLD_PTR+1
        sta     holds_text::prev_first+2
work:   lda     SCAN_LEVEL
        jsr     set_address
        sta     dest_load+1
        sta     dest_store+1
        stx     dest_load+2
        stx     dest_store+2
        ldy     SCAN_LISTS              ; worked out: kept
        bne     page
        sta     clear+1                 ; else empty first
        stx     clear+2
        ldy     #LEVEL_BYTES - 1
        lda     #0
clear:  sta     $FFFF,y
        dey
        bpl     clear
        ldx     SCAN_LEVEL              ; the text's last character: its presence bit
        beq     page
        lda     SEARCH_TEXT-1,x
        jsr     bit_at
        sta     presence_mask+1
        tya
        clc
        adc     #>PRESENCE
        sta     presence+2
        txa                             ; the places kept: the level's, past
        cmp     #FIRST_LEVELS + 1       ; FIRST_LEVELS a page of none kept
        bcc     :+
        lda     #FIRST_LEVELS + 1
:       cmp     MAX_LEVEL
        bcc     :+
        sta     MAX_LEVEL
:       clc
        adc     FOLD_PTR+1
        sta     holds_text::store_first+2
        cpx     #2
        bcc     page
        stx     holds_text::length+1
        lda     SEARCH_TEXT
        sta     holds_text::first_char+1
page:   lda     #0
        sta     SCAN_ENTRY
        sta     SCAN_FOUND
        sta     list_store+1
        tax                             ; page 1 of the matches, its 26 rows
        lda     #ENTRY_BIT_0            ; put as the scan finds them
        sta     SCAN_MASK
        lda     #$FF
        sta     LIST_SIZE
        lda     #0
        jmp     turn_to
.endproc

; pair_filter: PAIR_FILTER for the scan of level X: from the pair index,
; the entries whose titles hold the text's last two characters, else
; every entry. A text of two is still looked for in the titles that the
; index gives, for where it first stands, from which a longer text is.
;   in:  X = SCAN_LEVEL; SCAN_LISTS set
;   out: X kept; A, Y changed
.proc pair_filter
        cpx     #2
        bcc     all
        lda     SCAN_LISTS
        bne     all                     ; a level worked out: only listed
        lda     INDEX_COUNT
        beq     all                     ; no index
        ldy     SEARCH_TEXT-2,x
        lda     ROW_LOW,y
        sta     map+1
        lda     ROW_HIGH,y
        sta     map+2
        ldy     SEARCH_TEXT-1,x
map:    lda     $FFFF,y                 ; operands: the row of the first
        cmp     #PAIR_UNKNOWN
        beq     all                     ; no set for the pair
        clc                             ; its set's byte 0
        adc     INDEX_SETS
        sta     set+1
        lda     INDEX_SETS+1
        adc     #0
        sta     set+2
        ldy     #0
copy:
set:    lda     $FFFF                   ; operand: the set's byte Y
        sta     PAIR_FILTER,y
        lda     set+1
        clc
        adc     INDEX_COUNT
        sta     set+1
        bcc     :+
        inc     set+2
:       iny
        cpy     #LEVEL_BYTES
        bne     copy
        rts
all:    lda     #$FF
        ldy     #LEVEL_BYTES - 1
fill:   sta     PAIR_FILTER,y
        dey
        bpl     fill
        rts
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
; folded titles reach: each entry's presence and pair bytes, then whole
; pages from the level sets to the last of the first places kept. The
; hand-over calls it before it clears the rest of the menu's RAM, this code
; among it; it takes little time with few entries.
;   out: A = 0; X, Y changed
.proc clear_search
        lda     #>PRESENCE
        sta     bits+2
        lda     #0
each:   ldx     ENTRY_TOTAL
entry:  dex
bits:   sta     $FF00,x                 ; operand: a page of entry bytes
        bne     entry
        inc     bits+2
        ldy     bits+2
        cpy     #>LEVEL_SETS
        bne     each
        sty     store+2                 ; the level sets on, page by page
        lda     INDEX_END               ; to the pair index's end, or the last
        bne     :+                      ; page of first places
        lda     FOLD_PTR+1
        sec
        adc     MAX_LEVEL
:       sta     last+1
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
