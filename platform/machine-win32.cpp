#include <windows.h>

#include <string>

#include "platform/cp437.h"
#include "platform/machine.h"

namespace machine {
namespace {

std::string Utf8(const wchar_t* wide) {
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the terminator
  return utf8;
}

std::string VariableUtf8(const wchar_t* name) {
  wchar_t value[512];
  DWORD length = GetEnvironmentVariableW(name, value, 512);
  return length > 0 && length < 512 ? Utf8(value) : std::string();
}

// The name the system gives, else the variable's, in code page 437 either way.
std::string NameOr(const std::string& system_name, const wchar_t* variable) {
  return cp437::FromUtf8(!system_name.empty() ? system_name : VariableUtf8(variable));
}

}  // namespace

std::string ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  return NameOr(GetComputerNameW(name, &size) ? Utf8(name) : std::string(), L"COMPUTERNAME");
}

std::string UserName() {
  wchar_t name[257] = {};  // UNLEN + 1
  DWORD size = 257;
  return NameOr(GetUserNameW(name, &size) ? Utf8(name) : std::string(), L"USERNAME");
}

}  // namespace machine
