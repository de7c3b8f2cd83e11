#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "platform/os_error.h"

namespace files {
namespace {

int last_error_code = 0;

bool Succeed() {
  last_error_code = 0;
  return true;
}

bool Fail() {
  last_error_code = os_error::FileErrorCode(static_cast<int>(GetLastError()));
  return false;
}

bool FailNotOpen() {
  SetLastError(ERROR_INVALID_HANDLE);
  return Fail();
}

HANDLE Native(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// WriteFile takes at most a DWORD's worth of bytes per call.
bool WriteAll(HANDLE file, const char* bytes, std::size_t size, std::uint64_t& written) {
  while (size > 0) {
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD done = 0;
    if (!WriteFile(file, bytes, wanted, &done, nullptr)) return false;
    if (done == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes += done;
    size -= done;
    written += done;
  }
  return true;
}

bool CopyContent(HANDLE in, HANDLE out, std::uint64_t limit, std::uint64_t& written) {
  std::vector<char> buffer(1 << 16);
  while (written < limit) {
    DWORD wanted = static_cast<DWORD>(std::min<std::uint64_t>(buffer.size(), limit - written));
    DWORD done = 0;
    if (!ReadFile(in, buffer.data(), wanted, &done, nullptr)) return false;
    if (done == 0) return true;
    if (!WriteAll(out, buffer.data(), done, written)) return false;
  }
  return true;
}

// The handle as File keeps it, or its failure value after recording the failure. Other
// programs may read a file while this one holds it; one that holds it without sharing
// makes the open fail with 32.
std::intptr_t OpenHandle(const std::string& name, DWORD access, DWORD sharing, DWORD creation) {
  HANDLE file =
      CreateFileA(name.c_str(), access, sharing, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Fail();
  } else {
    Succeed();
  }
  return reinterpret_cast<std::intptr_t>(file);
}

}  // namespace

int LastErrorCode() {
  return last_error_code;
}

bool ExistingFile(const std::string& name) {
  DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Fail();
  Succeed();
  return (attributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

bool Delete(const std::string& name) {
  return DeleteFileA(name.c_str()) ? Succeed() : Fail();
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing target fails with 183.
  return MoveFileA(from.c_str(), to.c_str()) ? Succeed() : Fail();
}

std::uint64_t CopyPrefixKeepingTime(const std::string& from, const std::string& to,
                                    std::uint64_t length) {
  File source = File::OpenRead(from);
  if (!source.IsOpen()) return 0;
  FILETIME modified;
  if (!GetFileTime(Native(source.NativeHandle()), nullptr, nullptr, &modified)) {
    Fail();
    return 0;
  }
  File target = File::Create(to);
  if (!target.IsOpen()) return 0;
  std::uint64_t written = 0;
  if (!CopyContent(Native(source.NativeHandle()), Native(target.NativeHandle()), length, written)) {
    Fail();
    return written;
  }
  if (!SetFileTime(Native(target.NativeHandle()), nullptr, nullptr, &modified)) {
    Fail();
    return written;
  }
  target.Close();
  return written;
}

std::string CurrentDirectory() {
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  std::vector<char> buffer(size + 1);
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length == 0 || length >= buffer.size()) {
    Fail();
    return {};
  }
  Succeed();
  return std::string(buffer.data(), length);
}

bool File::CloseNative(std::intptr_t handle) {
  return CloseHandle(Native(handle)) != 0;
}

File File::OpenReadWrite(const std::string& name) {
  return File(OpenHandle(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         OPEN_EXISTING));
}

File File::OpenRead(const std::string& name) {
  return File(OpenHandle(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
}

File File::Create(const std::string& name) {
  return File(OpenHandle(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS));
}

bool File::SeekEnd() {
  if (!IsOpen()) return FailNotOpen();
  LARGE_INTEGER zero{};
  return SetFilePointerEx(Native(handle_), zero, nullptr, FILE_END) ? Succeed() : Fail();
}

bool File::Write(std::string_view bytes) {
  if (!IsOpen()) return FailNotOpen();
  std::uint64_t written = 0;
  return WriteAll(Native(handle_), bytes.data(), bytes.size(), written) ? Succeed() : Fail();
}

std::size_t File::Read(char* buffer, std::size_t size) {
  if (!IsOpen()) {
    FailNotOpen();
    return 0;
  }
  DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  DWORD done = 0;
  if (!ReadFile(Native(handle_), buffer, wanted, &done, nullptr)) {
    Fail();
    return 0;
  }
  Succeed();
  return done;
}

void File::Close() {
  if (!IsOpen()) {
    FailNotOpen();
    return;
  }
  bool closed = CloseNative(handle_);
  handle_ = kNoHandle;
  if (closed) {
    Succeed();
  } else {
    Fail();
  }
}

}  // namespace files
