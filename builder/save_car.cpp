// Writing the CAR file (save_car.h), through the file operations of
// output_file.h.

#include "save_car.h"

#include <cstdio>

#include "output_file.h"

bool saveCar(const char *path, const uint8_t *car, size_t length) {
  char target[outputPathSize];
  OutputKind kind = examineOutput(path, target, sizeof target);
  if (kind == OutputKind::unusable) return false;
  if (kind == OutputKind::inPlace) {
    FILE *out = openOutputInPlace(target);
    if (!out) return false;
    bool written = fwrite(car, 1, length, out) == length;
    // Closing flushes what the stream still holds, so it can fail too.
    if (fclose(out) != 0) written = false;
    return written;
  }

  char temp[outputPathSize];
  FILE *out = createTemporaryBeside(target, kind == OutputKind::regular, temp, sizeof temp);
  if (!out) return false;
  bool written = fwrite(car, 1, length, out) == length && flushToDisk(out);
  if (fclose(out) != 0) written = false;
  if (written && replaceWithTemporary(temp, target)) return true;
  removeTemporary(temp);
  return false;
}
