// The programs' system needs on Windows (see system.h and windows_path.h):
// arguments from the wide-character command line, UTF-8 on the console,
// and files opened by UTF-8 names through the wide-character functions.

#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "system.h"
#include "windows_path.h"

namespace {

// The console's own output code page, put back when the program ends: the
// setting belongs to the console, which outlives the program.
UINT consoleCodePage = 0;

void restoreConsole() {
  if (consoleCodePage != 0) SetConsoleOutputCP(consoleCodePage);
}

BOOL WINAPI restoreConsoleOnEnd(DWORD) {
  restoreConsole();
  return FALSE;  // the next handler ends the program
}

// The arguments in UTF-8. A command line has at most 32,767 wide
// characters, each at most 3 bytes of UTF-8, and fewer arguments than
// half its characters (each but the last needs a blank after it).
char argumentText[3 * 32768 + 16384];
char *argumentList[16384 + 1];

}  // namespace

void startProgram(int &argc, char **&argv) {
  DWORD mode;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    UINT old = GetConsoleOutputCP();
    if (old != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
      consoleCodePage = old;
      atexit(restoreConsole);
      SetConsoleCtrlHandler(restoreConsoleOnEnd, TRUE);
    }
  }

  int count = 0;
  wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return;
  size_t used = 0;
  bool converted = count < int(sizeof argumentList / sizeof *argumentList);
  for (int i = 0; converted && i < count; i++) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argumentText + used,
                                int(sizeof argumentText - used), nullptr, nullptr);
    if (n <= 0) {
      converted = false;
    } else {
      argumentList[i] = argumentText + used;
      used += size_t(n);
    }
  }
  LocalFree(wide);
  if (!converted) return;  // the code page's arguments stay
  argumentList[count] = nullptr;
  argc = count;
  argv = argumentList;
}

namespace {

FILE *openFile(const char *path, const wchar_t *mode) {
  static wchar_t wide[widePathSize];
  if (!widePath(path, wide, widePathSize)) {
    errno = EINVAL;  // not UTF-8, or too long for Windows
    return nullptr;
  }
  return _wfopen(wide, mode);
}

}  // namespace

FILE *openFileForReading(const char *path) { return openFile(path, L"rb"); }

FILE *openFileForWriting(const char *path) { return openFile(path, L"wb"); }

bool widePath(const char *path, wchar_t *wide, size_t size) {
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, int(size));
  if (n <= 0) return false;
  // Already in the form Windows takes as it is (\\?\) or a device (\\.\).
  if (wcsncmp(wide, L"\\\\?\\", 4) == 0 || wcsncmp(wide, L"\\\\.\\", 4) == 0) return true;
  static wchar_t full[widePathSize];
  DWORD length = GetFullPathNameW(wide, DWORD(widePathSize), full, nullptr);
  if (length == 0 || length >= widePathSize) return false;
  if (length < MAX_PATH) return true;
  // \\server\share\... becomes \\?\UNC\server\share\..., C:\... \\?\C:\...
  bool unc = full[0] == L'\\' && full[1] == L'\\';
  const wchar_t *prefix = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
  const wchar_t *rest = unc ? full + 1 : full;
  size_t prefixLength = wcslen(prefix), restLength = wcslen(rest);
  if (prefixLength + restLength + 1 > size) return false;
  wmemcpy(wide, prefix, prefixLength);
  wmemcpy(wide + prefixLength, rest, restLength + 1);
  return true;
}

bool utf8Path(const wchar_t *wide, char *path, size_t size) {
  return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, path, int(size),
                             nullptr, nullptr) > 0;
}

bool makeEmptyFolder(const char *path, std::string &why) {
  static wchar_t wide[widePathSize];
  if (!widePath(path, wide, widePathSize)) {
    why = "the name is not UTF-8 or too long";
    return false;
  }
  if (CreateDirectoryW(wide, nullptr)) return true;
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    why = "the folder cannot be made";
    return false;
  }
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    why = "something that is not a folder stands there";
    return false;
  }
  // Anything in it but . and .. makes it not empty.
  std::wstring pattern = std::wstring(wide) + L"\\*";
  WIN32_FIND_DATAW item;
  HANDLE search = FindFirstFileW(pattern.c_str(), &item);
  bool empty = true;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (wcscmp(item.cFileName, L".") != 0 && wcscmp(item.cFileName, L"..") != 0) empty = false;
    } while (empty && FindNextFileW(search, &item));
    FindClose(search);
  }
  if (!empty) why = "the folder is not empty";
  return empty;
}

FILE *createNewFile(const char *path) {
  static wchar_t wide[widePathSize];
  if (!widePath(path, wide, widePathSize)) {
    errno = EINVAL;
    return nullptr;
  }
  const int fd = _wopen(wide, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  FILE *file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}
