#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/file_rewrite.h"

namespace file_rewrite {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLockPoll = std::chrono::milliseconds(10);

int Fd(std::intptr_t handle) {
  return static_cast<int>(handle);
}

bool WriteAllAt(int fd, std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// A lock held by a process that never lets go (or an account that locks the log to stop
// others' reports) must not keep a fatal report from its box, so the wait has an end.
bool LockBefore(int fd, Clock::time_point deadline) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLockPoll);
  }
}

// The name still leads to the open file: no other process renamed a new file over it or
// removed it while this one waited for the lock.
bool NameLeadsTo(const std::string& name, int fd) {
  struct stat by_name;
  struct stat open;
  return ::lstat(name.c_str(), &by_name) == 0 && ::fstat(fd, &open) == 0 &&
         by_name.st_dev == open.st_dev && by_name.st_ino == open.st_ino;
}

// What one try to open the regular file at a name gave.
struct Attempt {
  int fd = -1;           // the open file; -1 when there is none
  bool created = false;  // the file did not exist and this try made it
  bool again = false;    // the entry changed under the look: worth another try
};

Attempt OpenRegular(const std::string& name) {
  struct stat entry;
  if (::lstat(name.c_str(), &entry) != 0) {
    if (errno != ENOENT) return {};
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return {.again = errno == EEXIST};
    return {.fd = fd, .created = true};
  }
  // Not even opened: opening a FIFO or a device can block or act on the device.
  if (!S_ISREG(entry.st_mode)) return {};
  int fd = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {.again = errno == ENOENT};
  struct stat open;
  if (::fstat(fd, &open) != 0 || !S_ISREG(open.st_mode)) {
    ::close(fd);
    return {};
  }
  return {.fd = fd};
}

}  // namespace

LockedFile::~LockedFile() {
  if (IsOpen()) ::close(Fd(handle_));
}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), created_(other.created_) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) ::close(Fd(handle_));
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
    if (attempt.fd < 0) return {};
    LockedFile file(attempt.fd, attempt.created);
    if (!LockBefore(attempt.fd, deadline)) return {};
    if (NameLeadsTo(name, attempt.fd)) return file;
  }
  return {};
}

std::optional<std::uint64_t> LockedFile::Size() const {
  struct stat info;
  if (!IsOpen() || ::fstat(Fd(handle_), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::size_t LockedFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
  for (;;) {
    ssize_t n = ::pread(Fd(handle_), buffer, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

bool LockedFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  return IsOpen() && WriteAllAt(Fd(handle_), offset, bytes);
}

bool LockedFile::Reserve(std::uint64_t size) {
  const std::optional<std::uint64_t> before = Size();
  if (!before) return false;
  if (::posix_fallocate(Fd(handle_), 0, static_cast<off_t>(size)) == 0) return true;
  // The allocation may have lengthened the file before it failed; the bytes it added are
  // beyond the old end, so cutting there restores the old file.
  Truncate(*before);
  return false;
}

bool LockedFile::Truncate(std::uint64_t size) {
  return IsOpen() && ::ftruncate(Fd(handle_), static_cast<off_t>(size)) == 0;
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
  ::close(Fd(handle_));
  ::unlink(name_.c_str());
  handle_ = kNoHandle;
}

Replacement Replacement::Beside(const std::string& target) {
  // mkostemp creates with O_CREAT | O_EXCL, which fails on any entry of the name, a link
  // to nowhere included.
  std::string name = target + ".XXXXXX";
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return {};
  return Replacement(fd, std::move(name), target);
}

bool Replacement::KeepOwnerOf(const LockedFile& original) {
  struct stat info;
  if (!IsOpen() || ::fstat(Fd(original.NativeHandle()), &info) != 0) return false;
  // The owner first: a change of owner may clear mode bits that the mode then sets again.
  return ::fchown(Fd(handle_), info.st_uid, info.st_gid) == 0 &&
         ::fchmod(Fd(handle_), info.st_mode & 07777) == 0;
}

bool Replacement::Write(std::string_view bytes) {
  if (!IsOpen() || !WriteAllAt(Fd(handle_), length_, bytes)) return false;
  length_ += bytes.size();
  return true;
}

bool Replacement::ReplaceTarget() {
  if (!IsOpen() || ::fsync(Fd(handle_)) != 0) return false;
  if (::rename(name_.c_str(), target_.c_str()) != 0) return false;
  ::close(Fd(handle_));
  handle_ = kNoHandle;
  return true;
}

}  // namespace file_rewrite
