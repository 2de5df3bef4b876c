; The decoder of packed segments: fills a segment from its packed stream
; while it loads (the stream is described in format/pack.h). Like the rest
; of the loader it uses no zero page: its state lies in the read stub's
; write part, which a packed segment does not use, the destination in the
; plain stub's operand and the source in the read stub's (page1.inc).
;
; Below the window every run goes through the plain stub, 14 cycles a
; byte: a literal run with the data bank selected, a copy RAM to RAM with
; whatever bank (it reads and writes no byte of the window); a literal of
; one byte is read through the read stub and stored through the plain
; stub's store. Under the window a literal run goes through the window
; stub, and the plain stub copies with the cartridge off (its bank byte
; NO_BANK, which also tells the decoder where the segment goes).
;
; The checks that keep a damaged stream inside its segment cost a few
; cycles a token: a run of up to 255 bytes surely fits until the
; destination's page reaches PACK_SAFE, when PACK_CAREFUL sends every run
; the long way (under the window every literal run goes that way), and a
; copy at a new offset surely starts in the segment when its source page
; lies above PACK_NEAR; near the segment's ends the exact checks decide. Its calls stay within the loader's RUN_STACK: read_wide, one
; call deep, takes its bits inline, as the decoder's own level does.

        .include "bank.inc"
        .include "hardware.inc"
        .include "os.inc"
        .include "page1.inc"

        .import segment_fits, next_byte, next_source_page, segment_done
        .import read_stub_tpl, run_stubs_tpl, cold_start
        .import GAMMA_VALUE, GAMMA_AFTER
        .export unpack_segment

        .assert PACK_LEN + 2 <= READ_BYTE, error, "the decoder's state leaves the write part"

packEndNumber   = 256                   ; as a match's high number: the end

        .segment "CODE"

; take_bit: the stream's next bit into C; A changed, X and Y kept. When
; the buffer runs dry the marker bit has just gone into C, so a ROL of the
; next byte puts it behind that byte's bits and takes out the first. The
; source pointer is not checked against the entry's end byte by byte: the
; reads are harmless, every token takes room, and the end mark's check
; finds a stream that ran past the end.
.macro  take_bit
        .local  have
        asl     PACK_BITS
        bne     have
        jsr     READ_BYTE               ; C kept: the marker
        rol     a
        sta     PACK_BITS
        inc     SRC_ADDR                ; C kept
        bne     have
        php
        jsr     next_source_page
        plp
have:
.endmacro

; take_bit_keep_a: take_bit for the numbers' loop, which keeps A: one push
; more on a refill, which the decoder's own level has room for.
;   out: C = the bit; A, X and Y kept
.macro  take_bit_keep_a
        .local  have, same_page
        asl     PACK_BITS
        bne     have
        pha
        jsr     READ_BYTE               ; C kept: the marker
        rol     a
        sta     PACK_BITS
        inc     SRC_ADDR                ; C kept
        bne     same_page
        php
        jsr     next_source_page
        plp
same_page:
        pla
have:
.endmacro

; short_number: the rest of the stream's next number, whose first bit, a
; 1, was taken, when it is below 256: the decoder goes on with it in X
; (2..255). The tables of gamma.s give as much of it as the bit buffer
; holds at once, the rest is taken a bit at a time. One of 256 or
; more branches to `wide` with its first 9 bits taken, the low 8 in A:
; there `jsr read_wide` reads the rest. At the decoder's own level.
;   out: X = the number; A, Y changed
.macro  short_number wide
        .local  part, data, further, whole, done
        ldx     PACK_BITS
        lda     GAMMA_VALUE,x
        bpl     whole
        ldy     #$80                    ; the buffer taken whole: only the
        sty     PACK_BITS               ; marker left
        cmp     #$C0                    ; a further bit next?
        and     #$1F                    ; the number so far
        bcs     further
data:   take_bit_keep_a
        rol     a
        bcs     wide
further:
        take_bit_keep_a
        bcs     data
        tax
        jmp     done
whole:  ldy     GAMMA_AFTER,x
        sty     PACK_BITS
        tax
done:
.endmacro

; run_at_offset: sets up a run of X bytes (1..255) copied from the offset
; back: PACK_DST on by X, the plain stub's source operand PACK_DST less the
; offset.
;   out: A = the source operand's high byte, C clear when it went below
;        address 0; X kept
.macro  run_at_offset
        .local  same_page
        txa
        clc
        adc     PACK_DST
        sta     PACK_DST
        bcc     same_page
        jsr     next_dest_page
        clc
same_page:
        sbc     PACK_OFFSET             ; from the destination less the offset
        sta     PLAIN_SRC
        lda     PACK_DST+1
        sbc     PACK_OFFSET+1
        sta     PLAIN_SRC+1
.endmacro

; unpack_segment: loads a packed segment; the loader jumps here with the
; header read, as it stands stored: DEST_PTR its last address, SEG_END its
; first, the source pointer on the header's last byte. It checks the
; segment as the loader checks a plain one, and its range, decodes it, and
; jumps on to segment_done with the source pointer past the stream and
; SEG_END its last address. Cold-starts on a segment the loader refuses, a
; stream that is cut short by the entry's end or does not fill the segment
; exactly, and a copy that reaches before the segment's start.
.proc unpack_segment
        lda     DEST_PTR                ; its first and last address
        ldx     SEG_END
        stx     DEST_PTR
        sta     SEG_END
        lda     DEST_PTR+1
        ldx     SEG_END+1
        stx     DEST_PTR+1
        sta     SEG_END+1
        jsr     segment_fits
        bcc     fits
        jmp     cold_start
fits:   lda     SEG_END+1               ; wholly below the window or under it
        ldx     DEST_PTR+1
        cpx     #>WINDOW_START
        bcs     under
        cmp     #>WINDOW_START
        bcs     refuse
        lda     SRC_BANK                ; below: literal runs from the data bank
        bcc     ranged                  ; always
under:  cmp     #>(WINDOW_END + 1)
        bcc     off
refuse: jmp     cold_start
off:    lda     #NO_BANK                ; under: copies with the cartridge off
ranged: sta     PLAIN_BANK
        jsr     next_byte               ; past the header: the stream

        lda     DEST_PTR                ; the destination less $100
        sta     PACK_DST
        ldx     DEST_PTR+1
        dex
        stx     PACK_DST+1
        lda     SEG_END                 ; the end: the last address + 1
        clc
        adc     #1
        sta     PACK_END
        lda     SEG_END+1
        adc     #0
        sta     PACK_END+1
        sec                             ; a run of 255 from PACK_DST + $100
        sbc     #2                      ; fits below PACK_END while that
        bcs     :+                      ; lies two pages short of it; never
        lda     #0                      ; for a segment that ends in page 0
:       sta     PACK_SAFE               ; or 1
        jsr     note_dest_page          ; and whether that starts at once
        lda     PACK_DST                ; the first address, for the checks
        sta     PACK_FIRST
        inx
        stx     PACK_FIRST+1
        bne     :+
        dex                             ; one in page 0: its PACK_DST wraps
:       stx     PACK_NEAR               ; below it, so always the exact check
        lda     #$80                    ; no bits: only the marker
        sta     PACK_BITS
        lda     #0                      ; a repeat before any match: offset 1,
        sta     PACK_OFFSET             ; kept less 1
        sta     PACK_OFFSET+1
        jmp     literal

; Ways out of the decoder's common paths to their rarer parts, within a
; branch's reach.
to_high:        jmp     high
to_low_page:    jmp     low_page
to_long:        jmp     long
to_copy_room:   jmp     copy_room
to_copy_reach:  jmp     copy_reach

; A match: its offset's high number (256 ends the stream), its low byte,
; then a number one less than its length. PACK_OFFSET keeps the offset
; less 1, which a subtraction with the carry clear takes away whole.
match:  take_bit                        ; a high number of 1: the offset's
        bcs     to_high                 ; high byte 0
        lda     #0
low:    sta     PACK_OFFSET+1
        jsr     READ_BYTE               ; the low byte
        sta     PACK_OFFSET
        inc     SRC_ADDR
        beq     to_low_page
length: take_bit                        ; a length of 2 is one 0 bit
        bcs     to_long
        ldx     #2

; A copy of X bytes (1..255) at a new offset: one run, its source checked.
copy:   bit     PACK_CAREFUL
        bvs     to_copy_room
copy_fits:
        run_at_offset
        bcc     to_copy_reach           ; the source page: in the segment for
        cmp     PACK_NEAR               ; sure above PACK_NEAR
        bcc     to_copy_reach
        beq     to_copy_reach
copy_run:
        txa
        eor     #$FF
        tay
        iny
        jsr     COPY_PLAIN              ; RAM to RAM

; After a repeat or a match: 0 a literal, 1 a match.
after_copy:
        take_bit
        bcc     literal
        jmp     match

; A literal: a number, then as many bytes from the stream.
literal:
        take_bit                        ; a number of 1 is one 0 bit
        bcs     literal_number
        bit     PACK_CAREFUL            ; one byte: read, and stored through
        bmi     literal_one_room        ; the plain stub's store
literal_one_read:
        jsr     READ_BYTE
        inc     SRC_ADDR
        beq     to_literal_one_page
literal_one_store:
        inc     PACK_DST
        beq     to_literal_one_dst
literal_one_put:
        ldy     #$FF                    ; at PACK_DST + $FF: the destination
        jsr     plain_store             ; bank 0 on: RAM below the window
        jmp     after_literal
literal_one_room:                       ; near the end, or under the window
        ldx     #1
        bit     PLAIN_BANK
        bmi     to_literal_slow
        jsr     check_room_x
        jmp     literal_one_read
literal_wide:                           ; out of a branch's reach below
        jsr     read_wide
        jmp     literal_long
to_literal_one_page: jmp literal_one_page
to_literal_one_dst:  jmp literal_one_dst
to_literal_slow:     jmp literal_slow
literal_number:
        short_number literal_wide
        bit     PACK_CAREFUL            ; X = 2..255
        bmi     to_literal_slow         ; near the end, or under the window
        txa
        clc
        adc     SRC_ADDR
        bcs     to_literal_slow         ; reaches the end of the source page
        sta     SRC_ADDR                ; the source past the run, and the
        sta     PLAIN_SRC               ; run's source less 256 - n
        ldy     SRC_ADDR+1
        dey
        sty     PLAIN_SRC+1
        lda     SRC_BANK
        sta     PLAIN_BANK
        txa
        clc
        adc     PACK_DST
        sta     PACK_DST
        bcc     :+
        jsr     next_dest_page
:       txa
        eor     #$FF
        tay
        iny
        jsr     COPY_PLAIN

; After a literal: 0 a repeat, 1 a match.
after_literal:
        take_bit
        bcc     repeat
        jmp     match
repeat: take_bit                        ; a repeat: its length, 1 one 0 bit
        bcs     repeat_number
        ldx     #1

; A copy of X bytes (1..255) at the last offset, whose source was checked
; when it came: one run.
copy_again:
        bit     PACK_CAREFUL
        bvs     again_room
again_fits:
        run_at_offset
        txa
        eor     #$FF
        tay
        iny
        jsr     COPY_PLAIN              ; RAM to RAM
        jmp     after_copy
again_room:
        jsr     check_room_x
        jmp     again_fits
repeat_number:
        short_number repeat_wide
        jmp     copy_again              ; X = 2..255
repeat_wide:
        jsr     read_wide
        jmp     copy_long

; The match's rarer parts.
low_page:
        jsr     next_source_page
        jmp     length
the_end:                                ; out of a branch's reach below
        jmp     last
high:   short_number the_end
        dex                             ; X = 2..255: the high byte + 1
        txa
        jmp     low
long:   short_number match_wide
        inx                             ; the length: 3..256
        beq     :+
        jmp     copy
:       stx     PACK_LEN                ; 256
        lda     #1
        sta     PACK_LEN+1
        jmp     copy_long
match_wide:
        jsr     read_wide
        inc     PACK_LEN
        bne     :+
        inc     PACK_LEN+1
        beq     broken                  ; a length of 65,536
:       jmp     copy_long
broken: jmp     cold_start
copy_room:
        jsr     check_room_x
        jmp     copy_fits
copy_reach:                             ; the destination before the run:
        txa                             ; PACK_DST + 256 - X
        eor     #$FF
        sec
        adc     PACK_DST
        sta     PACK_TEMP
        lda     PACK_DST+1
        adc     #0
        sta     PACK_TEMP+1
        jsr     check_reach
        jmp     copy_run

; The literal's rarer parts.
literal_one_page:
        pha
        jsr     next_source_page
        pla
        jmp     literal_one_store
literal_one_dst:
        jsr     next_dest_page
        jmp     literal_one_put
literal_slow:                           ; X bytes, the long way
        stx     PACK_LEN
        lda     #0
        sta     PACK_LEN+1
literal_long:                           ; PACK_LEN bytes, in runs that end
        jsr     check_room              ; with the length or the source page
literal_run:
        lda     PACK_LEN+1
        bne     to_page_end             ; 256 or more left
        lda     #0
        sec
        sbc     PACK_LEN                ; 256 - the length
        cmp     SRC_ADDR
        bcs     first_index             ; the page holds it all
to_page_end:
        lda     SRC_ADDR
first_index:
        tay                             ; Y: 256 - the run's length
        clc                             ; the length less the run: + Y - 256
        adc     PACK_LEN
        sta     PACK_LEN
        lda     PACK_LEN+1
        adc     #$FF
        sta     PACK_LEN+1
        tya                             ; the destination on by the run
        eor     #$FF
        sec
        adc     PACK_DST
        sta     PACK_DST
        bcc     :+
        jsr     next_dest_page
:       tya                             ; the run's source less Y
        eor     #$FF
        sec
        adc     SRC_ADDR
        bit     PLAIN_BANK
        bmi     run_under
        sta     PLAIN_SRC
        lda     SRC_ADDR+1
        adc     #$FF
        sta     PLAIN_SRC+1
        lda     SRC_BANK
        sta     PLAIN_BANK
        jsr     COPY_PLAIN
        lda     PLAIN_SRC               ; the source past the run, which
        jmp     run_done                ; stayed in its page
run_under:
        sta     WINDOW_SRC
        lda     SRC_ADDR+1
        adc     #$FF
        sta     WINDOW_SRC+1
        lda     SRC_BANK
        sta     WINDOW_BANK
        lda     PACK_DST
        sta     WINDOW_DST
        lda     PACK_DST+1
        sta     WINDOW_DST+1
        jsr     COPY_WINDOW
        lda     WINDOW_SRC
run_done:
        sta     SRC_ADDR
        bne     :+
        jsr     next_source_page
:       lda     PACK_LEN
        ora     PACK_LEN+1
        beq     :+
        jmp     literal_run
:       jmp     after_literal

; A copy of PACK_LEN bytes, in runs of up to 256.
copy_long:
        jsr     check_room
        lda     PACK_DST                ; the destination: PACK_DST + $100
        sta     PACK_TEMP
        ldx     PACK_DST+1
        inx
        stx     PACK_TEMP+1
        jsr     check_reach
copy_next:
        lda     PACK_LEN+1
        beq     copy_rest
        dec     PACK_LEN+1              ; 256 of it
        jsr     next_dest_page
        ldy     #0
        jmp     copy_from
copy_rest:
        lda     PACK_LEN                ; the rest in one run
        beq     copied
        clc
        adc     PACK_DST
        sta     PACK_DST
        bcc     :+
        jsr     next_dest_page
:       lda     #0
        sec
        sbc     PACK_LEN
        tay
        lda     #0
        sta     PACK_LEN
copy_from:
        lda     PACK_DST                ; from the destination less the offset
        clc
        sbc     PACK_OFFSET
        sta     PLAIN_SRC
        lda     PACK_DST+1
        sbc     PACK_OFFSET+1
        sta     PLAIN_SRC+1
        jsr     COPY_PLAIN              ; RAM to RAM
        jmp     copy_next
copied: jmp     after_copy

; The end: a high number of exactly 256, with the segment exactly full.
last:   jsr     read_wide
        lda     PACK_LEN
        bne     spoilt
        lda     PACK_LEN+1
        cmp     #>packEndNumber
        bne     spoilt
        lda     PACK_DST
        cmp     PACK_END
        bne     spoilt
        ldx     PACK_DST+1
        inx
        cpx     PACK_END+1
        bne     spoilt
        ldx     END_SLOT                ; the stream within the entry: its
        lda     POS_LOW,x               ; end - the source, for the borrow
        cmp     SRC_ADDR
        lda     POS_HIGH,x
        sbc     SRC_ADDR+1
        lda     POS_BANK,x
        sbc     SRC_BANK
        bcc     spoilt                  ; it ran past the entry's end
        lda     PACK_END                ; the segment's last address
        sec
        sbc     #1
        sta     SEG_END
        lda     PACK_END+1
        sbc     #0
        sta     SEG_END+1
        ldx     #RUN_STUBS_LEN          ; the run stubs as they were
:       lda     run_stubs_tpl-1,x
        sta     RUN_STUBS-1,x
        dex
        bne     :-
        ldx     #WRITE_PART_LEN         ; the write part back for what follows
:       lda     read_stub_tpl-1,x
        sta     READ_STUB-1,x
        dex
        bne     :-
        jmp     segment_done
spoilt: jmp     cold_start
.endproc

; next_dest_page: PACK_DST on by a page, and PACK_CAREFUL set when that
; brings the segment's end within a run's reach.
;   out: A, X, Y kept; C changed
.proc next_dest_page
        inc     PACK_DST+1
        pha
        jsr     note_dest_page
        pla
        rts
.endproc

; note_dest_page: sets PACK_CAREFUL for where the destination is: bits 7
; and 6 once PACK_DST's high byte has reached PACK_SAFE, and bit 7 always
; under the window (PLAIN_BANK NO_BANK), where the byte stays a control
; address that switches the cartridge off.
;   out: A, C changed; X, Y kept
.proc note_dest_page
        lda     PACK_DST+1
        cmp     PACK_SAFE
        lda     PLAIN_BANK              ; under the window: NO_BANK, its bit 7
        and     #CAREFUL_LITERALS       ; set
        bcc     far
        lda     #CAREFUL_LITERALS | CAREFUL_COPIES
far:    sta     PACK_CAREFUL
        rts
.endproc

; check_room_x: check_room for X bytes (1..255).
;   out: PACK_LEN = X; A, Y changed; X kept
.proc check_room_x
        stx     PACK_LEN
        lda     #0
        sta     PACK_LEN+1
        ; on into check_room
.endproc

; check_room: cold-starts unless PACK_LEN bytes fit in the segment from the
; destination on: PACK_LEN <= PACK_END - (PACK_DST + $100).
;   out: A, Y changed; X kept
.proc check_room
        lda     PACK_END
        sec
        sbc     PACK_DST
        tay
        lda     PACK_END+1
        sbc     PACK_DST+1
        sec
        sbc     #1                      ; the room, its high byte
        cmp     PACK_LEN+1
        bcc     full
        bne     fits
        cpy     PACK_LEN
        bcc     full
fits:   rts
full:   jmp     cold_start
.endproc

; check_reach: cold-starts when a copy from the destination PACK_TEMP would
; start before the segment: the offset, PACK_OFFSET + 1, is more than
; PACK_TEMP - PACK_FIRST.
;   out: A and PACK_TEMP changed; X, Y kept
.proc check_reach
        lda     PACK_TEMP
        sec
        sbc     PACK_FIRST
        sta     PACK_TEMP
        lda     PACK_TEMP+1
        sbc     PACK_FIRST+1
        sta     PACK_TEMP+1
        lda     PACK_OFFSET             ; offset - 1 < decoded, for the borrow
        cmp     PACK_TEMP
        lda     PACK_OFFSET+1
        sbc     PACK_TEMP+1
        bcs     before
        rts
before: jmp     cold_start
.endproc

; read_wide: the rest of a number that has gone past 8 bits, for
; short_number; its bits are take_bit's, inline: one call deeper than the
; decoder, its calls stay within RUN_STACK.
;   in:  A = the number's low 8 bits, its 1 above them taken
;   out: PACK_LEN = 256..65535, X = its low byte; cold start on a number
;        of more than 16 bits; A changed, Y kept
.proc read_wide
        sta     PACK_LEN                ; the 1 that went out: 256 + A
        lda     #1
        sta     PACK_LEN+1
more:   take_bit
        bcc     done
        take_bit
        rol     PACK_LEN
        rol     PACK_LEN+1
        bcc     more
        jmp     cold_start
done:   ldx     PACK_LEN
        rts
.endproc
