; The decoder of packed segments: fills a segment from its packed stream
; while it loads (the stream is described in format/pack.h). Literal runs
; go from the data bank through the window run stub, as plain data does;
; copies go RAM to RAM through the plain run stub with the cartridge off
; (its bank byte NO_BANK), so under the window too, and at its 14 cycles a
; byte; a literal of one byte is stored alone. Below the window a literal
; run within its source page goes through the plain stub too, the data
; bank selected, and the copies after it keep that bank: they read and
; write no byte of the window. Like the
; rest of the loader it uses no zero page: its state lies in the read
; stub's write part, which a packed segment does not use, the destination
; in the run stub's operand and the source in the read stub's. Its calls
; stay within the loader's RUN_STACK: read_wide, one call deep, takes its
; bits inline, as the decoder's own level does.
;
; While a segment is decoded, PACK_DST holds the destination less $100,
; the operand a run of 256 bytes would start from: a run of n bytes adds n
; to it and starts its Y at 256 - n, and then the operand is again the
; destination less $100. PACK_ROOM counts the bytes still to come, and
; PACK_SIZE - PACK_ROOM those decoded, which no copy may reach beyond.

        .include "bank.inc"
        .include "hardware.inc"
        .include "os.inc"
        .include "page1.inc"

        .import segment_fits, next_byte, next_source_page, segment_done
        .import read_stub_tpl, run_stubs_tpl, cold_start
        .export unpack_segment

        .assert PACK_OFFSET + 2 = PACK_ROOM && PACK_LEN + 2 <= READ_BYTE, error, "the decoder's state leaves the write part"

        .segment "CODE"

; fail_if_cs: cold-starts when C is set (damaged or cut-short data).
.macro  fail_if_cs
        .local  fine
        bcc     fine
        jmp     cold_start
fine:
.endmacro

; fail_if_cc: cold-starts when C is clear.
.macro  fail_if_cc
        .local  fine
        bcs     fine
        jmp     cold_start
fine:
.endmacro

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

; short_number: the rest of the stream's next number, whose first bit, a
; 1, was taken, when it is below 256: the decoder goes on with it in X
; (2..255). One of 256 or more branches to `wide`, with its first 9 bits
; taken: there `jsr read_wide` reads the rest. At the decoder's own level.
;   out: X = the number; A changed, Y kept
.macro  short_number wide
        .local  data
        ldx     #1
data:   take_bit
        txa
        rol     a
        tax
        bcs     wide
        take_bit
        bcs     data
.endmacro

; number_rest: the rest of the stream's next number, whose first bit, a 1,
; was taken: up to 255 inline, in X, from 256 on the long way through
; read_wide. At the decoder's own level.
;   out: PACK_LEN = 2..65535, X = its low byte; A changed, Y kept
.macro  number_rest
        .local  wide, done
        short_number wide
        stx     PACK_LEN
        lda     #0
        sta     PACK_LEN+1
        beq     done                    ; always
wide:   jsr     read_wide
done:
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
        fail_if_cs
        lda     SEG_END+1               ; wholly below the window or under it
        ldx     DEST_PTR+1
        cpx     #>WINDOW_START
        bcs     under
        cmp     #>WINDOW_START
        fail_if_cs
        lda     #$4C                    ; below: the switch-off a JMP over it,
        sta     PACK_STORE_ONE          ; the loop back to the load
        lda     #<window_store
        sta     PACK_STORE_ONE+1
        lda     #>window_store
        sta     PACK_STORE_ONE+2
        lda     #<(window_load - (window_next + 2))
        sta     window_next+1
        jmp     ranged
under:  cmp     #>(WINDOW_END + 1)
        fail_if_cs
ranged: jsr     next_byte               ; past the header: the stream
        lda     #NO_BANK                ; copies: RAM to RAM, the cartridge off
        sta     PLAIN_BANK
        lda     #$80                    ; no bits: only the marker
        sta     PACK_BITS
        lda     #0                      ; a repeat before any match: offset 1,
        sta     PACK_OFFSET             ; kept less 1
        sta     PACK_OFFSET+1
        lda     DEST_PTR                ; the destination less $100
        sta     PACK_DST
        ldx     DEST_PTR+1
        dex
        stx     PACK_DST+1
        lda     SEG_END                 ; the length: last - first + 1
        sec
        sbc     DEST_PTR
        tay
        lda     SEG_END+1
        sbc     DEST_PTR+1
        tax
        iny
        bne     :+
        inx
:       sty     PACK_SIZE
        stx     PACK_SIZE+1
        sty     PACK_ROOM
        stx     PACK_ROOM+1

        jmp     literal

; A literal: a number, then as many bytes from the stream.
literal_one:                            ; one byte, stored alone
        lda     PACK_ROOM
        bne     :+
        lda     PACK_ROOM+1
        bne     room_page
        jmp     cold_start
room_page:
        dec     PACK_ROOM+1
:       dec     PACK_ROOM
        jsr     READ_BYTE
        inc     SRC_ADDR
        bne     :+
        pha
        jsr     next_source_page
        pla
:       inc     PACK_DST
        bne     :+
        inc     PACK_DST+1
:       ldy     #$FF
        jsr     PACK_STORE_ONE
        jmp     after_literal
literal_wide:                           ; out of a branch's reach below
        jmp     literal_long
literal:
        take_bit                        ; a number of 1 is one 0 bit
        bcc     literal_one
literal_number:
        short_number literal_wide
        stx     PACK_LEN                ; 2..255: its room
        lda     PACK_ROOM
        sec
        sbc     PACK_LEN
        sta     PACK_ROOM
        bcs     :++
        lda     PACK_ROOM+1
        bne     :+
        jmp     cold_start
:       dec     PACK_ROOM+1
:       lda     #0                      ; in one run, unless the source page
        sec                             ; ends first
        sbc     PACK_LEN                ; 256 - the length
        cmp     SRC_ADDR
        bcs     :+
        jmp     literal_split
:       tay
        bit     PACK_STORE_ONE          ; the switch-off a JMP: below the window
        bpl     literal_plain
        lda     SRC_ADDR                ; the run's source less Y: + n - 256
        clc
        adc     PACK_LEN
        sta     PACK_SRC
        lda     SRC_ADDR+1
        adc     #$FF
        sta     PACK_SRC+1
        lda     SRC_BANK
        sta     PACK_BANK
        lda     PACK_DST
        clc
        adc     PACK_LEN
        sta     PACK_DST
        bcc     :+
        inc     PACK_DST+1
:       jsr     COPY_WINDOW
        lda     PACK_SRC                ; the source past the run, which
        sta     SRC_ADDR                ; stayed in its page
        bne     after_literal
        jsr     next_source_page
        jmp     after_literal
literal_plain:                          ; through the plain stub, the data
        lda     SRC_ADDR                ; bank on throughout: a copy below the
        clc                             ; window reads no byte of the window
        adc     PACK_LEN
        sta     PLAIN_SRC
        lda     SRC_ADDR+1
        adc     #$FF
        sta     PLAIN_SRC+1
        lda     SRC_BANK
        sta     PLAIN_BANK
        lda     PACK_DST
        clc
        adc     PACK_LEN
        sta     PACK_DST
        sta     PLAIN_DST
        bcc     :+
        inc     PACK_DST+1
:       lda     PACK_DST+1
        sta     PLAIN_DST+1
        jsr     COPY_PLAIN
        lda     PLAIN_SRC               ; the source past the run
        sta     SRC_ADDR
        bne     after_literal
        jsr     next_source_page
after_literal:
        take_bit                        ; after a literal: 0 a repeat, 1 a match
        bcs     match
        take_bit                        ; a repeat: its length, 1 one 0 bit
        bcs     repeat_number
        lda     #1
        sta     PACK_LEN
        jmp     copy_short
repeat_number:
        short_number repeat_wide
        stx     PACK_LEN                ; 2..255
        jmp     copy_short
repeat_wide:
        jsr     read_wide
        jmp     copy_long

; A match: its offset's high number (256 ends the stream), its low byte,
; then a number one less than its length. PACK_OFFSET keeps the offset
; less 1, which a subtraction with the carry clear takes away whole.
match:  take_bit                        ; a high number of 1: the offset's
        bcs     high                    ; high byte 0
        lda     #0
        beq     low                     ; always
high:   number_rest
        lda     PACK_LEN+1
        beq     :+
        jmp     last
:       dex
        txa
low:    sta     PACK_OFFSET+1
        jsr     READ_BYTE               ; the low byte

        inc     SRC_ADDR
        bne     :+
        pha
        jsr     next_source_page
        pla
:       sta     PACK_OFFSET
        sec                             ; no further back than the start:
        adc     PACK_ROOM               ; offset + room <= length
        tax
        lda     PACK_OFFSET+1
        adc     PACK_ROOM+1
        fail_if_cs
        cmp     PACK_SIZE+1
        bcc     length
        bne     broken
        cpx     PACK_SIZE
        beq     length
        bcs     broken
length: take_bit                        ; a length of 2 is one 0 bit
        bcs     long
        lda     #2
        sta     PACK_LEN
        bne     copy_short              ; always
long:   short_number match_wide
        inx                             ; the length: 3..256
        stx     PACK_LEN
        bne     copy_short
        lda     #1
        sta     PACK_LEN+1
        jmp     copy_long
match_wide:
        jsr     read_wide
        inc     PACK_LEN
        bne     copy_long
        inc     PACK_LEN+1
        bne     copy_long
broken: jmp     cold_start              ; a length of 65,536

; A copy of PACK_LEN bytes from the offset back, in runs of up to 256;
; one of less than 256 the short way, its high byte unread.
copy_short:
        lda     PACK_ROOM               ; its room
        sec
        sbc     PACK_LEN
        sta     PACK_ROOM
        bcs     :+
        lda     PACK_ROOM+1
        beq     broken
        dec     PACK_ROOM+1
:       lda     PACK_DST                ; one run
        clc
        adc     PACK_LEN
        sta     PACK_DST
        sta     PLAIN_DST
        bcc     :+
        inc     PACK_DST+1
        clc
:       sbc     PACK_OFFSET             ; from the destination less the offset
        sta     PLAIN_SRC
        lda     PACK_DST+1
        sta     PLAIN_DST+1
        sbc     PACK_OFFSET+1
        sta     PLAIN_SRC+1
        lda     #0
        sec
        sbc     PACK_LEN
        tay
        jsr     COPY_PLAIN              ; RAM to RAM, the cartridge off
        take_bit                        ; after a copy: 0 a literal, 1 a match
        bcs     :+
        jmp     literal
:       jmp     match
copy_long:
        jsr     take_room
copy_next:
        lda     PACK_LEN+1
        bne     copy_page
        lda     PACK_DST                ; the rest in one run
        clc
        adc     PACK_LEN
        sta     PACK_DST
        bcc     :+
        inc     PACK_DST+1
:       lda     #0
        sec
        sbc     PACK_LEN
        tay
        lda     #0
        sta     PACK_LEN
        beq     copy_from               ; always
copy_page:
        dec     PACK_LEN+1              ; 256 of it
        inc     PACK_DST+1
        ldy     #0
copy_from:
        lda     PACK_DST                ; from the destination less the offset
        sta     PLAIN_DST
        clc
        sbc     PACK_OFFSET
        sta     PLAIN_SRC
        lda     PACK_DST+1
        sta     PLAIN_DST+1
        sbc     PACK_OFFSET+1
        sta     PLAIN_SRC+1
        jsr     COPY_PLAIN              ; RAM to RAM, the cartridge off
        lda     PACK_LEN
        ora     PACK_LEN+1
        bne     copy_next
        take_bit                        ; after a copy: 0 a literal, 1 a match
        bcs     :+
        jmp     literal
:       jmp     match
; A literal past a page of the source, or of 256 bytes or more.
literal_split:
        lda     #0
        sta     PACK_LEN+1
        beq     by_page                 ; always
literal_long:
        jsr     read_wide
        jsr     take_room
literal_run:                            ; bounded by the length and the source page
        lda     PACK_LEN+1
        bne     by_page                 ; 256 or more left
        lda     #0
        sec
        sbc     PACK_LEN                ; 256 - the length
        cmp     SRC_ADDR
        bcc     by_page                 ; more than the page holds
        tay                             ; all of it in one run
        lda     #0
        sta     PACK_LEN
        beq     literal_copy            ; always
by_page:
        ldy     SRC_ADDR                ; the rest of the page
        tya                             ; PACK_LEN less the run: + Y - 256
        clc
        adc     PACK_LEN
        sta     PACK_LEN
        lda     PACK_LEN+1
        adc     #$FF
        sta     PACK_LEN+1

literal_copy:                           ; Y = 256 - the run's length
        sty     RUN_FIRST
        lda     SRC_ADDR
        sec
        sbc     RUN_FIRST
        sta     PACK_SRC
        lda     SRC_ADDR+1
        sbc     #0
        sta     PACK_SRC+1
        lda     SRC_BANK
        sta     PACK_BANK
        lda     PACK_DST
        sec
        sbc     RUN_FIRST
        sta     PACK_DST
        bcc     :+
        inc     PACK_DST+1
:       jsr     COPY_WINDOW
        lda     PACK_SRC                ; the source past the run, which
        sta     SRC_ADDR                ; stayed in its page
        bne     :+
        jsr     next_source_page
:       lda     PACK_LEN
        ora     PACK_LEN+1
        bne     literal_run
        jmp     after_literal
spoilt: jmp     cold_start

packEnd = 256
; The end: a high number of exactly 256, with the segment exactly full.
last:   cmp     #>packEnd               ; A: the high byte of the number
        bne     spoilt
        txa
        bne     spoilt
        lda     PACK_ROOM
        ora     PACK_ROOM+1
        bne     spoilt
        ldx     END_SLOT                ; the stream within the entry: its
        lda     POS_LOW,x               ; end - the source, for the borrow
        cmp     SRC_ADDR
        lda     POS_HIGH,x
        sbc     SRC_ADDR+1
        lda     POS_BANK,x
        sbc     SRC_BANK
        bcc     spoilt                  ; it ran past the entry's end
        lda     PACK_DST                ; the segment's end: destination - 1
        clc
        adc     #$FF
        sta     SEG_END
        lda     PACK_DST+1
        adc     #0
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
.endproc

; take_room: takes PACK_LEN bytes of the segment's room; cold-starts when
; they do not fit.
;   out: A changed; X, Y kept
.proc take_room
        lda     PACK_ROOM
        sec
        sbc     PACK_LEN
        sta     PACK_ROOM
        lda     PACK_ROOM+1
        sbc     PACK_LEN+1
        sta     PACK_ROOM+1
        fail_if_cc
        rts
.endproc

; read_wide: the rest of a number that has gone past 8 bits, for
; number_rest; its bits are take_bit's, inline: one call deeper than the
; decoder, its calls stay within RUN_STACK.
;   in:  X = the number's low 8 bits, its 1 above them taken
;   out: PACK_LEN = 256..65535, X = its low byte; cold start on a number
;        of more than 16 bits; A changed, Y kept
.proc read_wide
        stx     PACK_LEN                ; the 1 that went out: 256 + X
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
