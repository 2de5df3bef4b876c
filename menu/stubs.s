; Code that must run while the cartridge window changes: the clear stub, the
; read stub, the run stubs, the launch stub and the start wait. Each is held
; here as a template and copied to RAM before it runs; the copy routines and
; the call through the launch stub live with the menu code in bank 0.

        .include "bank.inc"
        .include "hardware.inc"
        .include "os.inc"
        .include "page1.inc"

        .export clear_stub_tpl, read_stub_tpl, run_stubs_tpl, launch_stub_tpl, start_wait_tpl
        .export copy_load_stubs, copy_launch_stub, copy_start_wait, call_cart_off
        .export start_wait              ; the stubs' own labels: page1.inc
        .export LOADER_AREA, START_WAIT_LEN, STACK_RESERVE, LOADER_STACK, RUN_STACK, INTERRUPT_ROOM  ; for the tests

; The loader's area holds its parts without overlap, and the stack they
; leave room for stays inside it.
        .assert CHOSEN = STACK_TOP + 1 && READ_STUB + READ_STUB_LEN = STACK_PAGE + $100, error, "stack reserve layout"
        .assert LAUNCH_STUB > END_SLOT && LAUNCH_STUB + LAUNCH_STUB_LEN = STACK_PAGE + $100, error, "launch stub over the end slot"
        .assert STACK_TOP + 1 - LOADER_STACK - INTERRUPT_ROOM >= LOADER_AREA, error, "the loader's stack leaves its area"
        .assert RUN_STUBS >= LOADER_AREA, error, "run stubs below the loader's area"
        .assert RUN_FIRST + 1 <= STACK_TOP + 1 - RUN_STACK - INTERRUPT_ROOM, error, "run stubs inside the stack they run on"
        .assert START_WAIT >= LOADER_AREA, error, "start wait below the loader's area"
        .assert START_WAIT + START_WAIT_LEN <= STACK_TOP + 1 - 2 - INTERRUPT_ROOM, error, "start wait inside the stack it runs on"

        .segment "STUBS"

; clear_stub (runs at $0400): fills the RAM under the cartridge window,
; $A000..$BFFF, with $00, with the cartridge off and CRITIC 1 throughout.
;   in:  nothing; called with JSR from bank 0
;   out: RAM $A000..$BFFF zero; bank 0 on; GINTLK = TRIG3; CRITIC 0;
;        CLEAR_PTR = $C000; X, Y = 0; A = TRIG3
clear_stub_tpl:
        .org    RUN_AREA
        lda     #1
        sta     CRITIC                  ; the vertical blank keeps off the window
        select_bank NO_BANK             ; RAM shows at $A000..$BFFF
        ldy     #0
        sty     CLEAR_PTR
        lda     #>WINDOW_START
        sta     CLEAR_PTR+1
        ldx     #>(WINDOW_END + 1 - WINDOW_START) ; 32 pages, $A0..$BF
        tya
@page:  sta     (CLEAR_PTR),y
        iny
        bne     @page
        inc     CLEAR_PTR+1
        dex
        bne     @page
        select_bank 0                   ; cartridge on again, bank 0
        lda     TRIG3
        sta     GINTLK                  ; so the OS sees no change of cartridge
        sty     CRITIC
        rts
        .assert * <= RUN_AREA + CLEAR_STUB_LEN, error, "clear stub too long"
        .res    RUN_AREA + CLEAR_STUB_LEN - *, FILL_BYTE
        .reloc

; read stub (runs at $01EE..$01FF). Two entries share it, and the run stubs
; leave through its exit, read_done:
;
; write_byte ($01EE): stores A at the destination pointer with the cartridge
; off, so RAM under the window can be written.
;   in:  A = the byte; DEST_PTR; carry clear (it skips the read part)
;   out: bank 0 on; A, X, Y and flags kept; DEST_PTR not advanced
;
; read_byte ($01F6): reads the byte at the source pointer.
;   in:  SRC_BANK = bank 0..127; SRC_ADDR in $A000..$BFFF
;   out: A = the byte, N and Z from it; bank 0 on; C, X, Y kept
read_stub_tpl:
        .org    READ_STUB
write_byte:
        select_bank NO_BANK
byte_store:
        sta     $FFFF                   ; operand: DEST_PTR
        bcc     read_done
read_byte:
        select_bank 0                   ; bank byte: SRC_BANK
byte_load:
        lda     $FFFF                   ; operand: SRC_ADDR
read_done:
        select_bank 0                   ; bank 0 again
        rts
        .assert * = READ_STUB + READ_STUB_LEN, error, "read stub must end at $01FF"
        .assert read_byte - write_byte = WRITE_PART_LEN, error, "the write part's length"
        .reloc
        .assert read_stub_tpl + READ_STUB_LEN = launch_stub_tpl, error, "templates must be adjacent"

; launch stub (runs at $01EC..$01FF): calls CALL_TARGET with the cartridge
; off and interrupts enabled, then selects bank 0 and jumps to EXIT_TARGET.
; As copied, the exit target is the bank tail's RTS, so the stub returns
; like a subroutine; the hand-over patches in the cold start instead.
;   in:  CALL_TARGET, EXIT_TARGET; interrupts masked, CRITIC 0
;   out: (exit target CART_RTS) bank 0 on, interrupts masked, GINTLK = TRIG3
;        as it read with the cartridge off; A, X, Y from the called routine
launch_stub_tpl:
        .org    LAUNCH_STUB
launch:
        select_bank NO_BANK
        lda     TRIG3
        sta     GINTLK
        cli
launch_call:
        jsr     COLDSV                  ; operand: CALL_TARGET
        sei
        select_bank 0
launch_exit:
        jmp     CART_RTS                ; operand: EXIT_TARGET
        .assert * = LAUNCH_STUB + LAUNCH_STUB_LEN, error, "launch stub must end at $01FF"
        .reloc

; start wait (runs at START_WAIT): the program's start. The launch stub
; calls it with the cartridge off, interrupts enabled and CRITIC 0. It waits
; for RTCLOK to change: a whole vertical blank has then run and put the
; shadows into the hardware, so the display is live, and the cartridge was
; already off, so no display fetch can have seen the menu bank since. Then
; it enters the program through RUNAD, with the launch stub's return path
; on the stack for a program that returns. A program whose data switched
; the vertical blank off (NMIEN) gets no such blank: the wait gives up after
; START_WAIT_TURNS * 256 turns of its loop, longer than any frame, so the
; program starts as it would from disk rather than never. It counts in its
; own bytes, so the program finds X and Y as the hand-over left them.
;   out: A = RTCLOK+2 as it was at the start; X, Y kept
start_wait_tpl:
        .org    START_WAIT
start_wait:
        lda     RTCLOK+2
@wait:  cmp     RTCLOK+2                ; 14 cycles a turn, more with DMA
        bne     @go
        inc     @turn
        bne     @wait
        dec     @turns
        bne     @wait
@go:    jmp     (RUNAD)
@turn:  .byte   0                       ; counts 256 turns
@turns: .byte   START_WAIT_TURNS        ; counts down the times 256
        .assert * = START_WAIT + START_WAIT_LEN, error, "start wait size"
START_WAIT_TURNS = 12
        .assert START_WAIT_TURNS * 256 * 14 > 312 * 114, error, "the start wait would give up before a PAL frame has passed"
        .reloc

; run stubs (run at RUN_STUBS while loading): each copies one run of a
; segment's data from a data bank into RAM, Y counting up from the run's
; first index to 0, and leaves through the read stub's exit, with bank 0
; selected again. The indexed operands are the run's addresses less its
; first index; a run that ends with its source page starts its source
; operand on a page, so that no read crosses a page (the 6502 takes a cycle
; more for one that does).
;
; copy_window (COPY_WINDOW): into RAM under the window, $A000..$BFFF. The
; window shows the data bank for the read and RAM for the write, so both
; switch for every byte: 22 cycles a byte.
;   in:  Y = the first index; WINDOW_BANK, WINDOW_SRC, WINDOW_DST
;   out: bank 0 on; A = the last byte; Y = 0; X and C kept
;
; copy_plain (COPY_PLAIN): into RAM outside the window (and into the OS ROM
; area, where the bytes go wherever PORTB maps it). The data bank stays
; selected for the whole run: 14 cycles a byte.
;   in:  Y = the first index; PLAIN_BANK, PLAIN_SRC, PLAIN_DST
;   out: bank 0 on; A = the last byte; Y = 0; X and C kept
run_stubs_tpl:
        .org    RUN_STUBS
copy_window:
        select_bank 0                   ; bank byte: WINDOW_BANK
window_load:
        lda     $FF00,y                 ; operand: WINDOW_SRC
window_off:
        select_bank NO_BANK
window_store:
        sta     $FF00,y                 ; operand: WINDOW_DST
        iny
window_next:
        bne     copy_window
        beq     read_done
copy_plain:
        select_bank 0                   ; bank byte: PLAIN_BANK
plain_byte:
        lda     $FF00,y                 ; operand: PLAIN_SRC
plain_store:
        sta     $FF00,y                 ; operand: PLAIN_DST
        iny
        bne     plain_byte
        beq     read_done
        .assert * = RUN_STUBS + RUN_STUBS_LEN, error, "run stubs size"
        .assert copy_plain - copy_window = WINDOW_STUB_LEN, error, "the window stub's length"
        .reloc

        .segment "CODE"

; copy_load_stubs: puts a fresh read stub at $01EE..$01FF and fresh run
; stubs at RUN_STUBS, each highest byte first. It calls nothing: after an
; INIT call it runs above the saved source pointer, RUN_STACK bytes down.
;   out: DEST_PTR = $FFFF, source = bank 0, $FFFF; A changed, X = 0, Y kept
.proc copy_load_stubs
        ldx     #READ_STUB_LEN
read:   lda     read_stub_tpl-1,x
        sta     READ_STUB-1,x
        dex
        bne     read
        ldx     #RUN_STUBS_LEN
run:    lda     run_stubs_tpl-1,x
        sta     RUN_STUBS-1,x
        dex
        bne     run
        rts
.endproc

; copy_launch_stub: puts a fresh launch stub at $01EC..$01FF, highest first.
;   out: CALL_TARGET = COLDSV, EXIT_TARGET = CART_RTS; A changed, X = 0, Y kept
.proc copy_launch_stub
        ldx     #LAUNCH_STUB_LEN
copy:   lda     launch_stub_tpl-1,x
        sta     LAUNCH_STUB-1,x
        dex
        bne     copy
        rts
.endproc

; copy_start_wait: puts the start wait at START_WAIT, highest byte first.
;   out: A changed, X = 0, Y kept
.proc copy_start_wait
        ldx     #START_WAIT_LEN
copy:   lda     start_wait_tpl-1,x
        sta     START_WAIT-1,x
        dex
        bne     copy
        rts
.endproc

; call_cart_off: calls CALL_TARGET through the launch stub, the way every
; routine outside the menu is called before the program starts (its INIT
; routines, and CIO): the cartridge off, interrupts enabled, CRITIC 0, so
; the OS's vertical blank runs in full and GINTLK follows TRIG3 both ways.
;   in:  the launch stub present, its exit target CART_RTS; X and Y for the
;        routine; CRITIC 1
;   out: bank 0 on; CRITIC 1 and DMACTL 0 again (the vertical blank may have
;        put the display on); GINTLK = TRIG3; interrupts enabled; A changed,
;        X and Y as the routine left them
.proc call_cart_off
        sei
        lda     #0
        sta     CRITIC
        jsr     LAUNCH
        lda     #1
        sta     CRITIC
        lda     #0
        sta     DMACTL
        lda     TRIG3
        sta     GINTLK                  ; the cartridge is on again
        cli
        rts
.endproc
