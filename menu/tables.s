; Entry table, title-row templates and display list of the menu bank.

        .include "bank.inc"
        .include "display.inc"
        .include "internal.inc"

; Entry table: all slots zero. The builder writes every slot of a cartridge,
; and the layout mark, the entry count and the further titles' address after
; them.
        .segment "ENTRIES"
        .res    ENTRY_SLOTS * SLOT_SIZE, $00
        .assert * = LAYOUT_MARK, error, "the layout mark follows the entry table"
        .res    FURTHER_TITLES + 2 - LAYOUT_MARK, $00

; The identification: the menu bank says that it is Tarvolin's, and which
; layout this menu program reads. The checker knows a cartridge by it.
        .assert * = MENU_SIGNATURE, error, "the identification moved"
        .byte   $54, $41, $52, $56, $4F, $4C, $49, $4E  ; "TARVOLIN" in ASCII
        .assert * = LAYOUT_VERSION, error, "the layout version moved"
        .byte   MENU_LAYOUT

; Title rows: three blanks, the row's letter, a full stop, then blanks where
; the builder writes the title. An empty entry loses its letter and stop.
        .segment "TITLES"
        .repeat TITLE_COUNT, row
        .res    ROW_LETTER, IC_BLANK
        .byte   IC_A + row, IC_STOP
        .res    LINE_BYTES - ROW_STOP - 1, IC_BLANK
        .endrep

; Display list: 8 blank lines, the logo as 16 lines of mode F read from the
; logo area, then the 26 title rows as mode 2 text; the one memory scan
; address makes the logo and the title rows one continuous screen block.
; The menu itself shows the same lines from its copy in RAM (pages.s), so
; that it may select other banks while the screen shows; this one stays
; where cartridges have always had it.
        .segment "DLIST"
        .byte   DL_BLANK8
        .byte   DL_LMS + DL_PIXELS, <LOGO_AREA, >LOGO_AREA
        .res    LOGO_LINES - 1, DL_PIXELS       ; memory continuing
        .res    TITLE_COUNT, DL_TEXT
        .byte   DL_JVB, <DISPLAY_LIST, >DISPLAY_LIST
