// The file operations that writing the output needs and that each system
// does its own way: what stands at the output path, the identity of a file,
// a temporary file beside the output, flushing it to disk, putting it in the
// output's place, and removing it when a signal ends the program first.
// writeOutput() (output_write.cpp) puts them together as the programs write
// their outputs; one file per system implements the rest:
// output_file_posix.cpp for Linux, macOS and BSD, output_file_windows.cpp.
//
// A write into a stream that these functions open fails with a short count
// where the system would otherwise end the program (a file size limit, a
// FIFO whose reader has gone), so that the failure is reported.
#pragma once

#include <cstddef>
#include <cstdio>

// Room for the longest path the systems take, with a temporary name in
// place of its last part.
constexpr size_t outputPathSize = 4096 + 64;

// What stands at the output path, links followed.
enum class OutputKind {
  missing,   // nothing: the output is created
  regular,   // a regular file: replaced through a temporary file
  inPlace,   // a character or block device or a FIFO: opened and written
  unusable,  // a folder, a socket, a dangling link, or what cannot be looked at
};

// The same file has the same identity whatever path names it (links, other
// spellings, other names of a hard link).
struct FileIdentity {
  bool known = false;
  unsigned long long device = 0;
  unsigned long long file = 0;
};

bool sameFile(const FileIdentity &a, const FileIdentity &b);

// The identity of the file a path names, links followed; unknown when
// nothing is there or the system cannot tell.
FileIdentity identifyPath(const char *path);

// Looks at the output path. Writes into `target` the path to write: for a
// link to a regular file, the path of the file it finally names (so that
// the file is replaced and the link stays); otherwise `path` as it is.
OutputKind examineOutput(const char *path, char *target, size_t size);

// Opens a device or FIFO for writing in place, without creating anything.
// Blocks, as any writer does, until a FIFO has a reader.
FILE *openOutputInPlace(const char *target);

// Creates a new file, exclusively (never through a name that already
// stands there), in the folder of `target` under a short name no one can
// foretell, and writes that name into `temp`. It gets the owner and
// permission bits of `target` when `target` exists, as far as the user may
// set them, and otherwise those of a new file. Until replaceWithTemporary or
// removeTemporary, the signals whose default action ends the program
// (SIGINT, SIGTERM, SIGHUP, ..., a crash's SIGSEGV) remove it before they
// end the program.
FILE *createTemporaryBeside(const char *target, bool targetExists, char *temp, size_t size);

// Flushes the stream, then the system's caches of the file to the disk.
bool flushToDisk(FILE *file);

// Puts the closed temporary file in the place of `target` in one step.
bool replaceWithTemporary(const char *temp, const char *target);

// Removes the temporary file.
void removeTemporary(const char *temp);

// Writes an output and never destroys what stands at `path` unless the new
// file is complete:
// - a device or FIFO at `path` is opened and written in place;
// - otherwise the output goes to a new temporary file beside it, flushed to
//   disk and only then renamed over `path`; when anything fails, the
//   temporary file is removed and an earlier file at `path` is left as it
//   was; so it is when a signal (SIGINT, SIGTERM, ...) ends the program first;
// - a link to a regular file stays: the file it names is replaced, keeping
//   its owner and permission bits where the user may set them;
// - an empty path, a folder, a dangling link are not written.
// `write` puts the whole output into the stream and returns false when a
// write falls short. Returns true when the output was written.
bool writeOutput(const char *path, bool (*write)(FILE *out, const void *context),
                 const void *context);
