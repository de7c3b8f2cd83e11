#include "platform/os_error.h"

namespace os_error {

int FileErrorCode(int native_error) {
  switch (native_error) {
    case 183:   // already exists
    case 1314:  // privilege not held
      return 5;
    default:
      return native_error;
  }
}

}  // namespace os_error
