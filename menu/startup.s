; Menu start-up and hand-over: from the cartridge start at $B000 to the menu
; loop, and from a chosen entry to the started program.

        .include "bank.inc"
        .include "hardware.inc"
        .include "os.inc"
        .include "page1.inc"
        .include "pages.inc"

; Values the start-up writes into the OS's locations (os.inc names those):
; RAMTOP and MEMTOP as the OS leaves them after a start without a cartridge.
RAMTOP_48K      = $C0           ; RAMTOP and RAMSIZ: RAM up to $BFFF
MEMTOP_48K      = $BC1F         ; MEMTOP below the screen editor's screen
BOOT_BOTH       = $03           ; BOOTQ: a reset calls DOSINI and CASINI
DMA_NORMAL_DL   = $22           ; SDMCTL: display list DMA, normal playfield
SHADOW_PAGE     = $0200         ; page 2, where the OS display shadows saved
                                ; below lie (shadow_regs holds low bytes)

        .import clear_stub_tpl, copy_launch_stub, copy_start_wait, call_cart_off
        .import load_entry, menu_loop, page_setup, clear_menu_ram, clear_search, cold_start
        .export start, handover, escape, escape_tpl, shadow_regs, shadow_values
        .export wait_for_release, open_screen

        .segment "STARTUP"

; start: the cartridge start, entered by the OS through CARTCS with bank 0
; selected and the stack empty. Never returns.
.proc start
        lda     CONSOL
        and     #CONSOL_SELECT
        bne     go_on
        jmp     escape                  ; SELECT held: run without the cartridge
go_on:

        lda     #$EA                    ; the stack reserve, $01EB..$01FF
        ldx     #STACK_RESERVE
reserve:
        pha
        dex
        bne     reserve

        lda     CURSOR                  ; saved state, put back by the hand-over:
        pha                             ; the two zero-page bytes the menu uses
        lda     LATCH
        pha
        lda     SDMCTL
        pha

        stx     DMACTL                  ; X = 0: display off at once, and kept off
        stx     SDMCTL                  ; while the start-up folds the titles
        jsr     page_setup              ; the screen in RAM, before the shadows name it
        ldx     #0                      ; each shadow saved, then set
shadows:
        ldy     shadow_regs,x
        lda     SHADOW_PAGE,y
        pha
        lda     shadow_values,x
        sta     SHADOW_PAGE,y
        inx
        cpx     #SHADOW_COUNT
        bne     shadows

        lda     #>SCREEN_FONT
        sta     CHBASE
        lda     PORTB
        ora     #PORTB_BASIC_OFF        ; RAM under the window when the cartridge is off
        sta     PORTB
        lda     #1
        sta     BASICF
        lda     #<MEMTOP_48K            ; a text screen at the top of 48 KB
        sta     MEMTOP
        lda     #>MEMTOP_48K
        sta     MEMTOP+1
        lda     #RAMTOP_48K
        sta     RAMTOP
        sta     RAMSIZ                  ; the RAM size and the cartridge flag as
        lda     #0                      ; after a start without a cartridge
        sta     TRAMSZ
        lda     #<RESET_HOOK            ; a reset runs the hook at $0100
        sta     DOSVEC
        sta     DOSINI
        sta     CASINI
        lda     #>RESET_HOOK
        sta     DOSVEC+1
        sta     DOSINI+1
        sta     CASINI+1
        lda     #BOOT_BOTH
        sta     BOOTQ                   ; call both initialisation vectors
        lda     #0
        sta     COLDST                  ; a reset is a warm start

        ldx     #RESET_HOOK_LEN         ; the reset hook, last byte first
hook:   lda     RESET_HOOK_SRC-1,x
        sta     RESET_HOOK-1,x
        dex
        bne     hook

        ldx     #CLEAR_STUB_LEN         ; clear the RAM under the window
clear:  lda     clear_stub_tpl-1,x
        sta     RUN_AREA-1,x
        dex
        bne     clear
        jsr     RUN_AREA                ; leaves X = 0
        txa
        ldx     #CLEAR_STUB_LEN
wipe:   sta     RUN_AREA-1,x
        dex
        bne     wipe

        lda     ENTRY_TOTAL
        beq     escape                  ; the cartridge holds no program
        cmp     #1
        bne     menu
        lda     #0                      ; one entry: load it at once
        sta     CHOSEN
        jmp     handover

menu:   lda     #DMA_NORMAL_DL          ; the display on with the menu loop, whose
        sta     SDMCTL                  ; raster kernel colours it
        lda     #0
        sta     CURSOR
        sta     LATCH
        jmp     menu_loop
.endproc

; escape: starts the machine without the cartridge. The routine that switches
; the cartridge off must run from RAM, since the window loses the cartridge.
;   in:  bank 0 selected. Never returns.
.proc escape
        ldx     #ESCAPE_LEN
copy:   lda     escape_tpl-1,x
        sta     RUN_AREA-1,x
        dex
        bne     copy
        jmp     RUN_AREA
.endproc

        .segment "CODE"

; handover: from the chosen entry to the started program, which finds the
; machine as a binary loader leaves it after a start from disk: no input
; held or pending, the screen editor open at the top of RAM, and the
; display live at its first instruction.
;   in:  CHOSEN = entry index; the saved state on the stack, S = $E0.
;   Never returns: the program starts, or the machine cold-starts.
.proc handover
        lda     #0
        sta     DMACTL
        jsr     clear_search            ; the program finds no trace of the menu's
        jsr     clear_menu_ram          ; search tables and screen
        ldx     #SHADOW_COUNT-1         ; the OS's display state, last saved first
shadows:
        ldy     shadow_regs,x
        pla
        sta     SHADOW_PAGE,y
        dex
        bpl     shadows
        pla
        sta     SDMCTL
        pla
        sta     LATCH
        pla
        sta     CURSOR
        lda     #1
        sta     CRITIC
        lda     #0                      ; a vertical blank before CRITIC went to 1
        sta     DMACTL                  ; may have turned the display on again
        jsr     wait_for_release
        jsr     open_screen             ; before the first byte loads, as under DOS

        lda     CHOSEN
        jsr     load_entry
        lda     RUNAD
        and     RUNAD+1
        cmp     #$FF
        bne     launch_program
        jmp     cold_start              ; no run address: back to the menu

launch_program:
        jsr     copy_launch_stub
        jsr     copy_start_wait         ; it enters the program through RUNAD
        sei
        lda     #0
        sta     CRITIC
        lda     #<cold_start            ; a program that returns cold-starts,
        sta     EXIT_TARGET             ; the launch stub having selected bank 0:
        lda     #>cold_start            ; with the OS ROM on again, should the
        sta     EXIT_TARGET+1           ; program have switched it off
        lda     #<START_WAIT
        sta     CALL_TARGET
        lda     #>START_WAIT
        sta     CALL_TARGET+1
        jmp     LAUNCH
.endproc

; wait_for_release: waits until no key, console key or fire button is held,
; for 2 seconds at most, then clears CH, where the OS's keyboard interrupt
; left the key that chose the entry. The program so finds no input held or
; pending, as after typing its name to a DOS long before it starts.
;   in:  any vertical blank form (RTCLOK counts in both)
;   out: CH = $FF; A, X, Y changed
.proc wait_for_release
        ldx     #RELEASE_NTSC
        lda     PAL
        and     #PAL_NTSC_BITS
        bne     frame
        ldx     #RELEASE_PAL
frame:  ldy     RTCLOK+2                ; a new frame of the count
poll:   lda     SKSTAT
        and     #SKSTAT_KEY
        beq     held
        lda     CONSOL
        and     #CONSOL_KEYS
        cmp     #CONSOL_KEYS
        bne     held
        lda     TRIG0
        and     TRIG1
        bne     done                    ; both fire buttons up as well
held:   cpy     RTCLOK+2
        beq     poll
        dex
        bne     frame
done:   lda     #$FF
        sta     CH
        rts
.endproc
RELEASE_NTSC    = 120                   ; vertical blanks in 2 seconds
RELEASE_PAL     = 100

; open_screen: closes IOCB 0 and opens it again for the screen editor E:,
; through CIO, as a DOS does after changing RAMTOP: the OS then puts its
; screen at the top of RAM (RAMTOP $C0, display list $BC20, screen $BC40,
; MEMTOP $BC1F: the start-up set RAMTOP_48K and MEMTOP_48K) instead of in the middle of the program's RAM, where it
; opened it while the cartridge was in. That screen lies under the window,
; so CIO runs with the cartridge off, and the device name it reads must lie
; in RAM: it waits on the stack for both calls.
;   in:  CRITIC 1, bank 0; the launch stub may be overwritten
;   out: the screen editor open on IOCB 0; CRITIC 1, DMACTL 0, bank 0,
;        interrupts enabled; A, X, Y changed
.proc open_screen
        lda     #EOL                    ; "E:" and its end, pushed backwards
        pha
        lda     #':'
        pha
        lda     #'E'
        pha
        tsx                             ; the name starts right above S
        inx
        stx     ICBAL0
        lda     #>STACK_PAGE
        sta     ICBAL0+1
        lda     #CIO_READ_WRITE
        sta     ICAX1_0
        lda     #0
        sta     ICAX2_0
        jsr     copy_launch_stub
        lda     #<CIOV
        sta     CALL_TARGET
        lda     #>CIOV
        sta     CALL_TARGET+1
        lda     #CIO_CLOSE              ; the OS opened it at its start:
        jsr     call_cio                ; an open of an open IOCB fails
        lda     #CIO_OPEN
        jsr     call_cio
        pla                             ; the name off the stack
        pla
        pla
        rts

call_cio:
        sta     ICCOM0
        ldx     #0                      ; IOCB 0
        jmp     call_cart_off
.endproc

        .assert >SDLSTL = >SHADOW_PAGE && >SDLSTH = >SHADOW_PAGE && >COLOR0 = >SHADOW_PAGE && >COLOR4 = >SHADOW_PAGE && >CHBAS = >SHADOW_PAGE, error, "shadows outside page 2"

; The OS display shadows in page 2 that the start-up saves and sets, in the
; order they are pushed, and the menu's values for them.
SHADOW_COUNT = 7
shadow_regs:
        .byte   <SDLSTL, <SDLSTH, <COLOR4, <COLOR0, <COLOR1, <COLOR2, <CHBAS
shadow_values:
        .byte   <SCREEN_DL, >SCREEN_DL
        .byte   $00                     ; COLOR4: border and background black
        .byte   $06                     ; COLOR0: not shown by the menu's modes
        .byte   $0C                     ; COLOR1: text luminance between frames
        .byte   $02                     ; COLOR2: text background between frames
        .byte   >SCREEN_FONT            ; CHBAS

; The start-up escape routine, copied to RUN_AREA and run there: the
; cartridge off, then the OS's cold start, which finds no cartridge.
escape_tpl:
        select_bank NO_BANK
        jmp     COLDSV
        .assert * - escape_tpl = ESCAPE_LEN, error, "escape routine size"
