/*
 * Reads both names as UTF-16, turns them into UTF-8 and only then into code page 437. A failed
 * system call counts as an empty name, which makes NameOr read the environment variable instead.
 */
#include <windows.h>

#include <string>

#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/utf16.h"

namespace machine {
namespace {

std::string VariableUtf8(const wchar_t* name) {
  wchar_t value[512];
  DWORD length = GetEnvironmentVariableW(name, value, 512);
  // A value too long for the buffer makes the call return the size it needs, above 512, and the
  // buffer is then not read.
  return length > 0 && length < 512 ? utf16::ToUtf8(value) : std::string();
}

// The name the system gives, else the variable's, in code page 437 either way.
std::string NameOr(const std::string& system_name, const wchar_t* variable) {
  return cp437::FromUtf8(!system_name.empty() ? system_name : VariableUtf8(variable));
}

}  // namespace

std::string ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  return NameOr(GetComputerNameW(name, &size) ? utf16::ToUtf8(name) : std::string(),
                L"COMPUTERNAME");
}

std::string UserName() {
  wchar_t name[257] = {};  // UNLEN + 1
  DWORD size = 257;
  return NameOr(GetUserNameW(name, &size) ? utf16::ToUtf8(name) : std::string(), L"USERNAME");
}

}  // namespace machine
