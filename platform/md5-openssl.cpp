#include <openssl/evp.h>

#include <memory>

#include "platform/files.h"
#include "platform/md5.h"

namespace md5 {
namespace {

struct MdFree {
  void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct MdContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string LowercaseHex(const unsigned char* bytes, unsigned int size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0F];
  }
  return hex;
}

}  // namespace

std::string FileDigest(const std::string& path) {
  // Through the files layer, so that a FIFO or device at the name is no file to digest.
  files::File file = files::File::OpenRead(path);
  if (!file.IsOpen()) return {};
  std::unique_ptr<EVP_MD, MdFree> md(EVP_MD_fetch(nullptr, "MD5", nullptr));
  std::unique_ptr<EVP_MD_CTX, MdContextFree> context(EVP_MD_CTX_new());
  if (!md || !context || EVP_DigestInit_ex(context.get(), md.get(), nullptr) != 1) return {};
  char buffer[1 << 16];
  while (std::size_t n = file.Read(buffer, sizeof buffer)) {
    if (EVP_DigestUpdate(context.get(), buffer, n) != 1) return {};
  }
  if (files::LastErrorCode() != 0) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &size) != 1) return {};
  return LowercaseHex(digest, size);
}

}  // namespace md5
