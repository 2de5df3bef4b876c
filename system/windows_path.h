// UTF-8 paths for Windows' wide-character functions (Windows only).
#pragma once

#include <cstddef>

// Windows takes paths of up to 32,767 wide characters under the \\?\ prefix.
constexpr size_t widePathSize = 32768;

// Converts a UTF-8 path into `wide`, which holds `size` characters. A path
// that would reach the old limit of 260 characters (MAX_PATH) becomes
// absolute with the \\?\ prefix, under which the long one works; a shorter
// one stays as written, so relative paths and device names such as NUL
// keep their meaning. False for bytes that are not UTF-8 or a path that
// does not fit.
bool widePath(const char *path, wchar_t *wide, size_t size);

// Converts a wide path back to UTF-8 into `path`, which holds `size` bytes.
bool utf8Path(const wchar_t *wide, char *path, size_t size);
