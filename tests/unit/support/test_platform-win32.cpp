/*
 * Does the tests' operating-system work with Win32 and C runtime calls. There is no fork here:
 * RunProgramAgain changes this process's own environment around a spawned copy, and
 * RunUnprivileged simply calls the step. What the system does not offer is answered with a
 * constant, while ReadOnlyBinds finds its answer by trying.
 */
#include <process.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <random>

#include "support/test_platform.h"

namespace test_platform {

std::filesystem::path MakeTempDir() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zelqrotum-" + std::to_string(random()));
    // CreateDirectoryA fails on a name that already exists, so success proves the folder is new; a
    // clash costs one of the 100 attempts.
    if (CreateDirectoryA(path.string().c_str(), nullptr)) return path;
  }
  std::abort();
}

void SetVariable(const char* name, const std::string& value) {
  _putenv_s(name, value.c_str());
}

void UnsetVariable(const char* name) {
  _putenv_s(name, "");  // an empty value removes the variable
}

std::filesystem::path ProgramPath() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(std::wstring(path, length));
}

int RunProgramAgain(const std::vector<std::pair<std::string, std::string>>& variables) {
  // The child inherits this process's environment, which is put back afterwards.
  std::vector<std::pair<std::string, std::optional<std::string>>> before;
  for (const auto& [name, value] : variables) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied because the SetVariable that follows may invalidate the pointer from
    // getenv; nullopt records that the variable was not set.
    before.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    SetVariable(name.c_str(), value);
  }
  std::fflush(stdout);
  std::string program = ProgramPath().string();
  // _P_WAIT makes the call return the child's exit status, and the environment may be put back
  // only after that. With this flag GoogleTest lists the tests without running them, so the child
  // does not start further copies.
  intptr_t status = _spawnl(_P_WAIT, program.c_str(), "unit_tests", "--gtest_list_tests", nullptr);
  for (const auto& [name, value] : before) {
    if (value) {
      SetVariable(name.c_str(), *value);
    } else {
      UnsetVariable(name.c_str());
    }
  }
  return status < 0 ? -1 : static_cast<int>(status);
}

bool CanDropPrivileges() {
  return false;
}

bool BecomeUnprivileged() {
  return true;
}

int RunUnprivileged(const std::function<int()>& step) {
  return step();
}

bool ReadOnlyBinds(const std::filesystem::path& dir) {
  std::string probe = (dir / "read-only-probe").string();
  // The handle that creates a read-only file may still write to it, so only the second open, of
  // the existing file, shows whether the attribute binds.
  HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_READONLY, nullptr);
  if (file == INVALID_HANDLE_VALUE) std::abort();
  CloseHandle(file);
  file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  bool binds = file == INVALID_HANDLE_VALUE;
  if (!binds) CloseHandle(file);
  // DeleteFileA refuses a read-only file, so the attribute is cleared first.
  SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(probe.c_str());
  return binds;
}

void MakeEntryThatIsNoFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file == INVALID_HANDLE_VALUE) std::abort();
  CloseHandle(file);
}

bool LimitFileSize(std::uint64_t) {
  return false;
}

std::string HostName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  // Goes in as the buffer's capacity and comes back as the name's length without the terminator.
  DWORD size = sizeof name;
  return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

}  // namespace test_platform
