; Runs for a second, then leaves by a call of $E4C0, an address of the OS ROM that is no documented entry.
        .include "os.inc"

        .segment "CODE"
        .word   $FFFF
        .word   start, last - 1
        .org    $2000
start:  wait_frames 60
        jsr     $E4C0
spin:   jmp     spin
last:
        .reloc
        run_at  start
