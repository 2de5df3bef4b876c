; The menu font: 128 glyphs of 8 lines, glyph n at $A800 + 8 * n, indexed
; by internal code. Each line is one byte, bit 7 the leftmost pixel; '1' is
; a lit pixel. $40..$5F hold the Polish and German letters, the pound sign
; and the arrows that titles reach; capitals that carry a mark keep it in
; their top line, small letters in their top two, ogoneks hang in line 7.

        .include "bank.inc"

        .export menu_font

        .segment "FONT"
menu_font:
; $00 blank (space)
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $01 exclamation mark
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
        .byte   %00011000
        .byte   %00000000
; $02 quotation mark
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $03 number sign
        .byte   %00000000
        .byte   %01101100
        .byte   %11111110
        .byte   %01101100
        .byte   %01101100
        .byte   %11111110
        .byte   %01101100
        .byte   %00000000
; $04 dollar sign
        .byte   %00011000
        .byte   %01111110
        .byte   %11000000
        .byte   %01111100
        .byte   %00000110
        .byte   %11111100
        .byte   %00011000
        .byte   %00000000
; $05 percent sign
        .byte   %00000000
        .byte   %11000110
        .byte   %11001100
        .byte   %00011000
        .byte   %00110000
        .byte   %01100110
        .byte   %11000110
        .byte   %00000000
; $06 ampersand
        .byte   %00111000
        .byte   %01101100
        .byte   %00111000
        .byte   %01110110
        .byte   %11011100
        .byte   %11001100
        .byte   %01110110
        .byte   %00000000
; $07 apostrophe
        .byte   %00011000
        .byte   %00011000
        .byte   %00110000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $08 opening parenthesis
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00011000
        .byte   %00001100
        .byte   %00000000
; $09 closing parenthesis
        .byte   %00110000
        .byte   %00011000
        .byte   %00001100
        .byte   %00001100
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %00000000
; $0A asterisk
        .byte   %00000000
        .byte   %01100110
        .byte   %00111100
        .byte   %11111111
        .byte   %00111100
        .byte   %01100110
        .byte   %00000000
        .byte   %00000000
; $0B plus sign
        .byte   %00000000
        .byte   %00011000
        .byte   %00011000
        .byte   %01111110
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
        .byte   %00000000
; $0C comma
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00011000
        .byte   %00011000
        .byte   %00110000
; $0D minus sign
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %01111110
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $0E full stop
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
; $0F slash
        .byte   %00000000
        .byte   %00000110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %01100000
        .byte   %11000000
        .byte   %00000000
; $10 digit 0
        .byte   %00111100
        .byte   %01100110
        .byte   %01101110
        .byte   %01110110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $11 digit 1
        .byte   %00011000
        .byte   %00111000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %01111110
        .byte   %00000000
; $12 digit 2
        .byte   %00111100
        .byte   %01100110
        .byte   %00000110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %01111110
        .byte   %00000000
; $13 digit 3
        .byte   %01111110
        .byte   %00001100
        .byte   %00011000
        .byte   %00001100
        .byte   %00000110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $14 digit 4
        .byte   %00001100
        .byte   %00011100
        .byte   %00111100
        .byte   %01101100
        .byte   %01111110
        .byte   %00001100
        .byte   %00001100
        .byte   %00000000
; $15 digit 5
        .byte   %01111110
        .byte   %01100000
        .byte   %01111100
        .byte   %00000110
        .byte   %00000110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $16 digit 6
        .byte   %00111100
        .byte   %01100000
        .byte   %01100000
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $17 digit 7
        .byte   %01111110
        .byte   %00000110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00000000
; $18 digit 8
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $19 digit 9
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000110
        .byte   %00001100
        .byte   %00111000
        .byte   %00000000
; $1A colon
        .byte   %00000000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
        .byte   %00000000
; $1B semicolon
        .byte   %00000000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
        .byte   %00011000
        .byte   %00011000
        .byte   %00110000
        .byte   %00000000
; $1C less-than sign
        .byte   %00000110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %00011000
        .byte   %00001100
        .byte   %00000110
        .byte   %00000000
; $1D equals sign
        .byte   %00000000
        .byte   %00000000
        .byte   %01111110
        .byte   %00000000
        .byte   %01111110
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $1E greater-than sign
        .byte   %01100000
        .byte   %00110000
        .byte   %00011000
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %01100000
        .byte   %00000000
; $1F question mark
        .byte   %00111100
        .byte   %01100110
        .byte   %00000110
        .byte   %00001100
        .byte   %00011000
        .byte   %00000000
        .byte   %00011000
        .byte   %00000000
; $20 at sign
        .byte   %00111100
        .byte   %01100110
        .byte   %01101110
        .byte   %01101110
        .byte   %01100000
        .byte   %01100010
        .byte   %00111100
        .byte   %00000000
; $21 A
        .byte   %00011000
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01111110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $22 B
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01111100
        .byte   %00000000
; $23 C
        .byte   %00111100
        .byte   %01100110
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $24 D
        .byte   %01111000
        .byte   %01101100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01101100
        .byte   %01111000
        .byte   %00000000
; $25 E
        .byte   %01111110
        .byte   %01100000
        .byte   %01100000
        .byte   %01111100
        .byte   %01100000
        .byte   %01100000
        .byte   %01111110
        .byte   %00000000
; $26 F
        .byte   %01111110
        .byte   %01100000
        .byte   %01100000
        .byte   %01111100
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %00000000
; $27 G
        .byte   %00111110
        .byte   %01100000
        .byte   %01100000
        .byte   %01101110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000000
; $28 H
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01111110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $29 I
        .byte   %01111110
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %01111110
        .byte   %00000000
; $2A J
        .byte   %00000110
        .byte   %00000110
        .byte   %00000110
        .byte   %00000110
        .byte   %00000110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $2B K
        .byte   %01100110
        .byte   %01101100
        .byte   %01111000
        .byte   %01110000
        .byte   %01111000
        .byte   %01101100
        .byte   %01100110
        .byte   %00000000
; $2C L
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %01111110
        .byte   %00000000
; $2D M
        .byte   %11000110
        .byte   %11101110
        .byte   %11111110
        .byte   %11010110
        .byte   %11000110
        .byte   %11000110
        .byte   %11000110
        .byte   %00000000
; $2E N
        .byte   %01100110
        .byte   %01110110
        .byte   %01111110
        .byte   %01111110
        .byte   %01101110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $2F O
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $30 P
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01111100
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %00000000
; $31 Q
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01101110
        .byte   %00111100
        .byte   %00000110
        .byte   %00000000
; $32 R
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01111100
        .byte   %01111000
        .byte   %01101100
        .byte   %01100110
        .byte   %00000000
; $33 S
        .byte   %00111100
        .byte   %01100110
        .byte   %01100000
        .byte   %00111100
        .byte   %00000110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $34 T
        .byte   %01111110
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
; $35 U
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $36 V
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00011000
        .byte   %00000000
; $37 W
        .byte   %11000110
        .byte   %11000110
        .byte   %11000110
        .byte   %11010110
        .byte   %11111110
        .byte   %11101110
        .byte   %11000110
        .byte   %00000000
; $38 X
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00011000
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $39 Y
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
; $3A Z
        .byte   %01111110
        .byte   %00000110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %01100000
        .byte   %01111110
        .byte   %00000000
; $3B opening bracket
        .byte   %00111100
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00111100
        .byte   %00000000
; $3C backslash
        .byte   %00000000
        .byte   %11000000
        .byte   %01100000
        .byte   %00110000
        .byte   %00011000
        .byte   %00001100
        .byte   %00000110
        .byte   %00000000
; $3D closing bracket
        .byte   %00111100
        .byte   %00001100
        .byte   %00001100
        .byte   %00001100
        .byte   %00001100
        .byte   %00001100
        .byte   %00111100
        .byte   %00000000
; $3E circumflex
        .byte   %00011000
        .byte   %00111100
        .byte   %01100110
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $3F underscore
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %11111111
; $40 capital Z with dot above
        .byte   %00011000
        .byte   %01111110
        .byte   %00000110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %01111110
        .byte   %00000000
; $41 small a with ogonek
        .byte   %00000000
        .byte   %00000000
        .byte   %00111100
        .byte   %00000110
        .byte   %00111110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000011
; $42 small z with acute
        .byte   %00001100
        .byte   %00011000
        .byte   %01111110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %01111110
        .byte   %00000000
; $43 small c with acute
        .byte   %00001100
        .byte   %00011000
        .byte   %00111100
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %00111100
        .byte   %00000000
; $44 capital S with acute
        .byte   %00001100
        .byte   %00111100
        .byte   %01100000
        .byte   %00111100
        .byte   %00000110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $45 small e with ogonek
        .byte   %00000000
        .byte   %00000000
        .byte   %00111100
        .byte   %01100110
        .byte   %01111110
        .byte   %01100000
        .byte   %00111100
        .byte   %00001100
; $46 small o with diaeresis
        .byte   %01100110
        .byte   %00000000
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $47 capital O with diaeresis
        .byte   %01100110
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $48 pound sign
        .byte   %00111000
        .byte   %01101100
        .byte   %01100000
        .byte   %11110000
        .byte   %01100000
        .byte   %01100110
        .byte   %11111100
        .byte   %00000000
; $49 small u with diaeresis
        .byte   %01100110
        .byte   %00000000
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000000
; $4A small sharp s
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01101100
        .byte   %01100110
        .byte   %01100110
        .byte   %01101100
        .byte   %01100000
; $4B capital L with stroke
        .byte   %01100000
        .byte   %01100000
        .byte   %01101100
        .byte   %01111000
        .byte   %11100000
        .byte   %01100000
        .byte   %01111110
        .byte   %00000000
; $4C small l with stroke
        .byte   %00111000
        .byte   %00011000
        .byte   %00011110
        .byte   %00111000
        .byte   %01111000
        .byte   %00011000
        .byte   %00111100
        .byte   %00000000
; $4D capital N with acute
        .byte   %00001100
        .byte   %01100110
        .byte   %01110110
        .byte   %01111110
        .byte   %01101110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $4E small n with acute
        .byte   %00001100
        .byte   %00011000
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $4F small o with acute
        .byte   %00001100
        .byte   %00011000
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $50 capital O with acute
        .byte   %00001100
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $51 small solid diamond (no title character shows it)
        .byte   %00000000
        .byte   %00011000
        .byte   %00111100
        .byte   %01111110
        .byte   %00111100
        .byte   %00011000
        .byte   %00000000
        .byte   %00000000
; $52 capital E with ogonek
        .byte   %01111110
        .byte   %01100000
        .byte   %01100000
        .byte   %01111100
        .byte   %01100000
        .byte   %01100000
        .byte   %01111110
        .byte   %00001100
; $53 small s with acute
        .byte   %00001100
        .byte   %00011000
        .byte   %00111110
        .byte   %01100000
        .byte   %00111100
        .byte   %00000110
        .byte   %01111100
        .byte   %00000000
; $54 small a with diaeresis
        .byte   %01100110
        .byte   %00000000
        .byte   %00111100
        .byte   %00000110
        .byte   %00111110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000000
; $55 capital U with diaeresis
        .byte   %01100110
        .byte   %00000000
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $56 capital C with acute
        .byte   %00001100
        .byte   %00111100
        .byte   %01100110
        .byte   %01100000
        .byte   %01100000
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $57 capital A with ogonek
        .byte   %00011000
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01111110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000011
; $58 capital Z with acute
        .byte   %00001100
        .byte   %01111110
        .byte   %00000110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %01111110
        .byte   %00000000
; $59 capital A with diaeresis
        .byte   %01100110
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01111110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $5A small z with dot above
        .byte   %00011000
        .byte   %00000000
        .byte   %01111110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %01111110
        .byte   %00000000
; $5B hollow diamond (what a plus-minus sign becomes)
        .byte   %00011000
        .byte   %00100100
        .byte   %01000010
        .byte   %10000001
        .byte   %01000010
        .byte   %00100100
        .byte   %00011000
        .byte   %00000000
; $5C arrow up
        .byte   %00011000
        .byte   %00111100
        .byte   %01111110
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
; $5D arrow down
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %01111110
        .byte   %00111100
        .byte   %00011000
        .byte   %00000000
; $5E arrow left
        .byte   %00000000
        .byte   %00011000
        .byte   %00110000
        .byte   %01111110
        .byte   %00110000
        .byte   %00011000
        .byte   %00000000
        .byte   %00000000
; $5F arrow right
        .byte   %00000000
        .byte   %00011000
        .byte   %00001100
        .byte   %01111110
        .byte   %00001100
        .byte   %00011000
        .byte   %00000000
        .byte   %00000000
; $60 blank (what a grave accent becomes)
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $61 a
        .byte   %00000000
        .byte   %00000000
        .byte   %00111100
        .byte   %00000110
        .byte   %00111110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000000
; $62 b
        .byte   %01100000
        .byte   %01100000
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01111100
        .byte   %00000000
; $63 c
        .byte   %00000000
        .byte   %00000000
        .byte   %00111100
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %00111100
        .byte   %00000000
; $64 d
        .byte   %00000110
        .byte   %00000110
        .byte   %00111110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000000
; $65 e
        .byte   %00000000
        .byte   %00000000
        .byte   %00111100
        .byte   %01100110
        .byte   %01111110
        .byte   %01100000
        .byte   %00111100
        .byte   %00000000
; $66 f
        .byte   %00011100
        .byte   %00110000
        .byte   %01111100
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00000000
; $67 g
        .byte   %00000000
        .byte   %00000000
        .byte   %00111110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000110
        .byte   %01111100
; $68 h
        .byte   %01100000
        .byte   %01100000
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $69 i
        .byte   %00011000
        .byte   %00000000
        .byte   %00111000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00111100
        .byte   %00000000
; $6A j
        .byte   %00000110
        .byte   %00000000
        .byte   %00000110
        .byte   %00000110
        .byte   %00000110
        .byte   %00000110
        .byte   %01100110
        .byte   %00111100
; $6B k
        .byte   %01100000
        .byte   %01100000
        .byte   %01100110
        .byte   %01101100
        .byte   %01111000
        .byte   %01101100
        .byte   %01100110
        .byte   %00000000
; $6C l
        .byte   %00111000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00111100
        .byte   %00000000
; $6D m
        .byte   %00000000
        .byte   %00000000
        .byte   %11101100
        .byte   %11111110
        .byte   %11010110
        .byte   %11010110
        .byte   %11010110
        .byte   %00000000
; $6E n
        .byte   %00000000
        .byte   %00000000
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $6F o
        .byte   %00000000
        .byte   %00000000
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $70 p
        .byte   %00000000
        .byte   %00000000
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01111100
        .byte   %01100000
        .byte   %01100000
; $71 q
        .byte   %00000000
        .byte   %00000000
        .byte   %00111110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000110
        .byte   %00000110
; $72 r
        .byte   %00000000
        .byte   %00000000
        .byte   %01111100
        .byte   %01100110
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %00000000
; $73 s
        .byte   %00000000
        .byte   %00000000
        .byte   %00111110
        .byte   %01100000
        .byte   %00111100
        .byte   %00000110
        .byte   %01111100
        .byte   %00000000
; $74 t
        .byte   %00110000
        .byte   %00110000
        .byte   %01111100
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00011100
        .byte   %00000000
; $75 u
        .byte   %00000000
        .byte   %00000000
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000000
; $76 v
        .byte   %00000000
        .byte   %00000000
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00011000
        .byte   %00000000
; $77 w
        .byte   %00000000
        .byte   %00000000
        .byte   %11000110
        .byte   %11010110
        .byte   %11010110
        .byte   %11111110
        .byte   %01101100
        .byte   %00000000
; $78 x
        .byte   %00000000
        .byte   %00000000
        .byte   %01100110
        .byte   %00111100
        .byte   %00011000
        .byte   %00111100
        .byte   %01100110
        .byte   %00000000
; $79 y
        .byte   %00000000
        .byte   %00000000
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00001100
        .byte   %01111000
; $7A z
        .byte   %00000000
        .byte   %00000000
        .byte   %01111110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %01111110
        .byte   %00000000
; $7B blank (no title character shows it)
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $7C vertical bar
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
; $7D arrow up and to the left
        .byte   %01111100
        .byte   %01111000
        .byte   %01111100
        .byte   %01101100
        .byte   %00000110
        .byte   %00000011
        .byte   %00000000
        .byte   %00000000
; $7E solid triangle pointing left
        .byte   %00000011
        .byte   %00001111
        .byte   %00111111
        .byte   %11111111
        .byte   %00111111
        .byte   %00001111
        .byte   %00000011
        .byte   %00000000
; $7F solid triangle pointing right
        .byte   %11000000
        .byte   %11110000
        .byte   %11111100
        .byte   %11111111
        .byte   %11111100
        .byte   %11110000
        .byte   %11000000
        .byte   %00000000

        .assert * = MENU_FONT + 128 * 8, error, "the font is 128 glyphs"
