/* A C program of cc65's runtime, as a user builds one for either Atari
   target: its start-up calls CIO (the atarixl target's opens S: on IOCB 1
   and closes it again), and printf puts its line through E:. It then stays
   in its loop, so that it starts and goes on. */
#include <stdio.h>

int main(void)
{
    printf("Hello from cc65\n");
    for (;;) {
    }
}
