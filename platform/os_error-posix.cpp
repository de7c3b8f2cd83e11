/*
 * Forwards each native error number to the errno mapping unchanged.
 */
#include "platform/os_error.h"

namespace os_error {

int FileErrorCode(int native_error) {
  return FileErrorCodeOfErrno(native_error);
}

}  // namespace os_error
