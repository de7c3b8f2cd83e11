// Rewriting a file that several processes and accounts share (the error log): the file is
// held under an exclusive lock while it is read and rewritten, either through a new file
// that replaces it whole or, where a new file cannot keep the old one's owner, in place.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace file_rewrite {

// The longest that LockedFile::Open waits for the lock of another process.
inline constexpr std::chrono::seconds kLockWait{30};

// A regular file opened for reading and writing under an exclusive lock, which lasts until
// the object is destroyed or the process ends, however it ends. The lock is taken on the
// file itself (never on its folder, which other locks of the run may hold), so two objects
// of one process on one file exclude each other just as two processes do.
class LockedFile {
 public:
  LockedFile() = default;
  ~LockedFile();
  LockedFile(LockedFile&& other) noexcept;
  LockedFile& operator=(LockedFile&& other) noexcept;
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Opens the file that `name` names and locks it:
  // - only a regular file is opened: a symbolic link at the name's last component (whatever
  //   it points to), a folder, a FIFO, a socket or a device fails without being opened, so
  //   that nothing can block or be written through it;
  // - when nothing is at the name, an empty file is created exclusively (Created() true);
  // - the lock is waited for up to kLockWait, then the open fails;
  // - once locked, the name must still name the locked file: a file that another process
  //   replaced meanwhile is let go and the new one opened and locked in its place.
  // Fails (IsOpen() false) also when the file cannot be opened for both reading and writing.
  // On POSIX: lstat, then open with O_NOFOLLOW | O_NONBLOCK (O_CREAT | O_EXCL when missing),
  // flock(LOCK_EX | LOCK_NB) polled, device and inode compared. On Windows, for instance:
  // CreateFileW with FILE_FLAG_OPEN_REPARSE_POINT (a reparse point counts as a link and is
  // refused), OPEN_EXISTING or else CREATE_NEW, shared for reading, writing and deleting (so
  // that a Replacement can be renamed over the open file); GetFileType FILE_TYPE_DISK and no
  // directory attribute; LockFileEx(LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY)
  // polled, on one byte far beyond any data (so that readers are not barred); the volume
  // serial number and file index of GetFileInformationByHandle compared with the name's.
  static LockedFile Open(const std::string& name);

  bool IsOpen() const { return handle_ != kNoHandle; }
  // The file did not exist and Open made it.
  bool Created() const { return created_; }
  // The length in bytes, or nothing when it cannot be read.
  std::optional<std::uint64_t> Size() const;
  // Reads up to `size` bytes at `offset`; 0 at the end of the file or on failure.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;
  // Writes all bytes at `offset`; false when the write falls short.
  bool WriteAt(std::uint64_t offset, std::string_view bytes);
  // Makes the file at least `size` bytes long with every byte's space allocated, so that
  // writes within that length cannot fail for want of space. False when the space cannot be
  // had; the file's length and content are then as before. On POSIX posix_fallocate; on
  // Windows, for instance, SetFileInformationByHandle(FileAllocationInfo) and, for the
  // length, FileEndOfFileInfo, both undone on failure.
  bool Reserve(std::uint64_t size);
  // Cuts the file to `size` bytes; false on failure.
  bool Truncate(std::uint64_t size);
  // The descriptor on POSIX, the HANDLE on Windows.
  std::intptr_t NativeHandle() const { return handle_; }

 private:
  // Both systems' failure value: -1, and INVALID_HANDLE_VALUE.
  static constexpr std::intptr_t kNoHandle = -1;
  LockedFile(std::intptr_t handle, bool created) : handle_(handle), created_(created) {}
  std::intptr_t handle_ = kNoHandle;
  bool created_ = false;
};

// A new file that is to replace a target whole. It is created in the target's folder under
// a unique name that begins with the target's name, exclusively: an entry of any kind that
// is already there (a planted link) is never opened or followed. The destructor removes it
// unless it has replaced the target.
class Replacement {
 public:
  Replacement() = default;
  ~Replacement();
  Replacement(Replacement&& other) noexcept;
  Replacement& operator=(Replacement&& other) noexcept;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Creates the new, empty file for `target`; IsOpen() is false when it cannot be created.
  // On POSIX mkostemp on `target` + ".XXXXXX"; on Windows, for instance, CreateFileW with
  // CREATE_NEW on `target` + "." and random letters, tried again while the name is taken.
  static Replacement Beside(const std::string& target);

  bool IsOpen() const { return handle_ != kNoHandle; }
  // Gives the new file the owner, the group and the permissions of `original`. False when
  // that cannot be done, as when the account may not give a file to another account. On
  // POSIX fchown, then fchmod; on Windows, for instance, GetSecurityInfo of the original's
  // owner, group and DACL and SetSecurityInfo on the new file (setting another account as
  // owner needs SeRestorePrivilege, so it fails for an ordinary account, as it must).
  bool KeepOwnerOf(const LockedFile& original);
  // Appends all bytes; false when the write falls short.
  bool Write(std::string_view bytes);
  // Puts the new file, with all its bytes on disk, in the target's place; the target's old
  // file, still open and locked by its LockedFile, is then no longer found by its name.
  // False, with the target untouched, on failure (the caller then rewrites in place). On
  // POSIX fsync, then rename. On Windows, for instance, FlushFileBuffers, then
  // SetFileInformationByHandle(FileRenameInfoEx) with FILE_RENAME_FLAG_REPLACE_IF_EXISTS |
  // FILE_RENAME_FLAG_POSIX_SEMANTICS: the target is open in its LockedFile, and a classic
  // replace fails on an open file.
  bool ReplaceTarget();

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  Replacement(std::intptr_t handle, std::string name, std::string target)
      : handle_(handle), name_(std::move(name)), target_(std::move(target)) {}
  // Closes and removes the new file, unless it replaced the target.
  void Discard();
  std::intptr_t handle_ = kNoHandle;
  std::uint64_t length_ = 0;  // the bytes written so far
  std::string name_;
  std::string target_;
};

}  // namespace file_rewrite
