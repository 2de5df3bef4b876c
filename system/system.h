// What the programs need of the system besides writing an output
// (output_file.h): their arguments and the names of their files in UTF-8,
// a console that shows UTF-8 messages, reading whole files, and reading an
// input that may be the output. One file per system implements the first
// two: system_posix.cpp, system_windows.cpp; reading a whole file, the same
// everywhere, is read_file.cpp; readInputFile lives beside the file
// identities it compares (output_file_posix.cpp, output_file_windows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "output_file.h"

// Called first in main. On Windows it replaces the arguments with those of
// the wide-character command line in UTF-8, whatever the code page, and
// lets the console show UTF-8 until the program ends. Elsewhere arguments
// are bytes already and it does nothing.
void startProgram(int &argc, char **&argv);

// Opens a file for binary reading by its path in UTF-8 (bytes elsewhere).
FILE *openFileForReading(const char *path);

// Opens a file for binary writing, made anew or emptied, by its path in
// UTF-8 (bytes elsewhere).
FILE *openFileForWriting(const char *path);

// Makes the folder at `path` (UTF-8), or takes one that stands there empty.
// False, with the reason in `why`, when it cannot be made, or when something
// stands there that is not an empty folder (nothing in it is touched).
bool makeEmptyFolder(const char *path, std::string &why);

// Creates a new file for binary writing at `path` (UTF-8), never opening
// one that exists already (whatever it is: a file, a link, a device);
// nothing, with errno set, when it cannot.
FILE *createNewFile(const char *path);

// Reads the file at `path` (UTF-8) into `bytes`: all of it, or at most
// limit + 1 bytes, so that a caller sees that a file is longer than its
// limit without reading it all (a device may never end). False, with the
// reason in `why` (the system's message, or "it is a folder"), when the file
// cannot be opened or read; `bytes` is then empty.
bool readFileBytes(const char *path, std::vector<uint8_t> &bytes, std::string &why,
                   size_t limit = SIZE_MAX);
// The same from a stream the caller opened and closes.
bool readStreamBytes(FILE *file, std::vector<uint8_t> &bytes, std::string &why,
                     size_t limit = SIZE_MAX);
// readFileBytes that also tells, in `length`, the whole length of a regular
// file as the open file has it; 0 for anything else (a device or pipe may
// never end).
bool readFileBytesAndLength(const char *path, std::vector<uint8_t> &bytes, std::string &why,
                            size_t limit, uint64_t &length);

enum class InputFileRead { read, cannotRead, isOutput };

// Reads an input of a program that writes the file `output`: as
// readFileBytesAndLength does, unless the file at `path` is the output
// (whatever name it goes by), which is then not opened at all, so that a
// FIFO or device that is the output is never opened for reading. A regular
// file is looked at once and read straight into `bytes`. A FIFO or device
// that gives no byte at all (a FIFO that no one writes, /dev/null, NUL)
// cannot be read, and on POSIX systems a FIFO is opened without waiting
// for a writer: a program file never stops the build for ever.
InputFileRead readInputFile(const char *path, const FileIdentity &output, std::vector<uint8_t> &bytes,
                            size_t limit, uint64_t &length);
