/*
 * Computes an MD5 digest through Windows' BCrypt, holding the provider and hash handles in a State
 * whose ok flag collects failures. A library failure during construction is not thrown; Update and
 * Finish report it instead. Once ok is false, no further bytes reach the library.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <limits>

#include "platform/md5_digest.h"

namespace md5 {

struct Digest::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  // Must stay declared after the handles: members initialise in declaration order, and this
  // initialiser fills both.
  bool ok =
      BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0)) &&
      BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
  ~State() {
    // The hash is destroyed before the provider it was created from.
    if (hash != nullptr) BCryptDestroyHash(hash);
    if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

Digest::Digest() : state_(std::make_unique<State>()) {}

Digest::~Digest() = default;

bool Digest::Update(const char* bytes, std::size_t size) {
  // BCryptHashData takes a ULONG's worth of bytes per call; FileDigest feeds far less.
  state_->ok = state_->ok && size <= std::numeric_limits<ULONG>::max() &&
               BCRYPT_SUCCESS(BCryptHashData(state_->hash,
                                             reinterpret_cast<PUCHAR>(const_cast<char*>(bytes)),
                                             static_cast<ULONG>(size), 0));
  return state_->ok;
}

std::optional<std::array<unsigned char, 16>> Digest::Finish() {
  std::array<unsigned char, 16> bytes;
  if (!state_->ok || !BCRYPT_SUCCESS(BCryptFinishHash(state_->hash, bytes.data(), 16, 0))) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace md5
