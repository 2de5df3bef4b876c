; Entry table and the first page's titles of the menu bank.

        .include "bank.inc"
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

; The first page's titles: blanks where the builder writes them.
        .segment "TITLES"
        .res    TITLE_COUNT * TITLE_CELLS, IC_BLANK
