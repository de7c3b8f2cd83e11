/*
 * Does the tests' operating-system work with POSIX calls. Running the program again and running a
 * step without root each take a forked child, and ChildStatus reduces the way that child ended to
 * one number. BecomeUnprivileged and LimitFileSize change the calling process itself.
 */
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "support/test_platform.h"

namespace test_platform {

std::filesystem::path MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zelqrotum-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so `pattern` holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

void SetVariable(const char* name, const std::string& value) {
  setenv(name, value.c_str(), 1);
}

void UnsetVariable(const char* name) {
  unsetenv(name);
}

std::filesystem::path ProgramPath() {
  return std::filesystem::canonical("/proc/self/exe");
}

namespace {

int ChildStatus(pid_t child) {
  int status = 0;
  // A failed fork arrives here as a negative pid and gives -1, as does a child ended by a signal.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

int RunProgramAgain(const std::vector<std::pair<std::string, std::string>>& variables) {
  pid_t child = fork();
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    for (const auto& [name, value] : variables) setenv(name.c_str(), value.c_str(), 1);
    execl("/proc/self/exe", "unit_tests", nullptr);
    // Reached only when execl fails; _exit keeps the child from running the parent's exit
    // handlers.
    _exit(127);
  }
  return ChildStatus(child);
}

bool CanDropPrivileges() {
  return geteuid() == 0;
}

bool BecomeUnprivileged() {
  // Groups go first: after setuid the process would no longer have the right to change them.
  return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
}

int RunUnprivileged(const std::function<int()>& step) {
  pid_t child = fork();
  if (child == 0) _exit(BecomeUnprivileged() ? step() : 255);
  return ChildStatus(child);
}

bool ReadOnlyBinds(const std::filesystem::path&) {
  return true;
}

void MakeEntryThatIsNoFile(const std::string& path) {
  if (mkfifo(path.c_str(), 0666) != 0) std::abort();
}

bool LimitFileSize(std::uint64_t bytes) {
  // The write is to fall short, not to end the process with the signal.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit;
  limit.rlim_cur = limit.rlim_max = bytes;
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

std::string HostName() {
  char host[256] = {};
  return gethostname(host, sizeof host - 1) == 0 ? host : "";
}

}  // namespace test_platform
