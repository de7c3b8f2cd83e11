/*
 * Computes an MD5 digest through OpenSSL's EVP interface, with one ok flag that carries a failure
 * at set-up or in Update through to Finish.
 */
#include <openssl/evp.h>

#include <algorithm>

#include "platform/md5_digest.h"

namespace md5 {

struct Digest::State {
  EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  // Declared last because it uses both pointers, and members initialise in declaration order.
  bool ok = md != nullptr && context != nullptr && EVP_DigestInit_ex(context, md, nullptr) == 1;
  ~State() {
    // Both calls accept null, so a half-built State is released too.
    EVP_MD_CTX_free(context);
    EVP_MD_free(md);
  }
};

Digest::Digest() : state_(std::make_unique<State>()) {}

Digest::~Digest() = default;

bool Digest::Update(const char* bytes, std::size_t size) {
  state_->ok = state_->ok && EVP_DigestUpdate(state_->context, bytes, size) == 1;
  return state_->ok;
}

std::optional<std::array<unsigned char, 16>> Digest::Finish() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!state_->ok || EVP_DigestFinal_ex(state_->context, digest, &size) != 1 || size != 16) {
    return std::nullopt;
  }
  std::array<unsigned char, 16> bytes;
  std::copy(digest, digest + 16, bytes.begin());
  return bytes;
}

}  // namespace md5
