#include <unistd.h>

#include <cstdlib>

#include "platform/gkit.h"

std::string GETPROGRAMFILENAME() {
  // The Windows module file name holds 260 bytes with its terminator.
  char path[260];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

void EndProcessNow(int status) {
  std::_Exit(status);
}
