; The menu's own way back to itself after a load that went wrong: a cold
; start with the OS ROM switched on first.

        .include "hardware.inc"
        .include "os.inc"

        .export cold_start

        .segment "CODE"

; cold_start: cold-starts the machine, which brings the menu back, on
; damaged or cut-short data, a segment the loader refuses, a load that
; leaves no run address, and when the program returns. The loader writes a
; program's segments into the hardware as they come, so the data already
; loaded may have switched the OS ROM off through PORTB, and with it
; COLDSV, which is then RAM. The PIA repeats its four registers through
; $D300..$D3FF, so a segment across them may also have left PBCTL with port
; B's direction register at PORTB's address: PBCTL is set first, so that
; the store reaches the data register. Every line high then switches the OS
; ROM on whatever the direction register holds, since a line that is an
; input is held high by its pull-up, and leaves BASIC off; the OS's cold
; start sets the PIA up anew.
;   in:  bank 0 selected (the code runs in the window). Never returns.
.proc cold_start
        lda     #PIA_CTL_OS
        sta     PBCTL
        lda     #PORTB_POWER_ON
        sta     PORTB
        jmp     COLDSV
.endproc
