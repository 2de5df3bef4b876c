/* A C program as cc65 builds it into an 8 KB cartridge (atari-cart.cfg):
 * its start-up copies the initialised data to RAM and clears the rest, and
 * main writes a line on the screen the OS opened, then notes at RESULT that
 * it ran and what it found, and stays. */
#include <conio.h>

#define RESULT ((volatile unsigned char *)0x0680)

static unsigned char greeting[] = "CC65 CARTRIDGE"; /* copied from the ROM */
static unsigned char cleared[8];                    /* cleared by the start-up */

int main(void) {
  unsigned char i, sum = 0;
  for (i = 0; i < sizeof cleared; ++i) sum |= cleared[i];
  cputsxy(2, 1, (const char *)greeting);
  RESULT[1] = sum;         /* 0: the start-up cleared its data */
  RESULT[2] = greeting[0]; /* 'C': its initialised data is in RAM */
  RESULT[0] = 0xC6;        /* main ran */
  for (;;) {
  }
  return 0;
}
