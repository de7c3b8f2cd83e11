#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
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

bool RefuseAccess() {
  SetLastError(ERROR_ACCESS_DENIED);
  return Fail();
}

// A reparse point (a symbolic link or junction) is what POSIX calls a link; a device or a
// pipe is no file.
bool IsRegularFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information;
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
         (information.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// The handle as File keeps it, or its failure value after recording the failure. Other
// programs may read a file while this one holds it; one that holds it without sharing
// makes the open fail with 32. A link at the name is opened as itself, never followed
// (another account may plant one in a shared folder), and then refused with what else is
// no regular file.
std::intptr_t OpenHandle(const std::string& name, DWORD access, DWORD sharing, DWORD creation) {
  HANDLE file = CreateFileA(name.c_str(), access, sharing, nullptr, creation,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Fail();
  } else if (!IsRegularFile(file)) {
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    RefuseAccess();
  } else {
    Succeed();
  }
  return reinterpret_cast<std::intptr_t>(file);
}

std::uint32_t RandomNumber() {
  std::uint32_t random = 0;
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&random), sizeof random,
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    random = GetTickCount() * 7919u + GetCurrentProcessId();
  }
  return random;
}

// Puts the finished copy in the target's place. A folder or device there is not the
// target's to lose, so only a regular file or a link is replaced.
bool ReplaceEntry(const std::string& copy, const std::string& target) {
  DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return RefuseAccess();
  }
  return MoveFileExA(copy.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? Succeed() : Fail();
}

// Fills the new copy from the source: every byte when `length` is nothing, else exactly
// `length` bytes; then the source's time and the close, whose failure can lose bytes too.
bool FillCopy(File& source, File& copy, std::optional<std::uint64_t> length, const FILETIME& time) {
  std::uint64_t written = 0;
  std::uint64_t limit = length.value_or(std::numeric_limits<std::uint64_t>::max());
  if (!CopyContent(Native(source.NativeHandle()), Native(copy.NativeHandle()), limit, written)) {
    return Fail();
  }
  if (length && written != *length) {
    SetLastError(ERROR_HANDLE_EOF);  // the source ended before the length
    return Fail();
  }
  if (!SetFileTime(Native(copy.NativeHandle()), nullptr, nullptr, &time)) return Fail();
  copy.Close();
  return LastErrorCode() == 0;
}

bool CopyReplacing(const std::string& from, const std::string& to,
                   std::optional<std::uint64_t> length) {
  File source = File::OpenRead(from);
  if (!source.IsOpen()) return false;
  FILETIME modified;
  if (!GetFileTime(Native(source.NativeHandle()), nullptr, nullptr, &modified)) return Fail();
  std::string temporary;
  File copy = File::CreateUnique(to, temporary);
  if (!copy.IsOpen()) return false;
  if (FillCopy(source, copy, length, modified) && ReplaceEntry(temporary, to)) return true;
  // The failure's code is the one to report, not that of the clean-up.
  int code = last_error_code;
  copy = File();
  DeleteFileA(temporary.c_str());
  last_error_code = code;
  return false;
}

// The folder part of a file name (up to its last separator; Windows takes "/" too), or
// the current folder.
std::string FolderOf(const std::string& file_name) {
  std::string::size_type slash = file_name.find_last_of("\\/");
  return slash == std::string::npos ? "." : file_name.substr(0, slash + 1);
}

// The name of the mutex that stands for a folder: the folder's volume and its index there,
// which every name of the folder shares, in the global namespace so that runs of other
// sessions and accounts meet it too. Nothing when the folder cannot be opened.
std::optional<std::wstring> FolderMutexName(const std::string& folder) {
  HANDLE handle =
      CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  bool known = GetFileInformationByHandle(handle, &information) != 0;
  bool folder_kind = known && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  CloseHandle(handle);
  if (!folder_kind) {
    if (known) SetLastError(ERROR_DIRECTORY);
    return std::nullopt;
  }
  wchar_t name[80];
  std::swprintf(name, 80, L"Global\\zelqrotum-folder-%08lx-%08lx%08lx",
                information.dwVolumeSerialNumber, information.nFileIndexHigh,
                information.nFileIndexLow);
  return std::wstring(name);
}

}  // namespace

int LastErrorCode() {
  return last_error_code;
}

bool ExistingFile(const std::string& name) {
  // A directory entry, as the folder lists it: a device name such as NUL, which every
  // folder seems to hold, is none. The name is no pattern.
  if (name.find_first_of("*?") != std::string::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return Fail();
  }
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(name.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return Fail();
  FindClose(search);
  Succeed();
  // A reparse point is a link, which is a file whatever it points to.
  return (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                                    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

bool Delete(const std::string& name) {
  return DeleteFileA(name.c_str()) ? Succeed() : Fail();
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing target fails with 183.
  return MoveFileA(from.c_str(), to.c_str()) ? Succeed() : Fail();
}

bool CopyKeepingTime(const std::string& from, const std::string& to) {
  return CopyReplacing(from, to, std::nullopt);
}

bool CopyPrefixKeepingTime(const std::string& from, const std::string& to, std::uint64_t length) {
  return CopyReplacing(from, to, length);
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
  // Opened before it is emptied, so that what proves to be a link or no regular file
  // stays as it was.
  File file(OpenHandle(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS));
  if (file.IsOpen() && !SetEndOfFile(Native(file.handle_))) {
    Fail();
    return File();
  }
  return file;
}

File File::CreateUnique(const std::string& stem, std::string& name) {
  constexpr int kAttempts = 100;
  for (int attempt = 0;; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".tmp-%08x", static_cast<unsigned>(RandomNumber()));
    name = stem + suffix;
    File file(OpenHandle(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW));
    if (file.IsOpen() || GetLastError() != ERROR_FILE_EXISTS || attempt + 1 == kAttempts) {
      return file;
    }
  }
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

FolderLock::FolderLock(const std::string& file_name) {
  std::optional<std::wstring> name = FolderMutexName(FolderOf(file_name));
  if (!name) {
    Fail();
    return;
  }
  // The system releases a mutex whose holder died (the next holder sees it abandoned), so
  // a run that ends in any way leaves no stale lock; a mutex holds no file either, and it
  // nests in the thread that holds it. Runs of any account may take it: no access list
  // lets every one.
  SECURITY_DESCRIPTOR descriptor;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
  SECURITY_ATTRIBUTES security{sizeof security, &descriptor, FALSE};
  HANDLE mutex = CreateMutexW(&security, FALSE, name->c_str());
  if (mutex == nullptr) {
    Fail();
    return;
  }
  DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    Fail();
    CloseHandle(mutex);
    return;
  }
  Succeed();
  handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

FolderLock::~FolderLock() {
  if (!Held()) return;
  ReleaseMutex(Native(handle_));
  CloseHandle(Native(handle_));
}

}  // namespace files
