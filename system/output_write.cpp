// Writing an output whole or not at all, from the file operations each
// system provides (see output_file.h).

#include "output_file.h"

bool writeOutput(const char *path, bool (*write)(FILE *out, const void *context),
                 const void *context) {
  if (!path || !*path) return false;
  char target[outputPathSize];
  OutputKind kind = examineOutput(path, target, sizeof target);
  if (kind == OutputKind::unusable) return false;
  if (kind == OutputKind::inPlace) {
    FILE *out = openOutputInPlace(target);
    if (!out) return false;
    bool written = write(out, context);
    // Closing flushes what the stream still holds, so it can fail too.
    if (fclose(out) != 0) written = false;
    return written;
  }

  char temp[outputPathSize];
  FILE *out = createTemporaryBeside(target, kind == OutputKind::regular, temp, sizeof temp);
  if (!out) return false;
  bool written = write(out, context) && flushToDisk(out);
  if (fclose(out) != 0) written = false;
  if (written && replaceWithTemporary(temp, target)) return true;
  removeTemporary(temp);
  return false;
}
