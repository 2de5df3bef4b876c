// What the programs need of the system besides writing an output
// (output_file.h): their arguments and the names of their
// files in UTF-8, and a console that shows UTF-8 messages. One file per
// system implements it: system_posix.cpp, system_windows.cpp.
#pragma once

#include <cstdio>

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
