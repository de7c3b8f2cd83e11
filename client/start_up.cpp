#include "client/start_up.h"

#include <exception>

#include "client/zelqrotum.h"
#include "comun/h_error.h"
#include "platform/gkit.h"
#include "platform/runtime_error.h"

std::optional<std::string> SettingsArgument(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (!arguments[i].starts_with("//")) return arguments[i];
  }
  return std::nullopt;
}

int StartUp(const std::vector<std::string>& arguments) {
  ERRORSYS();
  try {
    GkitStart();
    MAIN(SettingsArgument(arguments));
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
