// Operating-system error codes as the system reports them: the Windows codes of the failed
// file operations, whatever platform the program runs on.
#pragma once

#include <system_error>

namespace os_error {

// The Windows error code for this platform's native error number (errno on POSIX),
// with 183 (already exists) and 1314 (privilege not held) reported as 5 (access denied).
int FileErrorCode(int native_error);

// The Windows error code for an errno value of the C runtime, the same mapping on every
// system (on POSIX errno is the native error).
int FileErrorCodeOfErrno(int errno_value);

// The Windows error code for an error of the C++ library: errno values by the mapping
// above, the system's own codes as FileErrorCode takes them.
int FileErrorCode(const std::error_code& code);

}  // namespace os_error
