// tarvolin: the cartridge image builder. The sections below follow one build
// from start to end: command line and build driver, image and CAR container,
// logo, menu list, program files, entry placement, titles. The image and its
// container are described once, in format/cartridge.h; what differs between
// systems is behind output_file.h (writing the output) and system.h
// (arguments, opening inputs, the console).
//
// Every buffer has a fixed size and nothing is allocated on the heap. The
// 1 MB image (in tarvolin()) and the 512 KB program buffer (in addPos()) are
// static, so that the program runs with a small stack; the rest is on the
// stack. One build runs at a time.

#include "tarvolin.h"

#include <sys/stat.h>

#include "system.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "output_file.h"
#include "printable.h"

// ---------------------------------------------------------------------------
// Command line and build driver

namespace {

#ifndef TARVOLIN_NO_MAIN
const char creditText[] =
    "Builds a menu cartridge of up to 26 Atari XL/XE programs (CAR type 42).\n";
const char usageText[] = "use:\ntarvolin menu.txt file.car\n";

// The build date as "Mmm dd yyyy". The compiler's date pads a one-digit day
// with a blank ("Dec  8 2025"); the banner shows it as "Dec 08 2025".
const char *versionText() {
  static char text[] = __DATE__;
  if (text[4] == ' ') text[4] = '0';
  return text;
}
#endif

// Prints `before`, then `text` in double quotes, then `after` and a line end.
// Bytes of the text that are no printable character (control bytes, bytes
// that are not UTF-8) show as \xHH, so that a path or title never sends
// raw control bytes to the terminal.
void printMessage(const char *before, const char *text, const char *after) {
  fputs(before, stdout);
  putchar('"');
  const uint8_t *s = reinterpret_cast<const uint8_t *>(text);
  while (*s) {
    size_t n = printableLength(s);
    if (n == 0) {
      printf("\\x%02X", *s++);
    } else {
      fwrite(s, 1, n, stdout);
      s += n;
    }
  }
  putchar('"');
  fputs(after, stdout);
  putchar('\n');
}

// A program that does not fit: by how many bytes.
void printNeed(const char *title, int need) {
  char after[40];
  snprintf(after, sizeof after, ", need %i bytes.", need);
  printMessage("Error with ", title, after);
}

// While a build runs: the identity of its output, so that no input is read
// that the output would replace, whatever name it goes by.
struct OutputWatch {
  bool active = false;
  FileIdentity output;
  bool inputIsOutput = false;  // an input was refused: nothing is written
};
OutputWatch outputWatch;

// Opens an input for binary reading. A folder opens on Linux but cannot be
// read; it counts as a file that cannot be opened. An input that is the
// build's output is not opened: a message says so, `isOutput` is set and
// the build will write nothing.
FILE *openForReading(const char *path, bool &isOutput) {
  isOutput = false;
  if (outputWatch.active && sameFile(identifyPath(path), outputWatch.output)) {
    printMessage("Input Error ", path, " is the output file.");
    outputWatch.inputIsOutput = true;
    isOutput = true;
    return nullptr;
  }
  FILE *file = openFileForReading(path);
  if (!file) return nullptr;
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    fclose(file);
    return nullptr;
  }
  return file;
}

}  // namespace

// One build: the whole image is put together in place, then written. Returns
// 0, or 1 when nothing was written: the menu list could not be opened or
// read, an input is the output, or the output could not be written.
int tarvolin(const char *menuPath, const char *logoPath, const char *outPath) {
  static uint8_t image[imageLength];
  outputWatch = OutputWatch();
  outputWatch.output = identifyPath(outPath);
  outputWatch.active = true;
  fillData(image, imageLength, fillByte);
  addMenu(image, imageLength, tarvolin_bin, tarvolin_bin_len, tailLength);
  addLogo(image, logoPath, logoInputLength, logoPixelsPerByte);
  int listRead = addData(image, fixedDataLimit, menuPath);
  bool inputIsOutput = outputWatch.inputIsOutput;
  outputWatch = OutputWatch();
  if (!listRead || inputIsOutput) return 1;
  if (!saveCAR(outPath, image, imageLength)) {
    printMessage("Save Error ", outPath, ".");
    return 1;
  }
  return 0;
}

#ifndef TARVOLIN_NO_MAIN
int main(int argc, char **argv) {
  startProgram(argc, argv);
  printf("Tarvolin - ver: %s\n", versionText());
  int status = 0;
  if (argc == 3) {
    status = tarvolin(argv[1], nullptr, argv[2]);
  } else if (argc == 4) {
    status = tarvolin(argv[1], argv[2], argv[3]);
  } else {
    fputs(creditText, stdout);
    fputs(usageText, stdout);
  }
  printf("\n");
  return status;
}
#endif

// ---------------------------------------------------------------------------
// Image and CAR container

void fillData(uint8_t *buffer, uint32_t length, uint8_t value) {
  memset(buffer, value, length);
}

// Puts the bank tail (the menu bank image's last bytes) at the end of every
// bank with the bank's number in it, then the menu bank image over bank 0.
// The order matters: bank 0 keeps the menu bank image's own bank-number byte.
void addMenu(uint8_t *image, uint32_t length, const uint8_t *menu,
             uint32_t menuLength, uint32_t tail) {
  const uint8_t *source = menu + menuLength - tail;
  uint32_t banks = length / bankSize;
  for (uint32_t n = 0; n < banks; n++) {
    uint8_t *bankTail = image + n * bankSize + bankSize - tail;
    memcpy(bankTail, source, tail);
    bankTail[tailBankNumber] = uint8_t(n);
  }
  memcpy(image, menu, menuLength);
}

namespace {

struct CarOutput {
  const uint8_t *header;
  const uint8_t *image;
  uint32_t length;
};

bool writeCAR(FILE *out, const void *context) {
  const CarOutput &car = *static_cast<const CarOutput *>(context);
  return fwrite(car.header, 1, carHeaderLength, out) == carHeaderLength &&
         fwrite(car.image, 1, car.length, out) == car.length;
}

}  // namespace

// Writes the CAR header and the image to `path`, whole or not at all (see
// writeOutput in output_file.h). Returns 1 when the file was written, 0 when
// not.
int saveCAR(const char *path, const uint8_t *image, uint32_t length) {
  uint8_t header[carHeaderLength];
  cartridge::writeCarHeader(header, cartridge::imageChecksum(image, length));
  const CarOutput car = {header, image, length};
  return writeOutput(path, writeCAR, &car) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Logo

// Packs a picture of one byte per pixel, 0 for background and any other value
// for foreground, into the logo area, eight pixels to a byte, leftmost in
// bit 7. The file is read a byte at a time; where it ends early the last byte
// read stands for every missing pixel, and an empty file gives background.
// Without a path, or when the file cannot be opened or read, the default
// banner stays.
void addLogo(uint8_t *image, const char *logoPath, uint32_t inputLength,
             uint32_t inputPerByte) {
  if (!logoPath) return;
  bool isOutput;
  FILE *logo = openForReading(logoPath, isOutput);
  if (!logo) return;
  uint32_t shift = 8 / inputPerByte;
  uint32_t outputs = inputLength / inputPerByte;
  if (outputs > logoAreaLength) outputs = logoAreaLength;
  uint8_t packed[logoAreaLength];
  int pixel = 0;
  for (uint32_t i = 0; i < outputs; i++) {
    uint8_t bits = 0;
    for (uint32_t j = 0; j < inputPerByte; j++) {
      int c = getc(logo);
      if (c != EOF) pixel = c;
      bits = uint8_t((bits << shift) | (pixel != 0 ? 1 : 0));
    }
    packed[i] = bits;
  }
  bool readFailed = ferror(logo) != 0;
  fclose(logo);
  if (!readFailed) memcpy(image + logoArea, packed, outputs);
}

// ---------------------------------------------------------------------------
// Menu list

namespace {

// After a CR: an LF right behind it belongs to the same line end; any other
// byte is the start of the next line and goes back to the stream. Returns
// false when that read failed.
bool finishLineEnd(FILE *list, int c) {
  if (c != '\r') return true;
  int next = getc(list);
  if (next == EOF) return ferror(list) == 0;
  if (next != '\n') ungetc(next, list);
  return true;
}

bool isLineEnd(int c) { return c == '\n' || c == '\r'; }

// Whether a regular file starts as a CAR file does: the output given in the
// place of the menu list (no text holds the zero bytes of the signature).
// The stream is back at its start afterwards; a stream that cannot go back,
// such as a pipe, is not looked at.
bool startsLikeCartridge(FILE *list) {
  struct stat info;
  if (fstat(fileno(list), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  uint8_t start[cartridge::carSignatureLength];
  size_t n = fread(start, 1, sizeof start, list);
  rewind(list);
  return cartridge::startsAsCar(start, n);
}

}  // namespace

// Reads one line, title|path, ended by LF, CR LF, a lone CR or the end of the
// file. The title keeps its first 47 bytes (the rest up to the bar is
// skipped), so the 48-byte field always ends in a NUL. A line without a bar
// is an empty entry: lineNoPath, and the path field is left alone. A path
// keeps up to 1,023 bytes; a longer one is never opened: linePathTooLong.
// Reading stops once a line has more than lineLimit bytes before its end
// (lineTooLong: the rest of it is not read), or when a read fails
// (lineReadError). On the list's first line, a UTF-8 byte-order mark (as
// Windows editors write) is dropped before the title: it is no part of it.
uint8_t readLine(FILE *list, char *title, char *path, bool firstLine) {
  static const char byteOrderMark[] = "\xEF\xBB\xBF";
  const uint32_t markLength = sizeof byteOrderMark - 1;
  memset(title, 0, titleFieldSize);
  uint32_t length = 0;  // bytes of the line so far
  uint32_t i = 0;
  for (;;) {
    if (feof(list)) return lineNoPath;
    int c = getc(list);
    if (c == EOF) return ferror(list) ? lineReadError : lineNoPath;
    if (isLineEnd(c)) return finishLineEnd(list, c) ? lineNoPath : lineReadError;
    if (++length > lineLimit) return lineTooLong;
    if (c == '|') break;
    if (i < titleFieldSize - 1) title[i++] = char(c);
    if (firstLine && i == markLength) {
      firstLine = false;
      if (memcmp(title, byteOrderMark, markLength) == 0) {
        memset(title, 0, markLength);
        i = 0;
      }
    }
  }

  memset(path, 0, pathFieldSize);
  bool tooLong = false;
  i = 0;
  for (;;) {
    int c = getc(list);
    if (c == EOF) {
      if (ferror(list)) return lineReadError;
      break;
    }
    if (isLineEnd(c)) {
      if (!finishLineEnd(list, c)) return lineReadError;
      break;
    }
    if (++length > lineLimit) return lineTooLong;
    if (i < pathFieldSize - 1)
      path[i++] = char(c);
    else
      tooLong = true;
  }
  return tooLong ? linePathTooLong : lineHasPath;
}

// Reads the menu list's first 26 lines into entries A to Z. A line longer
// than lineLimit ends the list: its entry and the ones after it are empty.
// Returns 1, or 0 when the list cannot be opened or read, is the output, or
// is a CAR file (message printed; the image is then of no use).
int addData(uint8_t *image, uint32_t limit, const char *menuPath) {
  bool isOutput;
  FILE *list = openForReading(menuPath, isOutput);
  if (!list) {
    if (!isOutput) printMessage("Open Error ", menuPath, ".");
    return 0;
  }
  if (startsLikeCartridge(list)) {
    printMessage("Open Error ", menuPath,
                 " is a cartridge, not a menu list; the arguments look swapped.");
    fclose(list);
    return 0;
  }
  char title[titleFieldSize];
  char path[pathFieldSize];
  memset(title, 0, sizeof title);
  memset(path, 0, sizeof path);
  bool ended = false;  // by a line that is too long
  addPos(nullptr, 0, nullptr, nullptr, lineNoPath);  // entry A comes first
  for (uint32_t line = 0; line < entryCount; line++) {
    uint8_t found = ended ? lineNoPath : readLine(list, title, path, line == 0);
    if (found == lineReadError) {
      printMessage("Open Error ", menuPath, ".");
      fclose(list);
      return 0;
    }
    if (found == lineTooLong) {
      char after[80];
      snprintf(after, sizeof after, " line %u is longer than %u bytes; the list ends there.",
               unsigned(line + 1), unsigned(lineLimit));
      printMessage("Line Error ", menuPath, after);
      ended = true;
      found = lineNoPath;
    }
    addPos(image, limit, title, path, found);
  }
  fclose(list);
  // The tables the menu reads: the entries before the first empty one.
  uint32_t count = 1;
  while (count < entryCount && !(image[cartridge::slotAt(count)] & endFlag)) count++;
  if (image[cartridge::slotAt(0)] & endFlag) count = 0;
  uint32_t positions[slotCount];
  for (uint32_t k = 0; k <= count; k++) positions[k] = cartridge::decodeSlot(image + cartridge::slotAt(k))->offset;
  cartridge::writeEntries(image, positions, count);
  return 1;
}

// ---------------------------------------------------------------------------
// Program files

// Reads up to `max` bytes of a program file into `program`, which must hold
// max + 1 bytes: one byte more is asked for to find files that are too long.
// Returns the count read; for a file longer than `max`, the length of the
// whole file (more than `max`; max + 1 for a device or pipe, which may never
// end), and the buffer is of no use. A file that cannot be opened or read
// prints "Load Error" and gives 0; one that is the output gives 0 with its
// own message.
long loadFile(const char *path, uint8_t *program, uint32_t max) {
  bool isOutput;
  FILE *file = openForReading(path, isOutput);
  if (!file) {
    if (!isOutput) printMessage("Load Error ", path, ".");
    return 0;
  }
  long length = long(fread(program, 1, size_t(max) + 1, file));
  if (ferror(file)) {
    fclose(file);
    printMessage("Load Error ", path, ".");
    return 0;
  }
  struct stat info;
  if (length > long(max) && fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_size > length)
    length = long(info.st_size);
  fclose(file);
  return length;
}

// Brings a binary-load file into the form the menu's loader reads: $FF $FF
// once at the start, then segment headers and data back to back. Inner
// $FF $FF headers are removed (one pair per segment), the file is cut before
// a header whose end lies below its start or that has fewer than four bytes,
// and a run segment (RUNAD = the first segment's start) is appended when no
// segment sets RUNAD or INITAD; the buffer must have room for those 6 bytes.
// Returns the new length, or 0 for a file that is no program: no $FF $FF
// header, or no segment accepted. The segments move down in place as headers
// are dropped.
uint32_t repairFile(uint8_t *program, uint32_t length) {
  using cartridge::binaryLoadMark;
  if (length < 2 || program[0] != binaryLoadMark || program[1] != binaryLoadMark) return 0;
  uint32_t read = 2;   // in the file as loaded
  uint32_t write = 2;  // in the program as it is being rewritten
  bool haveFirst = false;
  uint32_t firstStart = 0;
  bool runCovered = false;
  bool initCovered = false;
  while (read < length) {
    if (read + 1 < length && program[read] == binaryLoadMark && program[read + 1] == binaryLoadMark) {
      read += 2;
      if (read >= length) break;
    }
    if (length - read < cartridge::segmentHeaderLength) break;  // a header cut short: dropped
    uint32_t start = program[read] | program[read + 1] << 8;
    uint32_t end = program[read + 2] | program[read + 3] << 8;
    if (end < start) break;  // damaged: the program ends before this header
    if (!haveFirst) {
      haveFirst = true;
      firstStart = start;
    }
    if (cartridge::setsVector(start, end, cartridge::RUNAD)) runCovered = true;
    if (cartridge::setsVector(start, end, cartridge::INITAD)) initCovered = true;
    // Header and data; data that runs past the end of the file stays short.
    uint32_t segment = cartridge::segmentHeaderLength + end - start + 1;
    if (segment > length - read) segment = length - read;
    if (write != read) memmove(program + write, program + read, segment);
    write += segment;
    read += segment;
  }
  if (!haveFirst) return 0;
  length = write;
  if (!runCovered && !initCovered) {
    cartridge::writeRunSegment(program + length, uint16_t(firstStart));
    length += runSegmentLength;
  }
  return length;
}

// ---------------------------------------------------------------------------
// Entry placement

namespace {

uint8_t *slotAt(uint8_t *image, uint32_t k) { return image + cartridge::slotAt(k); }

uint8_t *rowAt(uint8_t *image, uint32_t k) { return image + cartridge::rowAt(k); }

void writePosition(uint8_t *image, uint32_t k, uint32_t p, bool flagged) {
  cartridge::encodeSlot(slotAt(image, k), p, flagged);
}

// Slot k always holds a position the build wrote before.
uint32_t readPosition(uint8_t *image, uint32_t k) {
  return cartridge::decodeSlot(slotAt(image, k))->offset;
}

// Where line k's program would start.
uint32_t runningPosition(uint8_t *image, uint32_t k) {
  return k == 0 ? dataStart : readPosition(image, k);
}

// How far a file too long to be read would pass the data limit at position
// s: the whole file's end beyond the limit, and never less than its excess
// over the largest program, which is what counts at the first positions.
int tooLongNeed(uint32_t s, uint32_t limit, long length) {
  long long need = (long long)s + length - limit;
  long long over = (long long)length - maxProgram;
  if (need < over) need = over;
  return need > INT_MAX ? INT_MAX : int(need);
}

}  // namespace

// Handles the line whose index is the entry counter: loads, normalises and
// places its program, or makes the entry empty. The counter restarts with a
// call without an image (addData makes one before its 26 lines); within one
// build it counts every line, whatever the line holds.
uint32_t addPos(uint8_t *image, uint32_t limit, const char *title,
                const char *path, uint8_t hasPath) {
  static uint32_t pos = 0;
  if (!image) {
    pos = 0;
    return pos;
  }
  uint32_t k = pos;
  if (k >= entryCount) return ++pos;  // the table has 26 entries, no more

  static uint8_t program[programBufferSize];
  if (hasPath == lineNoPath) {
    clearPos(image, k);
  } else if (hasPath == linePathTooLong) {
    printMessage("Load Error ", path, ".");
    clearPos(image, k);
  } else {
    long loaded = loadFile(path, program, maxProgram);
    if (loaded > long(maxProgram)) {
      printNeed(title, tooLongNeed(runningPosition(image, k), limit, loaded));
      clearPos(image, k);
    } else {
      uint32_t count = repairFile(program, uint32_t(loaded));
      if (count == 0) {
        clearPos(image, k);
      } else {
        uint32_t need = insertPos(title, image, limit, k, program, count);
        if (need != 0) printNeed(title, int(need));
      }
    }
  }
  return ++pos;
}

// Places a program as entry k at the position in slot k (the data start for
// entry 0) and writes its end into slot k + 1, flagged. Returns 0, or by how
// many bytes the program would end beyond the limit (the entry is then
// empty and nothing is copied).
uint32_t insertPos(const char *title, uint8_t *image, uint32_t limit,
                   uint32_t k, const uint8_t *program, uint32_t count) {
  uint32_t start;
  if (k == 0) {
    writePosition(image, 0, dataStart, false);
    start = dataStart;
  } else {
    slotAt(image, k)[0] &= uint8_t(~endFlag);
    start = readPosition(image, k);
  }
  uint32_t end = start + count;
  if (end > limit) {
    clearPos(image, k);
    return end - limit;
  }
  memcpy(image + start, program, count);
  writePosition(image, k + 1, end, true);
  fillATASCII(rowAt(image, k) + rowTitle, title, titleCells);
  return 0;
}

// Makes entry k empty: no letter, no full stop, and an end equal to its
// start, flagged. An empty entry 0 starts at the data start.
uint32_t clearPos(uint8_t *image, uint32_t k) {
  uint8_t *row = rowAt(image, k);
  row[rowLetter] = cartridge::blankCode;
  row[rowStop] = cartridge::blankCode;
  if (k == 0) writePosition(image, 0, dataStart, false);
  slotAt(image, k)[0] |= endFlag;
  memcpy(slotAt(image, k + 1), slotAt(image, k), slotSize);
  return k + 1;
}

// ---------------------------------------------------------------------------
// Titles

// Converts a UTF-8 title in its 48-byte field (bytes past the field read as
// NUL) into at most `width` internal codes at `dest`. Cells past the end of
// the title keep what they held. Characters the font lacks show as blanks.
void fillATASCII(uint8_t *dest, const char *title, uint32_t width) {
  cartridge::encodeTitle(dest, width, title, titleFieldSize);
}
