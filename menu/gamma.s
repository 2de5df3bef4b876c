; The decoder's tables for the rest of a number (the stream's numbers are
; in format/pack.h): a number whose first bit, a 1, has been taken goes on
; with a value bit and a further bit, 1 for more, 0 for the end, as often
; as it needs. Indexed by the bit buffer, PACK_BITS: the bits not yet taken
; from bit 7 down, then a 1 that marks their end. Where the buffer holds
; the whole rest of a number, GAMMA_VALUE has the number (2..15) and
; GAMMA_AFTER the buffer with those bits taken. Where the number goes on
; past the buffer, GAMMA_VALUE has bit 7 set, bit 6 set when a further bit
; comes next (clear when a value bit does) and the number so far in bits
; 0..4; the decoder takes the buffer whole and the rest one bit at a time.
; Each table fills a page, so an indexed read never crosses one.

        .include "bank.inc"

        .export GAMMA_VALUE, GAMMA_AFTER


; gamma_entry b, after: the entry for buffer b: its GAMMA_VALUE, or with
; after = 1 its GAMMA_AFTER.
.macro  gamma_entry b, after
        .local  marker, bits, value, used, state
        marker  .set 8                  ; the end mark: the lowest 1 bit
        .repeat 8, i
            .if marker = 8 && ((b) & (1 << i)) <> 0
                marker  .set i
            .endif
        .endrep
        bits    .set 7 - marker         ; the bits above it
        value   .set 1
        used    .set 0
        state   .set 0                  ; a value bit next, 1 a further bit, 2 the end
        .repeat 7
            .if state < 2 && used < bits
                .if state = 0
                    value   .set value * 2 + (((b) >> (7 - used)) & 1)
                    state   .set 1
                .elseif (((b) >> (7 - used)) & 1) = 0
                    state   .set 2
                .else
                    state   .set 0
                .endif
                used    .set used + 1
            .endif
        .endrep
        .if after
            .if state = 2
                .byte   ((b) << used) & $FF
            .else
                .byte   $80
            .endif
        .elseif state = 2
            .byte   value
        .else
            .byte   (state << 6) | $80 | value
        .endif
.endmacro

        .segment "GAMMAV"
GAMMA_VALUE:
        .repeat 256, b
            gamma_entry b, 0
        .endrep
        .segment "GAMMAA"
GAMMA_AFTER:
        .repeat 256, b
            gamma_entry b, 1
        .endrep
        .assert GAMMA_VALUE = GAMMA_VALUE_PAGE && GAMMA_AFTER = GAMMA_AFTER_PAGE, error, "the tables fill a page each"
