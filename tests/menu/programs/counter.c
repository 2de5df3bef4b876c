/* counter: a C program built with cc65's Atari target. Its binary-load file
   holds the runtime's system-check INIT segment, the program segment and the
   run address. It counts in the byte at $0600 for ever. */
int main(void)
{
    volatile unsigned char *const count = (unsigned char *)0x0600;
    for (;;) {
        ++*count;
    }
    return 0;
}
