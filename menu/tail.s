; The bank tail: the last 19 bytes of every bank that carries it. The builder
; copies these bytes to the end of all 128 banks and writes each bank's number
; over the bank-number byte, so the cartridge starts whatever bank the
; hardware selected at power-on.

        .include "bank.inc"
        .include "hardware.inc"
        .include "os.inc"

        .segment "TAIL"
; Source of the reset hook, copied to $0100 by the start-up. It switches the
; cartridge on with bank 0 itself, so it also works while a loaded program
; runs with the cartridge off, and cold-starts through the OS's published
; vector, which every XL/XE OS provides.
        select_bank 0                   ; cartridge on, bank 0
        jmp     COLDSV                  ; cold start
        .assert * = BANK_NUMBER, error, "bank-number byte moved"
        .byte   FILL_BYTE               ; bank-number byte (bank 0's own)

; Cartridge initialisation entry: called by the OS through CARTAD from
; whatever bank the window shows. The RTS is fetched from bank 0, which
; holds the same byte at the same address.
cart_init:
        lda     #$00
        select_bank 0
        .assert * = CART_RTS, error, "the RTS of the init entry moved"
        rts

; Cartridge header.
        .word   MENU_START              ; CARTCS: start address
        .byte   CART_PRESENT            ; CART: a cartridge is present
        .byte   CARTFG_START            ; CARTFG: start at CARTCS, no disk boot
        .word   cart_init               ; CARTAD: initialisation address

        .assert cart_init = CART_INIT, error, "cartridge init entry moved"
