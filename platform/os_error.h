// Operating-system error codes as the system reports them: the Windows codes of the failed
// file operations, whatever platform the program runs on.
#pragma once

namespace os_error {

// The Windows error code for this platform's native error number (errno on POSIX),
// with 183 (already exists) and 1314 (privilege not held) reported as 5 (access denied).
int FileErrorCode(int native_error);

}  // namespace os_error
