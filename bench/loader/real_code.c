/* A program of real code for the loader's benchmark: much of cc65's
   runtime library, linked in by calls to it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ctype.h>
#include <conio.h>
#include <time.h>
#include <errno.h>
#include <tgi.h>
#include <atari.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>
#include <joystick.h>
#include <mouse.h>
#include <em.h>
#include <serial.h>
#include <locale.h>
#include <assert.h>
#include <setjmp.h>
#include <signal.h>

/* Calls many library modules one after another so that the linker takes each of them, and the
   drivers named by symbol, into one binary. The benchmark reads that binary and stops its clock
   when the loader returns, so the results computed here don't matter, only the bytes linked.
   Dropping calls shrinks the program and shifts the figures; below 32768 bytes the comparison
   under the window gets fewer than four segments. */
static int cmp(const void* a, const void* b) { return *(const int*)a - *(const int*)b; }
static jmp_buf jb;
int main(int argc, char** argv) {
  static int v[16];
  char buf[128];
  FILE* f;
  DIR* d;
  struct dirent* e;
  time_t t;
  struct tm* tm;
  long l;
  unsigned i;
  /* The direct call returns 0 and falls through; with no longjmp here, the reference serves to
     link the pair's code. */
  if (setjmp(jb)) return 1;
  for (i = 0; i < 16; ++i) v[i] = rand();
  /* rand() is never negative, so the subtraction in cmp stays within a 16-bit int. bsearch needs
     the order that qsort has just made with the same cmp. */
  qsort(v, 16, sizeof v[0], cmp);
  bsearch(&v[3], v, 16, sizeof v[0], cmp);
  /* Mixed conversions: %5.3s cuts "abcdef" to "abc" and pads it to five characters, and %o prints
     8 as 10. */
  sprintf(buf, "%d %ld %s %x %5.3s %c %lu %o", v[0], (long)v[1], "x", v[2], "abcdef", 'q', 12345UL, 8);
  sscanf(buf, "%d %ld", &v[3], &l);
  printf("%s\n", buf);
  fprintf(stderr, "%s", strerror(errno));
  l = strtol(buf, 0, 10) + strtoul(buf, 0, 16) + atol(buf) + atoi(buf) + labs(l);
  strcpy(buf, strstr(buf, "x") ? "a" : "b");
  strcat(buf, strtok(buf, " "));
  memmove(buf + 1, buf, 10);
  memset(buf, toupper(buf[1]) + isalpha(buf[2]) + isdigit(buf[3]), 3);
  strncpy(buf, strrchr(buf, 'a'), 2);
  i = strlen(buf) + strcspn(buf, "x") + strspn(buf, "y") + (strpbrk(buf, "z") != 0) + stricmp(buf, "Q") + strncmp(buf, "q", 1);
  f = fopen("D:TEST", "rb");
  /* A failed open skips these calls at run time, but they are linked all the same. */
  if (f) { fread(buf, 1, 10, f); fseek(f, 0, SEEK_SET); fgets(buf, 10, f); fclose(f); }
  f = fopen("D:OUT", "wb");
  if (f) { fwrite(buf, 1, 10, f); fputs(buf, f); fputc('x', f); fclose(f); }
  d = opendir("D:");
  if (d) { while ((e = readdir(d)) != 0) puts(e->d_name); closedir(d); }
  t = time(0);
  tm = localtime(&t);
  strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S %A %B", tm);
  mktime(tm);
  puts(asctime(tm));
  clrscr(); gotoxy(2, 3); cprintf("%s %d", buf, i); cputs("x"); chline(10); cvline(3); revers(1); textcolor(2); cclear(3);
  uncompress((unsigned char*)buf, (unsigned*)&i, (unsigned char*)buf, 10);
  i += crc32(0, (unsigned char*)buf, 10) + adler32(0, (unsigned char*)buf, 10);
  /* Naming a driver's symbol links the whole driver into the program, so each install adds its
     code and data. */
  tgi_install(atr8_tgi); tgi_init(); tgi_clear(); tgi_setcolor(1); tgi_line(0, 0, 100, 100); tgi_circle(50, 50, 20);
  tgi_bar(1, 1, 20, 20); tgi_outtext("Hello"); tgi_ellipse(60, 60, 30, 20); tgi_arc(70, 70, 20, 20, 0, 90); tgi_pieslice(80, 80, 20, 20, 0, 90);
  tgi_done(); tgi_uninstall();
  joy_install(joy_static_stddrv); joy_read(0); joy_uninstall();
  mouse_install(&mouse_def_callbacks, mouse_static_stddrv); mouse_info(0); mouse_uninstall();
  em_install(atr130_emd); em_map(1); em_commit(); em_uninstall();
  ser_install(atrrdev_ser); ser_get(buf); ser_put(1); ser_uninstall();
  tgi_install(atr15_tgi); tgi_init(); tgi_bar(1, 1, 5, 5); tgi_uninstall();
  /* Each mouse driver is uninstalled before the next goes in, as the library holds one at a time. */
  mouse_install(&mouse_def_callbacks, atrami_mou); mouse_uninstall();
  mouse_install(&mouse_def_callbacks, atrjoy_mou); mouse_uninstall();
  mouse_install(&mouse_def_callbacks, atrtrk_mou); mouse_uninstall();
  mouse_install(&mouse_def_callbacks, atrtt_mou); mouse_uninstall();
  setlocale(LC_ALL, "C");
  signal(SIGINT, SIG_IGN);
  raise(SIGINT);
  assert(argc >= 0);
  div(7, 3);
  /* cgetc() waits for a key, so a run pauses here. */
  i += cgetc() + kbhit() + wherex() + wherey();
  realloc(calloc(10, 2), 30);
  free(malloc(100));
  exit(i);
  return 0;
}
