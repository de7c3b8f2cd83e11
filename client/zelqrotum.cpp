#include "client/zelqrotum.h"

bool MAIN(const std::optional<std::string>& settings, CallSite from) {
  CallScope level("MAIN", from);
  (void)settings;
  return false;
}
