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

; The search's tables (search.s), in the room after the first page's
; titles. key_folded: the folded code a key types, by KBCODE without SHIFT
; and CONTROL ($FF: none): the letters as capitals, the digits, the blank.
; fold_table: a title cell's folded code, by its internal code: small
; letters as capitals, the Polish and German letters as their plain ones,
; ß as $FF (two S), any other code as it is. bit_masks: bit n, by n.
        .segment "SPARE"
        .export key_folded, fold_table, bit_masks
key_folded:
        .repeat 64, k
          .if k = $3F
            .byte IC_A + 0
          .elseif k = $15
            .byte IC_A + 1
          .elseif k = $12
            .byte IC_A + 2
          .elseif k = $3A
            .byte IC_A + 3
          .elseif k = $2A
            .byte IC_A + 4
          .elseif k = $38
            .byte IC_A + 5
          .elseif k = $3D
            .byte IC_A + 6
          .elseif k = $39
            .byte IC_A + 7
          .elseif k = $0D
            .byte IC_A + 8
          .elseif k = $01
            .byte IC_A + 9
          .elseif k = $05
            .byte IC_A + 10
          .elseif k = $00
            .byte IC_A + 11
          .elseif k = $25
            .byte IC_A + 12
          .elseif k = $23
            .byte IC_A + 13
          .elseif k = $08
            .byte IC_A + 14
          .elseif k = $0A
            .byte IC_A + 15
          .elseif k = $2F
            .byte IC_A + 16
          .elseif k = $28
            .byte IC_A + 17
          .elseif k = $3E
            .byte IC_A + 18
          .elseif k = $2D
            .byte IC_A + 19
          .elseif k = $0B
            .byte IC_A + 20
          .elseif k = $10
            .byte IC_A + 21
          .elseif k = $2E
            .byte IC_A + 22
          .elseif k = $16
            .byte IC_A + 23
          .elseif k = $2B
            .byte IC_A + 24
          .elseif k = $17
            .byte IC_A + 25
          .elseif k = $32
            .byte IC_DIGIT_0 + 0
          .elseif k = $1F
            .byte IC_DIGIT_0 + 1
          .elseif k = $1E
            .byte IC_DIGIT_0 + 2
          .elseif k = $1A
            .byte IC_DIGIT_0 + 3
          .elseif k = $18
            .byte IC_DIGIT_0 + 4
          .elseif k = $1D
            .byte IC_DIGIT_0 + 5
          .elseif k = $1B
            .byte IC_DIGIT_0 + 6
          .elseif k = $33
            .byte IC_DIGIT_0 + 7
          .elseif k = $35
            .byte IC_DIGIT_0 + 8
          .elseif k = $30
            .byte IC_DIGIT_0 + 9
          .elseif k = $21
            .byte IC_BLANK
          .else
            .byte $FF
          .endif
        .endrep

; The Polish and German letters' codes $40..$5F (the font's order) and
; their plain letters.
A_ = IC_A
fold_table:
        .repeat $40, c
            .byte c
        .endrep
        .byte   A_+25, A_+0, A_+25, A_+2, A_+18, A_+4, A_+14, A_+14 ; Ż ą ź ć Ś ę ö Ö
        .byte   $48, A_+20, $FF, A_+11, A_+11, A_+13, A_+13, A_+14  ; £ ü ß Ł ł Ń ń ó
        .byte   A_+14, $51, A_+4, A_+18, A_+0, A_+20, A_+2, A_+0    ; Ó - Ę ś ä Ü Ć Ą
        .byte   A_+25, A_+0, A_+25, $5B, $5C, $5D, $5E, $5F         ; Ź Ä ż ± ↑ ↓ ← →
        .byte   $60
        .repeat 26, c
            .byte A_ + c                ; a..z
        .endrep
        .byte   $7B, $7C, $7D, $7E, $7F
bit_masks:
        .byte   $01, $02, $04, $08, $10, $20, $40, $80
