// The MD5 digest (RFC 1321) of a whole file.
#pragma once

#include <string>

namespace md5 {

// 32 lowercase hexadecimal characters, or the empty text when the file cannot be opened.
std::string FileDigest(const std::string& path);

}  // namespace md5
