#include "platform/md5.h"

#include <fstream>

#include "platform/md5_digest.h"

namespace md5 {
namespace {

std::string LowercaseHex(const std::array<unsigned char, 16>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

}  // namespace

std::string FileDigest(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  Digest digest;
  char buffer[1 << 16];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    if (!digest.Update(buffer, static_cast<std::size_t>(file.gcount()))) return {};
  }
  if (file.bad()) return {};
  std::optional<std::array<unsigned char, 16>> bytes = digest.Finish();
  return bytes ? LowercaseHex(*bytes) : std::string();
}

}  // namespace md5
