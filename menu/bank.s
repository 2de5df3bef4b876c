; The menu bank map's equates, exported so that they stand in the label
; file of the build: a test checks them against the format library's
; numbers, which the builder writes the entry table, title rows and logo by.
; Assembles to no bytes.

        .include "bank.inc"
        .include "hardware.inc"
        .include "internal.inc"
        .include "os.inc"
        .include "pages.inc"

        .export ENTRY_TABLE, ENTRY_SLOTS, SLOT_SIZE, END_FLAG, WINDOW_START, WINDOW_END
        .export LAYOUT_MARK, LAYOUT_WIDE, ENTRY_TOTAL, FURTHER_TITLES, TITLE_BANK
        .export POS_LOW, POS_HIGH, POS_BANK, PAGE_ROWS
        .export MENU_RAM, MENU_RAM_END, SCREEN_DL, SCREEN_FONT, SCREEN_ROWS, ROWS_LENGTH, PAGE_LINE
        .export SCREEN_LOGO, LOGO_PAD, ROW_LENGTH, ROW_LETTER, ROW_STOP, ROW_TITLE
        .export PAGE, PAGES, NEXT_ROW, LIST, LIST_SIZE
        .export SEARCHING, SEARCH_BUSY, SEARCH_LEN, SCAN_LEVEL, SCAN_LISTS, SCAN_ENTRY, SCAN_FOUND
        .export FOLDED, PRESENCE, LEVEL_SETS, SEARCH_RAM, FOLD_PTR, SEARCH_RAM_END
        .export INDEX_COUNT, INDEX_USED, INDEX_SETS, ROW_LOW, ROW_HIGH
        .export LOGO_AREA, LOGO_LINES, LINE_BYTES
        .export FIRST_TITLES, TITLE_COUNT, TITLE_CELLS
        .export MENU_FONT, MENU_START, EXTENSION, EXTENSION_LENGTH, EXTENSION_RUN
        .export BANK_TAIL, TAIL_LENGTH, BANK_NUMBER, CART_INIT, CART_RTS, FILL_BYTE
        .export IC_BLANK, IC_STOP, IC_A
        .export CART_BANK0, CART_OFF, RUNAD, INITAD, CART_PRESENT, CARTFG_START
        .export PROFILE_CAR_TYPE, BANK_COUNT, LAST_BANK, MENU_SIGNATURE, LAYOUT_VERSION, MENU_LAYOUT
