// One MD5 digest in progress, in the system's cryptographic library (OpenSSL on Linux,
// BCrypt on Windows); md5::FileDigest feeds it.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

namespace md5 {

class Digest {
 public:
  Digest();
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  // False once the library has failed at this or an earlier step.
  bool Update(const char* bytes, std::size_t size);
  // The 16 bytes of the digest, or nothing when the library failed at any step.
  std::optional<std::array<unsigned char, 16>> Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace md5
