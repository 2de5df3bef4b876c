; Menu screen: the raster kernel that colours the logo band and the title
; rows once per frame. The display list and the font in RAM (pages.s) and
; the colour shadows are set up by the start-up; here only the beam-timed
; colour writes. Part of the menu extension, run from RAM.

        .include "hardware.inc"
        .include "page1.inc"

        .import page_step
        .export raster_kernel

BAR_LUM         = $0E           ; luminance of lit pixels in the bars and the bar
FIRST_BAR       = $06           ; colour of the first bar line, hue 0
BAR_LINES       = 15            ; scan lines 14 to 28, one hue each
TEXT_BACK       = $04           ; title rows: grey background
TEXT_LUM        = $0C           ;   and text luminance
HILITE_BACK     = $08           ; highlighted row
HILITE_LUM      = $0E
ROW_LINES       = 8             ; scan lines of a text row
FIRST_ROW_VCOUNT = 16           ; VCOUNT of the first title row's top line
STEPS_END_VCOUNT = 6            ; scan line 12: no page step from here on
BAR_VCOUNT      = 7             ; scan line 14: the first bar line
BAR_STEP_ROOM   = 6             ; VCOUNTs before the bar a page step may start: a
                                ; step with the display's DMA takes about 4

        .segment "EXTENSION"            ; runs in RAM, during the menu only

; raster_kernel: waits for scan line 14 and writes the frame's colours: the
; hue bars behind the logo, the text colours from the first title row and
; the bar over the highlighted row. Paces the menu loop to one pass a frame.
; While it waits it puts together a page that is to show (page_step).
;   in:  CURSOR = 0..MENU_SIZE (bit 7 clear)
;   out: returns below the last coloured line; A, X, Y changed
.proc raster_kernel
step:   jsr     page_step               ; meanwhile, steps towards a new page,
        lda     VCOUNT                  ; until scan line 12: from there on the
        cmp     #STEPS_END_VCOUNT       ; page shown stays
        bne     step
        ldy     #0                      ; Y = VCOUNT of the highlighted row's top
        lda     CURSOR
        beq     wait
        asl     a
        asl     a
        adc     #FIRST_ROW_VCOUNT - 4   ; 4 * cursor + 12; carry is clear
        tay
wait:   lda     VCOUNT
        cmp     #BAR_VCOUNT
        bne     wait

        lda     #BAR_LUM
        sta     COLPF1
        lda     #FIRST_BAR
        ldx     #BAR_LINES
bars:   sta     COLPF2
        sta     WSYNC
        clc
        adc     #$10                    ; next hue
        dex
        bne     bars
        sta     WSYNC                   ; logo lines 13..15 keep the last hue
        sta     WSYNC                   ; now at the start of scan line 31

        cpy     #FIRST_ROW_VCOUNT       ; the first row highlighted: no time
        beq     first                   ; for the text colours before it
        sta     WSYNC
        lda     #TEXT_BACK              ; from scan line 32, the first row
        sta     COLPF2
        lda     #TEXT_LUM
        sta     COLPF1
        tya
        beq     done                    ; nothing highlighted
        dey                             ; the VCOUNT of the two lines above the row

bar:    tya                             ; the bar's row still far below:
        sec                             ; meanwhile a step towards a new page
        sbc     VCOUNT
        cmp     #BAR_STEP_ROOM
        bcc     near
        tya
        pha
        jsr     page_step
        pla
        tay
        jmp     bar
near:   cpy     VCOUNT                  ; then only the tight wait for the
        bne     near                    ; first of the two lines above the row,
        sta     WSYNC                   ; and on to the end of the second
first:  ldx     #HILITE_BACK
        ldy     #HILITE_LUM
        sta     WSYNC                   ; stored in the horizontal blank: the
        stx     COLPF2                  ; row's first line takes many cycles
        sty     COLPF1                  ; from its start
        ldx     #ROW_LINES - 1
cover:  sta     WSYNC
        dex
        bne     cover
        ldx     #TEXT_BACK              ; the rows below in the text colours,
        ldy     #TEXT_LUM               ; stored in the horizontal blank: the
        sta     WSYNC                   ; next row's first line takes many
        stx     COLPF2                  ; cycles from its start
        sty     COLPF1
done:   rts
.endproc
