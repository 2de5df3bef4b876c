; Runs for a second, then leaves by a jump to COLDSV: a cold start.
        .include "os.inc"

        .segment "CODE"
        .word   $FFFF
        .word   start, last - 1
        .org    $2000
start:  wait_frames 60
        jmp     COLDSV
spin:   jmp     spin
last:
        .reloc
        run_at  start
