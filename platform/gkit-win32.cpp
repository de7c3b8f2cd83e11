#include <windows.h>

#include "platform/gkit.h"

std::string GETPROGRAMFILENAME() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A path that filled the buffer was cut.
  return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

void EndProcessNow(int status) {
  ExitProcess(static_cast<UINT>(status));
}
