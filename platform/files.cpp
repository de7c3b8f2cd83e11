// What the file layer does alike on every system, on top of its system's operations.
#include "platform/files.h"

#include "platform/files_shared.h"

namespace files {
namespace {

int last_error_code = 0;

}  // namespace

namespace shared {

void SetErrorCode(int code) {
  last_error_code = code;
}

bool Succeed() {
  last_error_code = 0;
  return true;
}

bool AbandonCopy(File& copy, const std::string& temporary) {
  int code = last_error_code;
  copy = File();
  Delete(temporary);
  last_error_code = code;
  return false;
}

}  // namespace shared

int LastErrorCode() {
  return last_error_code;
}

bool CopyKeepingTime(const std::string& from, const std::string& to) {
  return shared::CopyReplacing(from, to, std::nullopt);
}

bool CopyPrefixKeepingTime(const std::string& from, const std::string& to, std::uint64_t length) {
  return shared::CopyReplacing(from, to, length);
}

std::optional<std::string> ReadWhole(const std::string& name) {
  File file = File::OpenRead(name);
  if (!file.IsOpen()) return std::nullopt;
  std::string content;
  char buffer[1 << 16];
  while (std::size_t n = file.Read(buffer, sizeof buffer)) content.append(buffer, n);
  if (LastErrorCode() != 0) return std::nullopt;
  return content;
}

File::~File() {
  if (IsOpen()) CloseNative(handle_);
}

File::File(File&& other) noexcept : handle_(other.handle_) {
  other.handle_ = kNoHandle;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) CloseNative(handle_);
    handle_ = other.handle_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

void File::Close() {
  if (!IsOpen()) {
    shared::FailNotOpen();
    return;
  }
  bool closed = CloseNative(handle_);
  handle_ = kNoHandle;
  if (closed) {
    shared::Succeed();
  } else {
    shared::FailWithSystemError();
  }
}

}  // namespace files
