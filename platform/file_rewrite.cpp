// What the locked rewrite does alike on every system, on top of its system's operations.
#include "platform/file_rewrite.h"

namespace file_rewrite {

// Closing the handle also ends the lock; no separate unlock is made.
LockedFile::~LockedFile() {
  if (IsOpen()) CloseNative(handle_);
}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), created_(other.created_) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  // Without this check, a self-move would close the handle and then keep its stale value.
  if (this != &other) {
    if (IsOpen()) CloseNative(handle_);
    handle_ = std::exchange(other.handle_, kNoHandle);
    created_ = other.created_;
  }
  return *this;
}

Replacement::~Replacement() {
  Discard();
}

// The source is left with kNoHandle, so its destructor's Discard returns early and doesn't delete
// the file now owned here.
Replacement::Replacement(Replacement&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      length_(other.length_),
      name_(std::move(other.name_)),
      target_(std::move(other.target_)) {}

Replacement& Replacement::operator=(Replacement&& other) noexcept {
  if (this != &other) {
    // Must come before name_ is overwritten, since Discard deletes the old file by that name.
    Discard();
    handle_ = std::exchange(other.handle_, kNoHandle);
    length_ = other.length_;
    name_ = std::move(other.name_);
    target_ = std::move(other.target_);
  }
  return *this;
}

}  // namespace file_rewrite
