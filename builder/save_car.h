// Writing the CAR file, whole or not at all (see saveCar).
#pragma once

#include <cstddef>
#include <cstdint>

// Writes `length` bytes of `car` to `path`, and never destroys what stands
// there unless the new file is complete:
// - a device or FIFO at `path` is opened and written in place;
// - otherwise the file is written to a new temporary file beside it, flushed
//   to disk and only then renamed over `path`; when anything fails, the
//   temporary file is removed and an earlier file at `path` is left as it
//   was; so it is when SIGINT, SIGTERM or SIGHUP end the program first;
// - a link to a regular file stays: the file it names is replaced, keeping
//   its owner and permission bits where the user may set them.
// Returns whether the file was written.
bool saveCar(const char *path, const uint8_t *car, size_t length);
