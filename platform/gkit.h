// The GUI kit stand-in: the parts of the kit that the error handler and the start-up use.
// The system opens no window, so the kit has no timers, hotkeys or events of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/call_chain.h"

// The kit's application object.
class GkitApplication {
 public:
  // One text for each kit event in progress; this kit runs no events, so always empty.
  std::vector<std::string> EventInfoList() const { return {}; }
};

// The kit's start: creates the application object, then runs INITMESSAGES.
void GkitStart();

// Releases the application object, if there is one (the orderly end, and EXITPROCESS).
void GkitRelease();

// Loads the kit's texts in its interface language and hands the kit's words for error
// and warning to the error handler.
void INITMESSAGES(CallSite from = CallSite::current());

// Release every timer and every hotkey and accelerator key of the kit (it has none).
void _KILLALLTIMERS();
void _KILLALLKEYS();

// The kit's interface language code: "EN" once the kit has started, nothing before.
std::optional<std::string> _GKIT_GETLANGUAGE();

// The application object, or nullptr when the kit has not started or has been released.
const GkitApplication* _GKIT_APPOBJECT();

// The full path of the program file, at most 259 bytes; empty when it cannot be found.
std::string GETPROGRAMFILENAME();

// Closes every open table, releases the application object and ends the process at once
// with `status`, without the steps of an orderly end. Buffered output is flushed first.
[[noreturn]] void EXITPROCESS(int status);

// The operating system's own end of the process with `status`, running nothing of the
// program's (what EXITPROCESS ends with).
[[noreturn]] void EndProcessNow(int status);
