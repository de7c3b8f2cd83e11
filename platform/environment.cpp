#include "platform/environment.h"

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

}  // namespace environment
