#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/file_rewrite.h"

namespace file_rewrite {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLockPoll = std::chrono::milliseconds(10);

// Other processes' replacements rename over the file while it is open, and may read it.
constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE Native(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

std::intptr_t Handle(HANDLE native) {
  return reinterpret_cast<std::intptr_t>(native);
}

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

bool WriteAllAt(HANDLE file, std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    OVERLAPPED at = At(offset);
    DWORD done = 0;
    if (!WriteFile(file, bytes.data(), wanted, &done, &at) || done == 0) return false;
    bytes.remove_prefix(done);
    offset += done;
  }
  return true;
}

bool SetLength(HANDLE file, std::uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) != 0;
}

// A lock held by a process that never lets go (or an account that locks the log to stop
// others' reports) must not keep a fatal report from its box, so the wait has an end. Locks
// on Windows bar reads and writes of the bytes they cover, so the lock is on one byte far
// beyond any data: readers of the log are not barred.
bool LockBefore(HANDLE file, Clock::time_point deadline) {
  for (;;) {
    OVERLAPPED far_byte{};
    far_byte.OffsetHigh = 0x40000000;  // 2^62, beyond any file the system can hold
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &far_byte)) {
      return true;
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLockPoll);
  }
}

// Which file a handle has open: its volume and its index there.
struct FileIdentity {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  bool operator==(const FileIdentity&) const = default;
};

bool IdentityOf(HANDLE file, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return false;
  identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
              information.nFileIndexLow};
  return true;
}

// The name still leads to the open file: no other process renamed a new file over it or
// removed it while this one waited for the lock.
bool NameLeadsTo(const std::string& name, HANDLE file) {
  HANDLE by_name = CreateFileA(name.c_str(), 0, kSharing, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (by_name == INVALID_HANDLE_VALUE) return false;
  FileIdentity named;
  FileIdentity open;
  bool same = IdentityOf(by_name, named) && IdentityOf(file, open) && named == open;
  CloseHandle(by_name);
  return same;
}

// A reparse point (a link) is neither followed nor written; a device is no file.
bool IsRegularFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information;
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
         (information.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// What one try to open the regular file at a name gave.
struct Attempt {
  HANDLE file = INVALID_HANDLE_VALUE;  // the open file, if any
  bool created = false;                // the file did not exist and this try made it
  bool again = false;                  // the entry changed under the look: worth another try
};

Attempt OpenRegular(const std::string& name) {
  constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE;
  constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return {};
    HANDLE file =
        CreateFileA(name.c_str(), kAccess, kSharing, nullptr, CREATE_NEW, kFlags, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {.again = GetLastError() == ERROR_FILE_EXISTS};
    return {.file = file, .created = true};
  }
  // Not even opened: a link is not the log's to follow, and a device not one to touch.
  if ((attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return {};
  }
  HANDLE file =
      CreateFileA(name.c_str(), kAccess, kSharing, nullptr, OPEN_EXISTING, kFlags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {.again = GetLastError() == ERROR_FILE_NOT_FOUND};
  if (!IsRegularFile(file)) {
    CloseHandle(file);
    return {};
  }
  return {.file = file};
}

}  // namespace

LockedFile::~LockedFile() {
  if (IsOpen()) CloseHandle(Native(handle_));
}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), created_(other.created_) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) CloseHandle(Native(handle_));
    handle_ = std::exchange(other.handle_, kNoHandle);
    created_ = other.created_;
  }
  return *this;
}

LockedFile LockedFile::Open(const std::string& name) {
  const Clock::time_point deadline = Clock::now() + kLockWait;
  while (Clock::now() < deadline) {
    const Attempt attempt = OpenRegular(name);
    if (attempt.again) continue;
    if (attempt.file == INVALID_HANDLE_VALUE) return {};
    LockedFile file(Handle(attempt.file), attempt.created);
    if (!LockBefore(attempt.file, deadline)) return {};
    if (NameLeadsTo(name, attempt.file)) return file;
  }
  return {};
}

std::optional<std::uint64_t> LockedFile::Size() const {
  LARGE_INTEGER size;
  if (!IsOpen() || !GetFileSizeEx(Native(handle_), &size)) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t LockedFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
  OVERLAPPED at = At(offset);
  DWORD done = 0;
  DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  // Reading at or past the end gives ERROR_HANDLE_EOF: 0 bytes either way.
  return IsOpen() && ReadFile(Native(handle_), buffer, wanted, &done, &at) ? done : 0;
}

bool LockedFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  return IsOpen() && WriteAllAt(Native(handle_), offset, bytes);
}

bool LockedFile::Reserve(std::uint64_t size) {
  const std::optional<std::uint64_t> before = Size();
  if (!before) return false;
  if (size <= *before) return true;
  // The allocation asks for the clusters at once; where the system declines the request,
  // lengthening the file allocates them just the same.
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
  SetFileInformationByHandle(Native(handle_), FileAllocationInfo, &allocation, sizeof allocation);
  if (SetLength(Native(handle_), size)) return true;
  // Cutting at the old length gives back what the allocation took, too.
  SetLength(Native(handle_), *before);
  return false;
}

bool LockedFile::Truncate(std::uint64_t size) {
  return IsOpen() && SetLength(Native(handle_), size);
}

Replacement::~Replacement() {
  Discard();
}

Replacement::Replacement(Replacement&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      length_(other.length_),
      name_(std::move(other.name_)),
      target_(std::move(other.target_)) {}

Replacement& Replacement::operator=(Replacement&& other) noexcept {
  if (this != &other) {
    Discard();
    handle_ = std::exchange(other.handle_, kNoHandle);
    length_ = other.length_;
    name_ = std::move(other.name_);
    target_ = std::move(other.target_);
  }
  return *this;
}

void Replacement::Discard() {
  if (!IsOpen()) return;
  CloseHandle(Native(handle_));
  DeleteFileA(name_.c_str());
  handle_ = kNoHandle;
}

Replacement Replacement::Beside(const std::string& target) {
  // CREATE_NEW fails on any entry of the name, a link to nowhere included.
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    char suffix[16];
    // CREATE_NEW alone keeps the name from being reused, so it need not be hard to guess.
    unsigned number = (GetCurrentProcessId() * 7919u + GetTickCount() + attempt) & 0xFFFFFF;
    std::snprintf(suffix, sizeof suffix, ".%06x", number);
    std::string name = target + suffix;
    // DELETE, so that the open file itself can be renamed over the target.
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return Replacement(Handle(file), std::move(name), target);
    if (GetLastError() != ERROR_FILE_EXISTS) return {};
  }
  return {};
}

bool Replacement::KeepOwnerOf(const LockedFile& original) {
  if (!IsOpen()) return false;
  constexpr SECURITY_INFORMATION kWhat =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  PSID owner = nullptr;
  PSID group = nullptr;
  PACL access = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(Native(original.NativeHandle()), SE_FILE_OBJECT, kWhat, &owner, &group,
                      &access, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  // Giving the file to another account needs a privilege that an ordinary one lacks.
  bool kept = SetSecurityInfo(Native(handle_), SE_FILE_OBJECT, kWhat, owner, group, access,
                              nullptr) == ERROR_SUCCESS;
  LocalFree(descriptor);
  return kept;
}

bool Replacement::Write(std::string_view bytes) {
  if (!IsOpen() || !WriteAllAt(Native(handle_), length_, bytes)) return false;
  length_ += bytes.size();
  return true;
}

namespace {

// FileRenameInfoEx (Windows 10), which mingw's headers declare only for a later version.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Renames the open file over the target. The target is open in its LockedFile, on which a
// classic replace fails, so the rename takes POSIX semantics where the system has them
// (Windows 10 on NTFS); elsewhere the classic replace is tried, and the caller rewrites in
// place when it fails.
bool RenameOver(HANDLE file, const std::string& from, const std::string& target) {
  std::wstring wide(target.size(), L'\0');
  int length = MultiByteToWideChar(CP_ACP, 0, target.data(), static_cast<int>(target.size()),
                                   wide.data(), static_cast<int>(wide.size()));
  if (length <= 0) return false;
  wide.resize(static_cast<std::size_t>(length));
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + wide.size() * sizeof(wchar_t));
  FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
  std::copy(wide.begin(), wide.end(), rename->FileName);
  if (SetFileInformationByHandle(file, kFileRenameInfoEx, rename,
                                 static_cast<DWORD>(buffer.size()))) {
    return true;
  }
  return MoveFileExA(from.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace

bool Replacement::ReplaceTarget() {
  if (!IsOpen() || !FlushFileBuffers(Native(handle_))) return false;
  if (!RenameOver(Native(handle_), name_, target_)) return false;
  CloseHandle(Native(handle_));
  handle_ = kNoHandle;
  return true;
}

}  // namespace file_rewrite
