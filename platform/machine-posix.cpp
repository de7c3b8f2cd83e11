/*
 * Asks the system first for the host or account name and falls back to an environment variable
 * when that yields nothing. A failed lookup comes back as an empty string, which is what triggers
 * the fallback.
 */
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/cp437.h"
#include "platform/environment.h"
#include "platform/machine.h"

namespace machine {
namespace {

// The system's name in code page 437, else the variable's value as it stands.
std::string NameOr(const std::string& system_name, const char* variable) {
  if (!system_name.empty()) return cp437::FromUtf8(system_name);
  return environment::Variable(variable).value_or("");
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The last byte stays zero, so a cut-off name is still terminated.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string AccountName() {
  const passwd* account = getpwuid(geteuid());
  return account != nullptr && account->pw_name != nullptr ? account->pw_name : "";
}

}  // namespace

std::string ComputerName() {
  return NameOr(HostName(), "HOSTNAME");
}

std::string UserName() {
  return NameOr(AccountName(), "USER");
}

}  // namespace machine
