; The program loader: copies a chosen entry's stored binary-load program from
; the data banks into RAM, segment by segment, and calls each INIT routine as
; soon as its segment is complete. Headers go a byte at a time through the
; read stub, data in runs of up to a page through the run stubs; the loader
; keeps all its state in the top of the stack page and on the stack, and
; touches no zero-page location, so programs may load into zero page.

        .include "bank.inc"
        .include "hardware.inc"
        .include "os.inc"
        .include "page1.inc"

        .import copy_load_stubs, copy_launch_stub, call_cart_off, unpack_segment, cold_start
        .export load_entry, set_source, advance_source, at_end
        .export set_dest, advance_dest, copy_run
        .export next_byte, next_source_page, segment_fits, segment_done  ; for unpack.s

        .segment "CODE"

; load_entry: loads entry A, from position A of the position tables to
; position A + 1. A segment stored packed (its header's end below its
; start) goes to unpack_segment, which decodes it and comes back to
; complete, the segment's end.
;   in:  A = entry index, below ENTRY_TOTAL;
;        CRITIC 1, DMACTL 0, interrupts enabled, bank 0 selected
;   out: returns when the stored program ends cleanly after a segment, RUNAD
;        as the segments left it ($FFFF if none set it), bank 0 selected.
;        On damaged or cut-short data it cold-starts instead, and on a
;        segment that segment_fits refuses, before writing any of it.
.proc load_entry
        sta     END_SLOT                ; the entry's position, for now
        jsr     copy_load_stubs
        ldx     END_SLOT
        inc     END_SLOT                ; the next position is where it ends
        ldy     POS_HIGH,x              ; address high
        lda     POS_BANK,x              ; bank
        pha
        lda     POS_LOW,x               ; address low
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
        cmp     DEST_PTR+1              ; an end below the start: packed
        bcc     packed
        bne     plain
        lda     SEG_END
        cmp     DEST_PTR
        bcs     plain
packed: jmp     unpack_segment          ; it comes back to complete
plain:  jsr     segment_fits            ; before a byte of it is written
        bcs     fail
        jsr     next_byte

data:   jsr     copy_run
        bcs     complete
        jsr     at_end
        bcc     data
fail:   jmp     cold_start              ; the data ends inside the segment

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
        jsr     copy_load_stubs         ; the INIT routine's stack ran over them
        pla                             ; the source pointer back
        tay
        pla
        tax
        pla
        jsr     set_source

next:   jsr     at_end                  ; copy_run left the source past the segment
        bcs     done
        jmp     segment
done:   rts                             ; the program ends after this segment
.endproc
segment_done = load_entry::complete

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
        beq     next_source_page
        rts
.endproc

; next_source_page: moves the source pointer on by a page; past the bank's
; last page it goes on at $A000 of the next bank.
;   out: A and flags changed; X, Y kept
.proc next_source_page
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
;   in:  the source pointer; END_SLOT = the end position's index
;   out: C set at the end, clear before it; A, X changed, Y kept
.proc at_end
        ldx     END_SLOT
        lda     SRC_ADDR
        cmp     POS_LOW,x
        bne     short
        lda     SRC_ADDR+1
        cmp     POS_HIGH,x
        bne     short
        lda     SRC_BANK
        cmp     POS_BANK,x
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

; copy_run: copies the next run of the segment's data and moves the source
; and destination pointers past it. A run ends at the first of: the end of
; the source page (so it never reads past a bank's end without selecting
; the next bank), the entry's end position, the segment's end and the end
; of the destination's memory region. A run that ends with its source page
; reads no byte across a page. Into the hardware area $D000..$D7FF, where a
; byte may select a cartridge bank or remap the memory, each run is one byte
; through the read stub, which selects the data bank again for it.
;   in:  the source pointer short of the end position; DEST_PTR = the next
;        byte's address, within the segment
;   out: C set when the run completed the segment, clear otherwise; A, X, Y
;        changed
.proc copy_run
        lda     SRC_ADDR                ; each limit as 256 - its length,
        sta     RUN_FIRST               ; the largest wins: the source page
        ldx     END_SLOT
        lda     SRC_BANK                ; the end position, in this page
        cmp     POS_BANK,x         ; and ahead of the source
        bne     region
        lda     SRC_ADDR+1
        cmp     POS_HIGH,x
        bne     region
        lda     SRC_ADDR
        cmp     POS_LOW,x
        bcs     region                  ; behind: the pointer never meets it here
        sec
        sbc     POS_LOW,x         ; always above the source page's
        sta     RUN_FIRST               ; limit

region: lda     DEST_PTR+1              ; the region the destination lies in
        ldy     #0
find:   cmp     region_last,y
        bcc     found
        beq     last_page
        iny
        bne     find                    ; always: the last region ends at $FFFF
last_page:
        lda     DEST_PTR                ; the region's end
        cmp     RUN_FIRST
        bcc     found
        sta     RUN_FIRST
found:  cpy     #HARDWARE
        bne     segment
        lda     #$FF                    ; a byte at a time
        sta     RUN_FIRST

segment:
        ldx     #0                      ; X: 1 when the run completes the segment
        lda     SEG_END                 ; the segment's end: 256 bytes or
        cmp     DEST_PTR                ; more after this one (no limit)?
        lda     SEG_END+1
        sbc     DEST_PTR+1
        bne     copy
        lda     DEST_PTR
        clc
        sbc     SEG_END                 ; 255 - (SEG_END - DEST_PTR)
        cmp     RUN_FIRST
        bcc     copy
        sta     RUN_FIRST
        inx

copy:   cpy     #HARDWARE
        beq     hardware
        lda     SRC_ADDR                ; both pointers less the first index:
        sec                             ; the stubs' indexed operands
        sbc     RUN_FIRST
        sta     SRC_ADDR
        sta     WINDOW_SRC
        sta     PLAIN_SRC
        lda     SRC_ADDR+1
        sbc     #0
        sta     SRC_ADDR+1
        sta     WINDOW_SRC+1
        sta     PLAIN_SRC+1
        lda     DEST_PTR
        sec
        sbc     RUN_FIRST
        sta     DEST_PTR
        sta     WINDOW_DST
        sta     PLAIN_DST
        lda     DEST_PTR+1
        sbc     #0
        sta     DEST_PTR+1
        sta     WINDOW_DST+1
        sta     PLAIN_DST+1
        lda     SRC_BANK
        sta     WINDOW_BANK
        sta     PLAIN_BANK
        cpy     #WINDOW
        beq     window
        ldy     RUN_FIRST
        jsr     COPY_PLAIN
        jmp     past_run
window: ldy     RUN_FIRST
        jsr     COPY_WINDOW
past_run:
        inc     DEST_PTR+1              ; both at the operands + 256 now
        jsr     next_source_page
        cpx     #1
        rts

hardware:
        jsr     READ_BYTE
        clc
        jsr     WRITE_BYTE
        jsr     advance_source
        jsr     advance_dest
        cpx     #1
        rts
.endproc

; The destination's memory regions, by their last page: RAM below the
; window; RAM under the window; the OS ROM area below the hardware; the
; hardware; the OS ROM area above it. A run never crosses from one into
; the next, since each takes its own way of writing.
region_last:
        .byte   >$9FFF, >$BFFF, >$CFFF, >$D7FF, >$FFFF
WINDOW          = 1                     ; the index of RAM under the window
HARDWARE        = 3                     ; the index of the hardware area
