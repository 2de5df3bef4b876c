; The program loader: copies a chosen entry's stored binary-load program from
; the data banks into RAM, segment by segment, and calls each INIT routine as
; soon as its segment is complete. Every byte goes through the read stub; the
; loader keeps all its state in the top of the stack page and on the stack,
; and touches no zero-page location, so programs may load into zero page.

        .include "bank.inc"
        .include "hardware.inc"
        .include "os.inc"
        .include "page1.inc"

        .import copy_read_stub, copy_launch_stub, call_cart_off
        .export load_entry, set_source, advance_source, at_end
        .export set_dest, advance_dest, segment_complete

        .segment "CODE"

; load_entry: loads entry A.
;   in:  A = entry index (only 4 * A mod 256 is used, so $80 is entry 0);
;        CRITIC 1, DMACTL 0, interrupts enabled, bank 0 selected
;   out: returns when the stored program ends cleanly after a segment, RUNAD
;        as the segments left it ($FFFF if none set it), bank 0 selected.
;        On damaged or cut-short data it cold-starts instead, and on a
;        segment that segment_fits refuses, before writing any of it.
.proc load_entry
        asl     a
        asl     a
        sta     END_SLOT                ; the entry's slot, for now
        jsr     copy_read_stub
        ldx     END_SLOT
        txa
        clc
        adc     #SLOT_SIZE
        sta     END_SLOT                ; the next slot holds the end position
        ldy     ENTRY_TABLE+2,x         ; address high
        lda     ENTRY_TABLE+1,x         ; bank
        pha
        lda     ENTRY_TABLE+3,x         ; address low
        tax
        pla
        jsr     set_source

        lda     #$FF
        sta     RUNAD
        sta     RUNAD+1
        sta     INITAD
        sta     INITAD+1

        jsr     READ_BYTE               ; the header: $FF $FF
        cmp     #$FF
        bne     fail
        jsr     next_byte
        jsr     READ_BYTE
        cmp     #$FF
        bne     fail
        jsr     next_byte

segment:
        jsr     READ_BYTE               ; start, low then high
        pha
        jsr     next_byte
        jsr     READ_BYTE
        tay
        jsr     next_byte
        pla
        tax
        jsr     set_dest
        jsr     READ_BYTE               ; end, low then high
        sta     SEG_END
        jsr     next_byte
        jsr     READ_BYTE
        sta     SEG_END+1
        jsr     segment_fits            ; before a byte of it is written
        bcs     fail
        jsr     next_byte

; The data loop. The carry is clear on entry and at every repeat (next_byte
; and at_end leave it so short of the end), as the write-byte entry needs.
data:   jsr     READ_BYTE
        jsr     WRITE_BYTE
        jsr     segment_complete
        bcs     complete
        jsr     advance_dest
        jsr     advance_source
        jsr     at_end
        bcc     data
fail:   jmp     COLDSV                  ; the data ends inside the segment

complete:
        lda     INITAD
        and     INITAD+1
        cmp     #$FF
        beq     next                    ; no INIT address: the next segment

        lda     SRC_BANK                ; an INIT call; the launch stub goes
        pha                             ; over the read stub, so its source
        lda     SRC_ADDR                ; pointer waits on the stack
        pha
        lda     SRC_ADDR+1
        pha
        jsr     copy_launch_stub
        lda     INITAD
        sta     CALL_TARGET
        lda     INITAD+1
        sta     CALL_TARGET+1
        jsr     call_cart_off
        lda     #$FF
        sta     INITAD
        sta     INITAD+1
        jsr     copy_read_stub
        pla                             ; the source pointer back
        tay
        pla
        tax
        pla
        jsr     set_source

next:   jsr     advance_source
        jsr     at_end
        bcs     done
        jmp     segment
done:   rts                             ; the program ends after this segment
.endproc

; next_byte: advances the source pointer, cold-starting if that reaches the
; end position: the stored program is cut short.
;   out: carry clear; A, X changed; Y kept
.proc next_byte
        jsr     advance_source
        jsr     at_end
        bcs     load_entry::fail
        rts
.endproc

; segment_fits: may the segment just read be loaded? Not when its end lies
; below its start: the data loop would write on through $FFFF into zero page
; and page 1. Not when it reaches into the loader's area, LOADER_AREA..$01FF:
; the stubs, the loader's state and its stack live there, so its bytes would
; overwrite the code that is writing them. A segment in page 1 below the
; area loads, as under a DOS (one over the reset hook at $0100 takes the
; hook with it). The caller cold-starts on a refusal.
;   in:  DEST_PTR = the segment's start, SEG_END = its end
;   out: C clear when it may be loaded, set when not; A changed; X, Y kept
.proc segment_fits
        lda     SEG_END                 ; end - start, for the borrow only
        cmp     DEST_PTR
        lda     SEG_END+1
        sbc     DEST_PTR+1
        bcc     refuse                  ; end below start
        lda     DEST_PTR+1
        cmp     #>$0200
        bcs     fits                    ; starts at $0200 or above
        lda     SEG_END                 ; end - LOADER_AREA, for the borrow only
        cmp     #<LOADER_AREA
        lda     SEG_END+1
        sbc     #>LOADER_AREA
        bcc     fits                    ; ends below the loader's area
refuse: sec
        rts
fits:   clc
        rts
.endproc

; set_source: sets the read stub's source pointer.
;   in:  A = bank, X = address low, Y = address high
;   out: A, X, Y kept
.proc set_source
        sta     SRC_BANK
        stx     SRC_ADDR
        sty     SRC_ADDR+1
        rts
.endproc

; advance_source: moves the source pointer to the next byte of the stored
; program; past $BFFF of a bank it goes on at $A000 of the next.
;   out: A and flags changed; X, Y kept
.proc advance_source
        inc     SRC_ADDR
        bne     done
        inc     SRC_ADDR+1
        lda     SRC_ADDR+1
        cmp     #>$C000
        bne     done
        lda     #>$A000
        sta     SRC_ADDR+1
        inc     SRC_BANK
done:   rts
.endproc

; at_end: has the source pointer reached the entry's end position?
;   in:  the source pointer; END_SLOT = offset of the end slot
;   out: C set at the end, clear before it; A, X changed, Y kept
.proc at_end
        ldx     END_SLOT
        lda     SRC_ADDR
        cmp     ENTRY_TABLE+3,x
        bne     short
        lda     SRC_ADDR+1
        cmp     ENTRY_TABLE+2,x
        bne     short
        lda     SRC_BANK
        cmp     ENTRY_TABLE+1,x
        beq     done                    ; equal: C is set
short:  clc
done:   rts
.endproc

; set_dest: sets the read stub's destination pointer.
;   in:  X = low, Y = high
;   out: A, X, Y kept
.proc set_dest
        stx     DEST_PTR
        sty     DEST_PTR+1
        rts
.endproc

; advance_dest: the destination pointer plus 1.
;   out: A, X, Y, C kept
.proc advance_dest
        inc     DEST_PTR
        bne     done
        inc     DEST_PTR+1
done:   rts
.endproc

; segment_complete: is the destination pointer at the segment's last byte?
;   out: C set when DEST_PTR = SEG_END, clear otherwise; A changed
.proc segment_complete
        lda     DEST_PTR
        cmp     SEG_END
        bne     short
        lda     DEST_PTR+1
        cmp     SEG_END+1
        beq     done                    ; equal: C is set
short:  clc
done:   rts
.endproc
