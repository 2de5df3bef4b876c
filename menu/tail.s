; The bank tail: the last 19 bytes of every bank that carries it. The builder
; copies these bytes to the end of all 128 banks and writes each bank's number
; over the bank-number byte, so the cartridge starts whatever bank the
; hardware selected at power-on.

        .include "bank.inc"

        .segment "TAIL"
; Source of the reset hook, copied to $0100 by the start-up. It switches the
; cartridge on with bank 0 itself, so it also works while a loaded program
; runs with the cartridge off, and cold-starts through the OS's published
; vector, which every XL/XE OS provides.
        sta     $D500                   ; cartridge on, bank 0
        jmp     $E477                   ; COLDSV: cold start
        .byte   $EA                     ; bank-number byte (bank 0's own)

; Cartridge initialisation entry: called by the OS through CARTAD from
; whatever bank the window shows. The RTS is fetched from bank 0, which
; holds the same byte at the same address.
cart_init:
        lda     #$00
        sta     $D500                   ; select bank 0
        rts

; Cartridge header.
        .word   MENU_START              ; CARTCS: start address
        .byte   $00                     ; CART: a cartridge is present
        .byte   $04                     ; CARTFG: start at CARTCS, no disk boot
        .word   cart_init               ; CARTAD: initialisation address

        .assert cart_init = CART_INIT, error, "cartridge init entry moved"
