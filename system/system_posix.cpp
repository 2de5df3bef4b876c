// The programs' system needs on POSIX systems (see system.h): file names
// and arguments are bytes, passed on as they are.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system.h"

void startProgram(int &, char **&) {}

FILE *openFileForReading(const char *path) { return fopen(path, "rb"); }

FILE *openFileForWriting(const char *path) { return fopen(path, "wb"); }

namespace {

// Whether the folder at `path` holds nothing but . and ..
bool folderIsEmpty(const char *path, std::string &why) {
  DIR *folder = opendir(path);
  if (!folder) {
    why = strerror(errno);
    return false;
  }
  bool empty = true;
  while (const dirent *item = readdir(folder))
    if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0) empty = false;
  closedir(folder);
  if (!empty) why = "the folder is not empty";
  return empty;
}

}  // namespace

bool makeEmptyFolder(const char *path, std::string &why) {
  if (mkdir(path, 0777) == 0) return true;
  if (errno != EEXIST) {
    why = strerror(errno);
    return false;
  }
  struct stat info;
  if (lstat(path, &info) != 0 || !S_ISDIR(info.st_mode)) {
    why = "something that is not a folder stands there";
    return false;
  }
  return folderIsEmpty(path, why);
}

FILE *createNewFile(const char *path) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  FILE *file = fdopen(fd, "wb");
  if (!file) close(fd);
  return file;
}
