#include <windows.h>

#include <string>

#include "platform/msgbox_backends.h"

namespace msgbox_backends {
namespace {

UINT LookFlags(BoxLook look) {
  switch (look) {
    case BoxLook::kPlain:
      return 0;
    case BoxLook::kWarning:
      return MB_ICONEXCLAMATION;
    case BoxLook::kError:
      return MB_ICONSTOP;
  }
  return 0;
}

// A handle that is a real console, not NUL or a pipe (for which _isatty can be true too).
bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

void WriteToConsole(const std::string& utf8) {
  int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  DWORD written = 0;
  WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), wide.data(), static_cast<DWORD>(wide.size()),
                &written, nullptr);
}

}  // namespace

void ShowConsoleBox(BoxLook look, const std::string& text, const std::string& title) {
  if (!IsConsole(STD_ERROR_HANDLE)) {
    ShowSystemBox(look, text, title);
    return;
  }
  WriteToConsole("== " + std::string(LookName(look)) + ": " + DisplayText(title) + " ==\n" +
                 DisplayText(text) + "\n");
  if (!IsConsole(STD_INPUT_HANDLE)) return;
  WriteToConsole("[Enter] ");
  wchar_t typed[64];
  DWORD read = 0;
  while (ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), typed, 64, &read, nullptr) && read > 0 &&
         typed[read - 1] != L'\n') {
  }
}

bool ShowSystemBox(BoxLook look, const std::string& text, const std::string& title) {
  // The bytes go to the ANSI box as they are: the system's texts are Windows-1252.
  MessageBoxA(nullptr, text.c_str(), title.c_str(),
              MB_OK | LookFlags(look) | MB_TOPMOST | MB_SETFOREGROUND | MB_TASKMODAL);
  return true;
}

bool SystemBoxByDefault() {
  return true;
}

}  // namespace msgbox_backends
