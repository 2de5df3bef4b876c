/* bigdata: a C program built with cc65's Atari target, with 30,000 bytes of
   static data reaching near the top of its RAM. It fills them, prints 30
   lines through the OS (stdio writes to the screen editor with CIO), then
   checks its data in blocks of 250 bytes: $0600/$0601 the number of blocks
   that changed, $0602 = 1 once done. */
#include <stdio.h>
#include <string.h>

#define BLOCK 250
static unsigned char data[120 * BLOCK];
static unsigned char block[BLOCK];

int main(void)
{
    unsigned char *p, line;
    unsigned changed = 0;
    *(volatile unsigned char *)0x0602 = 0;
    memset(block, 0x5A, sizeof block);
    memset(data, 0x5A, sizeof data);
    for (line = 1; line <= 30; ++line) printf("LINE %02u\n", line);
    for (p = data; p != data + sizeof data; p += BLOCK) changed += memcmp(p, block, BLOCK) != 0;
    *(volatile unsigned *)0x0600 = changed;
    *(volatile unsigned char *)0x0602 = 1;
    for (;;) {
    }
    return 0;
}
