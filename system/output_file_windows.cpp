// The output's file operations on Windows (see output_file.h). Paths are
// UTF-8 and go to the wide-character functions (windows_path.h). Windows'
// rename does not replace an existing file: MoveFileExW does, in one step.

#include <windows.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstring>
#include <cwchar>

#include "output_file.h"
#include "system.h"
#include "windows_path.h"

namespace {

// The temporary file's name in the output's folder; the X's become letters
// and digits from the system's random numbers.
const char temporaryName[] = "tarvolin-XXXXXX.tmp";
const size_t temporaryRandomAt = 9;
const size_t temporaryRandomLength = 6;
const int temporaryAttempts = 100;

// Ctrl+C, Ctrl+Break, closing the console, logging off and shutting down
// end the program through the console's handlers, which run on a thread of
// their own: `armed` and `armedPath` change only inside `guard`, so the
// handler never sees them half written.
SRWLOCK guard = SRWLOCK_INIT;
bool armed = false;
wchar_t armedPath[widePathSize];

BOOL WINAPI removeOnEnd(DWORD) {
  AcquireSRWLockExclusive(&guard);
  // Opened for sharing deletion: the file goes when its handle closes as
  // the program ends.
  if (armed) DeleteFileW(armedPath);
  armed = false;
  ReleaseSRWLockExclusive(&guard);
  return FALSE;  // the next handler ends the program
}

void installHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetConsoleCtrlHandler(removeOnEnd, TRUE);
}

bool copyPath(const char *path, char *target, size_t size) {
  size_t length = strlen(path);
  if (length >= size) return false;
  memcpy(target, path, length + 1);
  return true;
}

// Opens what stands at a path to look at it, following links; whatever it
// is, a folder included.
HANDLE openToLookAt(const wchar_t *path) {
  return CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileIdentity identityOf(HANDLE file) {
  FileIdentity identity;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return identity;
  identity.known = true;
  identity.device = info.dwVolumeSerialNumber;
  identity.file = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return identity;
}

// A stream over a handle; the handle is closed when the stream cannot be
// made.
FILE *streamOf(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  FILE *file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}

bool fillRandom(char *name, size_t length) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[temporaryRandomLength];
  if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return false;
  for (size_t i = 0; i < length; i++) name[i] = letters[bytes[i] % (sizeof letters - 1)];
  return true;
}

// The length of the folder part of a path, separator included: up to the
// last \ or /, or the drive of "C:name".
size_t folderLength(const char *path) {
  size_t length = 0;
  for (size_t i = 0; path[i]; i++)
    if (path[i] == '\\' || path[i] == '/' || (i == 1 && path[i] == ':')) length = i + 1;
  return length;
}

wchar_t wideTarget[widePathSize];
wchar_t wideTemp[widePathSize];

}  // namespace

bool sameFile(const FileIdentity &a, const FileIdentity &b) {
  return a.known && b.known && a.device == b.device && a.file == b.file;
}

FileIdentity identifyPath(const char *path) {
  if (!widePath(path, wideTarget, widePathSize)) return FileIdentity();
  HANDLE file = openToLookAt(wideTarget);
  if (file == INVALID_HANDLE_VALUE) return FileIdentity();
  FileIdentity identity = identityOf(file);
  CloseHandle(file);
  return identity;
}

InputFileRead readInputFile(const char *path, const FileIdentity &output, std::vector<uint8_t> &bytes,
                            size_t limit, uint64_t &length) {
  bytes.clear();
  length = 0;
  if (sameFile(identifyPath(path), output)) return InputFileRead::isOutput;
  FILE *file = openFileForReading(path);
  if (!file) return InputFileRead::cannotRead;
  std::string why;
  bool read = readStreamBytes(file, bytes, why, limit);
  const bool onDisk = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) == FILE_TYPE_DISK;
  struct _stat64 info;
  if (read && _fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG)
    length = uint64_t(info.st_size);
  fclose(file);
  // A device or pipe that gives no byte at all (NUL) cannot be read, as on
  // POSIX systems; an empty file on disk is read.
  if (read && bytes.empty() && !onDisk) read = false;
  return read ? InputFileRead::read : InputFileRead::cannotRead;
}

OutputKind examineOutput(const char *path, char *target, size_t size) {
  if (!widePath(path, wideTarget, widePathSize)) return OutputKind::unusable;
  HANDLE file = openToLookAt(wideTarget);
  if (file == INVALID_HANDLE_VALUE) {
    // Nothing there (not even a link that names nothing): a new file may be
    // made. A missing folder shows when the temporary file is made.
    DWORD error = GetLastError();
    bool nothing = (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) &&
                   GetFileAttributesW(wideTarget) == INVALID_FILE_ATTRIBUTES;
    return nothing && copyPath(path, target, size) ? OutputKind::missing : OutputKind::unusable;
  }
  OutputKind kind = OutputKind::unusable;
  DWORD type = GetFileType(file);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    // NUL, CON, a serial port, a named pipe: written in place.
    kind = copyPath(path, target, size) ? OutputKind::inPlace : OutputKind::unusable;
  } else if (type == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(file, &info) &&
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      DWORD own = GetFileAttributesW(wideTarget);
      if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // A link: the file it finally names is replaced, the link stays.
        static wchar_t final[widePathSize];
        DWORD n = GetFinalPathNameByHandleW(file, final, DWORD(widePathSize), FILE_NAME_NORMALIZED);
        if (n > 0 && n < widePathSize && utf8Path(final, target, size)) kind = OutputKind::regular;
      } else if (copyPath(path, target, size)) {
        kind = OutputKind::regular;
      }
    }
  }
  CloseHandle(file);
  return kind;
}

FILE *openOutputInPlace(const char *target) {
  if (!widePath(target, wideTarget, widePathSize)) return nullptr;
  return streamOf(CreateFileW(wideTarget, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The new file gets the folder's permissions, as any new file there does;
// Windows keeps no permission bits on the file to copy.
FILE *createTemporaryBeside(const char *target, bool, char *temp, size_t size) {
  size_t folder = folderLength(target);
  if (folder + sizeof temporaryName > size) return nullptr;
  memcpy(temp, target, folder);
  memcpy(temp + folder, temporaryName, sizeof temporaryName);
  installHandler();
  for (int attempt = 0; attempt < temporaryAttempts; attempt++) {
    if (!fillRandom(temp + folder + temporaryRandomAt, temporaryRandomLength)) return nullptr;
    if (!widePath(temp, wideTemp, widePathSize)) return nullptr;
    AcquireSRWLockExclusive(&guard);
    HANDLE file = CreateFileW(wideTemp, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) {
      wmemcpy(armedPath, wideTemp, wcslen(wideTemp) + 1);
      armed = true;
    }
    ReleaseSRWLockExclusive(&guard);
    if (file != INVALID_HANDLE_VALUE) {
      FILE *stream = streamOf(file);
      if (!stream) removeTemporary(temp);
      return stream;
    }
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return nullptr;
  }
  return nullptr;
}

bool flushToDisk(FILE *file) {
  if (fflush(file) != 0) return false;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
}

bool replaceWithTemporary(const char *temp, const char *target) {
  if (!widePath(temp, wideTemp, widePathSize) || !widePath(target, wideTarget, widePathSize))
    return false;
  AcquireSRWLockExclusive(&guard);
  bool moved = MoveFileExW(wideTemp, wideTarget, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (moved) armed = false;
  ReleaseSRWLockExclusive(&guard);
  return moved;
}

void removeTemporary(const char *temp) {
  AcquireSRWLockExclusive(&guard);
  if (widePath(temp, wideTemp, widePathSize)) DeleteFileW(wideTemp);
  armed = false;
  ReleaseSRWLockExclusive(&guard);
}
