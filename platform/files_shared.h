// What the file layer's shared code and each system's code give one another: the file error
// code's bookkeeping, and the copy that replaces its target.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"

namespace files::shared {

// Sets the code that LastErrorCode reports.
void SetErrorCode(int code);
// Records a success (code 0); true.
bool Succeed();
// Records the system's last failure (errno on POSIX, GetLastError() on Windows); false.
bool FailWithSystemError();
// Records an operation on a file that is not open; false.
bool FailNotOpen();

// Copies `from` to `to` as CopyKeepingTime does: every byte when `length` is nothing, else
// exactly `length` bytes. Each system's own.
bool CopyReplacing(const std::string& from, const std::string& to,
                   std::optional<std::uint64_t> length);
// After a failed copy: closes it and removes its temporary file, keeping the failure's code
// (not that of the clean-up); false.
bool AbandonCopy(File& copy, const std::string& temporary);

}  // namespace files::shared
