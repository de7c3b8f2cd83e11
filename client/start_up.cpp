#include "client/start_up.h"

#include <exception>

#include "client/zelqrotum.h"
#include "comun/h_error.h"
#include "platform/gkit.h"
#include "platform/runtime_error.h"

std::optional<std::string> SettingsArgument(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.rfind("//", 0) != 0) return argument;
  }
  return std::nullopt;
}

int StartUp(int argc, const char* const* argv) {
  ERRORSYS();
  try {
    GkitStart();
    MAIN(SettingsArgument(argc, argv));
  } catch (...) {
    // A C++ fault that left the system's routines is a runtime error like any other: the
    // handler reports it with the levels it arose in, which the unwinding has left.
    const ERROR record = RecordFromException(std::current_exception());
    ReinstateChain(TakeUnwoundChain());
    RaiseError(record, CallSite{});
  }
  GkitRelease();
  return 0;
}
