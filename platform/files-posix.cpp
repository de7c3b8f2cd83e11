#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <initializer_list>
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

// Windows tells a missing folder (3) from a missing file (2); POSIX says ENOENT for both,
// so a missing folder part of one of the names involved is looked for here.
bool FolderMissing(const std::string& name) {
  std::string::size_type slash = name.find_last_of(kFolderSeparator);
  if (slash == std::string::npos) return false;
  std::string folder = slash == 0 ? std::string(1, kFolderSeparator) : name.substr(0, slash);
  struct stat info;
  return stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
}

// Records the failure in errno for the operation on `names` and returns false.
bool Fail(std::initializer_list<const std::string*> names = {}) {
  int native = errno;
  last_error_code = os_error::FileErrorCode(native);
  if (native == ENOENT) {
    for (const std::string* name : names) {
      if (FolderMissing(*name)) last_error_code = 3;
    }
  }
  return false;
}

bool FailNotOpen() {
  errno = EBADF;
  return Fail();
}

int Descriptor(const File& file) {
  return static_cast<int>(file.NativeHandle());
}

bool WriteAll(int fd, const char* bytes, std::size_t size, std::uint64_t& written) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
    written += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Copies the rest of `in`, up to `limit` bytes, to `out` through a buffer, for file systems
// that refuse copy_file_range.
bool CopyByReading(int in, int out, std::uint64_t limit, std::uint64_t& written) {
  std::vector<char> buffer(1 << 16);
  while (written < limit) {
    std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), limit - written));
    ssize_t n = ::read(in, buffer.data(), wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(n), written)) return false;
  }
  return true;
}

// Copies up to `limit` bytes from the current positions, in the kernel where it can.
bool CopyContent(int in, int out, std::uint64_t limit, std::uint64_t& written) {
  while (written < limit) {
    std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(1 << 30, limit - written));
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, wanted, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
      return CopyByReading(in, out, limit, written);
    }
    if (n < 0) return false;
    if (n == 0) return true;
    written += static_cast<std::uint64_t>(n);
  }
  return true;
}

// The descriptor, or -1 (the failure value) after recording the failure. A link at the
// name is never opened: another account may plant one in a shared folder, to have the run
// write its file or copy out what it may read. A FIFO would hold a plain open until its other
// end is opened, so every open passes over that wait; what then proves to be no regular file
// is closed again and refused, as Windows refuses to open a folder as a file. errno keeps the
// open's own failure.
int OpenDescriptor(const std::string& name, int flags) {
  int fd = ::open(name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) {
    Fail({&name});
    return -1;
  }
  struct stat info;
  int status = fstat(fd, &info);
  if (status == 0 && !S_ISREG(info.st_mode)) {
    errno = EACCES;
    status = -1;
  }
  if (status == 0) status = fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (status != 0) {
    int native = errno;
    ::close(fd);
    errno = native;
    Fail();
    return -1;
  }
  Succeed();
  return fd;
}

// Puts the finished copy in the target's place. A folder, FIFO, socket or device there is
// not the target's to lose, so only a regular file or a link is replaced.
bool ReplaceEntry(const std::string& copy, const std::string& target) {
  struct stat info;
  if (lstat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    errno = EACCES;
    return Fail();
  }
  return ::rename(copy.c_str(), target.c_str()) == 0 ? Succeed() : Fail({&target});
}

// Fills the new copy from the source: every byte when `length` is nothing, else exactly
// `length` bytes; then the source's time and the close, whose failure can lose bytes too.
bool FillCopy(File& source, File& copy, std::optional<std::uint64_t> length,
              const struct timespec& time) {
  std::uint64_t written = 0;
  std::uint64_t limit = length.value_or(std::numeric_limits<std::uint64_t>::max());
  if (!CopyContent(Descriptor(source), Descriptor(copy), limit, written)) return Fail();
  if (length && written != *length) {
    last_error_code = 38;  // the source ended before the length: ERROR_HANDLE_EOF
    return false;
  }
  const struct timespec times[2] = {{0, UTIME_OMIT}, time};
  if (futimens(Descriptor(copy), times) != 0) return Fail();
  copy.Close();
  return LastErrorCode() == 0;
}

bool CopyReplacing(const std::string& from, const std::string& to,
                   std::optional<std::uint64_t> length) {
  File source = File::OpenRead(from);
  if (!source.IsOpen()) return false;
  struct stat info;
  if (fstat(Descriptor(source), &info) != 0) return Fail();
  std::string temporary;
  File copy = File::CreateUnique(to, temporary);
  if (!copy.IsOpen()) return false;
  if (FillCopy(source, copy, length, info.st_mtim) && ReplaceEntry(temporary, to)) return true;
  // The failure's code is the one to report, not that of the clean-up.
  int code = last_error_code;
  copy = File();
  ::unlink(temporary.c_str());
  last_error_code = code;
  return false;
}

}  // namespace

int LastErrorCode() {
  return last_error_code;
}

bool ExistingFile(const std::string& name) {
  struct stat info;
  if (lstat(name.c_str(), &info) != 0) return Fail({&name});
  Succeed();
  return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}

bool Delete(const std::string& name) {
  return ::unlink(name.c_str()) == 0 ? Succeed() : Fail({&name});
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return Succeed();
  }
  if (errno != EINVAL && errno != ENOSYS) return Fail({&from, &to});
  // The file system cannot rename without replacing: a hard link fails on an existing
  // target just the same.
  if (::link(from.c_str(), to.c_str()) != 0) return Fail({&from, &to});
  if (::unlink(from.c_str()) != 0) {
    int native = errno;
    ::unlink(to.c_str());
    errno = native;
    return Fail({&from});
  }
  return Succeed();
}

bool CopyKeepingTime(const std::string& from, const std::string& to) {
  return CopyReplacing(from, to, std::nullopt);
}

bool CopyPrefixKeepingTime(const std::string& from, const std::string& to, std::uint64_t length) {
  return CopyReplacing(from, to, length);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      Fail();
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
  Succeed();
  return buffer.data();
}

bool File::CloseNative(std::intptr_t handle) {
  return ::close(static_cast<int>(handle)) == 0;
}

File File::OpenReadWrite(const std::string& name) {
  return File(OpenDescriptor(name, O_RDWR));
}

File File::OpenRead(const std::string& name) {
  return File(OpenDescriptor(name, O_RDONLY));
}

File File::Create(const std::string& name) {
  return File(OpenDescriptor(name, O_RDWR | O_CREAT | O_TRUNC));
}

File File::CreateUnique(const std::string& stem, std::string& name) {
  constexpr int kAttempts = 100;
  for (int attempt = 0;; ++attempt) {
    std::uint32_t bits = 0;
    if (getrandom(&bits, sizeof bits, 0) != sizeof bits) {
      bits = static_cast<std::uint32_t>(getpid()) * 7919u + static_cast<std::uint32_t>(attempt);
    }
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".tmp-%08x", bits);
    name = stem + suffix;
    int fd = OpenDescriptor(name, O_RDWR | O_CREAT | O_EXCL);
    if (fd >= 0 || errno != EEXIST || attempt + 1 == kAttempts) return File(fd);
  }
}

bool File::SeekEnd() {
  if (!IsOpen()) return FailNotOpen();
  return ::lseek(static_cast<int>(handle_), 0, SEEK_END) >= 0 ? Succeed() : Fail();
}

bool File::Write(std::string_view bytes) {
  if (!IsOpen()) return FailNotOpen();
  std::uint64_t written = 0;
  return WriteAll(static_cast<int>(handle_), bytes.data(), bytes.size(), written) ? Succeed()
                                                                                  : Fail();
}

std::size_t File::Read(char* buffer, std::size_t size) {
  if (!IsOpen()) {
    FailNotOpen();
    return 0;
  }
  for (;;) {
    ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
    if (n >= 0) {
      Succeed();
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) {
      Fail();
      return 0;
    }
  }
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

namespace {

struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId&) const = default;
};

// The folders this process holds: flock locks of two descriptions of one folder conflict
// even within a process, so a nested lock must not take it again.
std::vector<FolderId> held_folders;

std::optional<FolderId> IdOf(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return std::nullopt;
  return FolderId{info.st_dev, info.st_ino};
}

bool LockWaiting(int fd) {
  int result;
  do {
    result = flock(fd, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace

FolderLock::FolderLock(const std::string& file_name) {
  std::string::size_type slash = file_name.find_last_of(kFolderSeparator);
  std::string folder = slash == std::string::npos ? "." : file_name.substr(0, slash + 1);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    Fail({&folder});
    return;
  }
  std::optional<FolderId> id = IdOf(fd);
  bool nested =
      id && std::find(held_folders.begin(), held_folders.end(), *id) != held_folders.end();
  if (!id || (!nested && !LockWaiting(fd))) {
    Fail();
    ::close(fd);
    return;
  }
  Succeed();
  handle_ = fd;
  outermost_ = !nested;
  if (outermost_) held_folders.push_back(*id);
}

FolderLock::~FolderLock() {
  if (!Held()) return;
  int fd = static_cast<int>(handle_);
  if (outermost_) {
    std::optional<FolderId> id = IdOf(fd);
    if (id) std::erase(held_folders, *id);
  }
  ::close(fd);
}

}  // namespace files
