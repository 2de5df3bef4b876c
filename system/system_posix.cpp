// The programs' system needs on POSIX systems (see system.h): file names
// and arguments are bytes, passed on as they are.

#include "system.h"

void startProgram(int &, char **&) {}

FILE *openFileForReading(const char *path) { return fopen(path, "rb"); }

FILE *openFileForWriting(const char *path) { return fopen(path, "wb"); }
