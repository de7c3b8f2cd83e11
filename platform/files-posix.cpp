#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <initializer_list>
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

}  // namespace

int LastErrorCode() {
  return last_error_code;
}

bool ExistingFile(const std::string& name) {
  struct stat info;
  if (stat(name.c_str(), &info) != 0) return Fail({&name});
  Succeed();
  std::string::size_type slash = name.find_last_of(kFolderSeparator);
  std::string entry = slash == std::string::npos ? name : name.substr(slash + 1);
  return !S_ISDIR(info.st_mode) && !entry.starts_with('.');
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

std::uint64_t CopyPrefixKeepingTime(const std::string& from, const std::string& to,
                                    std::uint64_t length) {
  File source = File::OpenRead(from);
  if (!source.IsOpen()) return 0;
  struct stat info;
  if (fstat(static_cast<int>(source.NativeHandle()), &info) != 0) {
    Fail();
    return 0;
  }
  File target = File::Create(to);
  if (!target.IsOpen()) return 0;
  std::uint64_t written = 0;
  if (!CopyContent(static_cast<int>(source.NativeHandle()), static_cast<int>(target.NativeHandle()),
                   length, written)) {
    Fail({&from, &to});
    return written;
  }
  const struct timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
  if (futimens(static_cast<int>(target.NativeHandle()), times) != 0) {
    Fail();
    return written;
  }
  target.Close();
  return written;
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

namespace {

// The descriptor, or -1 (the failure value) after recording the failure.
int OpenDescriptor(const std::string& name, int flags) {
  int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    Fail({&name});
  } else {
    Succeed();
  }
  return fd;
}

}  // namespace

File File::OpenReadWrite(const std::string& name) {
  return File(OpenDescriptor(name, O_RDWR));
}

File File::OpenRead(const std::string& name) {
  return File(OpenDescriptor(name, O_RDONLY));
}

File File::Create(const std::string& name) {
  return File(OpenDescriptor(name, O_RDWR | O_CREAT | O_TRUNC));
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

}  // namespace files
