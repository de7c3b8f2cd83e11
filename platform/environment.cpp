/*
 * Reads variables in layers: Seconds builds on Setting, which builds on Variable, so an unset and
 * an empty variable both end in the fallback.
 */
#include "platform/environment.h"

#include <charconv>
#include <cstdlib>

namespace environment {

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string Setting(const char* name, const std::string& fallback) {
  std::optional<std::string> value = Variable(name);
  return value && !value->empty() ? *value : fallback;
}

long Seconds(const char* name, long fallback) {
  std::string value = Setting(name, "");
  long seconds = 0;
  const char* end = value.data() + value.size();
  auto [stop, error] = std::from_chars(value.data(), end, seconds);
  // The whole text must be digits: "12s" stops early, while "+5", " 5" and an overflowing number
  // give an error, so all take the fallback.
  return error == std::errc() && stop == end && seconds > 0 ? seconds : fallback;
}

}  // namespace environment
