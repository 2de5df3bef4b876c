; Runs for a second, then leaves by JMP (DOSVEC), as a program does that returns to DOS: the menu's reset hook.
        .include "os.inc"

        .segment "CODE"
        .word   $FFFF
        .word   start, last - 1
        .org    $2000
start:  wait_frames 60
        jmp     (DOSVEC)
spin:   jmp     spin
last:
        .reloc
        run_at  start
