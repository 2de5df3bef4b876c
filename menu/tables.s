; Entry table and the first page's titles of the menu bank.

        .include "bank.inc"
        .include "internal.inc"

; Entry table: all slots zero. The builder writes every slot of a cartridge.
        .segment "ENTRIES"
        .res    ENTRY_SLOTS * SLOT_SIZE, $00

; The first page's titles: blanks where the builder writes them.
        .segment "TITLES"
        .res    TITLE_COUNT * TITLE_CELLS, IC_BLANK
