#include "platform/os_error.h"

#include <cerrno>

namespace os_error {

int FileErrorCodeOfErrno(int errno_value) {
  switch (errno_value) {
    case 0:
      return 0;
    case ENOENT:
      return 2;    // file not found
    case ENOTDIR:  // a folder of the path is a file
    case ENAMETOOLONG:
      return 3;  // path not found
    case EMFILE:
    case ENFILE:
      return 4;  // too many open files
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:  // Windows refuses to delete or open a folder as a file this way
    case ELOOP:   // a link at a name opened for writing is refused, not followed
    case EEXIST:
      return 5;  // 183 (already exists) is reported as 5
    case EBADF:
      return 6;  // invalid handle
    case ENOMEM:
      return 8;
    case EXDEV:
      return 17;  // not same device
    case EIO:
      return 31;  // general failure
    case EBUSY:
    case ETXTBSY:
      return 32;  // sharing violation
    case ENOSPC:
#ifdef EDQUOT  // not in the Windows C runtime
    case EDQUOT:
#endif
      return 112;  // disk full
    case ENOTEMPTY:
      return 145;
    case EINVAL:
      return 87;  // invalid parameter
    default:
      return 31;
  }
}

int FileErrorCode(const std::error_code& code) {
  // The C runtime's errno values come in the generic category on every system; only the
  // system category holds the platform's own codes.
  if (code.category() == std::generic_category()) return FileErrorCodeOfErrno(code.value());
  return FileErrorCode(code.value());
}

}  // namespace os_error
