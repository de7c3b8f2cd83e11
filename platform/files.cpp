// What the file layer does alike on every system, on top of its system's operations.
#include "platform/files.h"

namespace files {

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

}  // namespace files
