#include "client/start_up.h"

#include <cstdio>
#include <exception>

#include "client/zelqrotum.h"

std::optional<std::string> SettingsArgument(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.rfind("//", 0) != 0) return argument;
  }
  return std::nullopt;
}

int StartUp(int argc, const char* const* argv) {
  try {
    MAIN(SettingsArgument(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelqrotum: %s\n", e.what());
    return 1;
  }
  return 0;
}
