/*
 * Feeds a file to a Digest in blocks of up to 64 KiB and returns the result as hexadecimal text.
 */
#include "platform/md5.h"

#include "platform/files.h"
#include "platform/md5_digest.h"

namespace md5 {
namespace {

std::string LowercaseHex(const std::array<unsigned char, 16>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    // High half first: 0xA5 gives "a5".
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

}  // namespace

std::string FileDigest(const std::string& path) {
  files::File file = files::File::OpenRead(path);
  if (!file.IsOpen()) return {};
  Digest digest;
  char buffer[1 << 16];
  while (std::size_t n = file.Read(buffer, sizeof buffer)) {
    if (!digest.Update(buffer, n)) return {};
  }
  // The loop stops at a zero count; a non-zero error code then discards the digest of what was
  // read so far.
  if (files::LastErrorCode() != 0) return {};
  std::optional<std::array<unsigned char, 16>> bytes = digest.Finish();
  return bytes ? LowercaseHex(*bytes) : std::string();
}

}  // namespace md5
