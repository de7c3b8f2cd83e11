// What the unit tests need of the operating system beyond the program's own platform layer:
// a temporary folder, environment changes, another run of the test program, and running a
// step without administrative rights. One implementation per system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test_platform {

inline constexpr bool kWindows =
#ifdef _WIN32
    true;
#else
    false;
#endif

// A new, empty folder under the system's temporary folder; aborts when none can be made.
std::filesystem::path MakeTempDir();

void SetVariable(const char* name, const std::string& value);
void UnsetVariable(const char* name);

// The path of the running test program, as the system names it.
std::filesystem::path ProgramPath();

// Runs the test program again, with standard output discarded and `variables` added to its
// environment; gives its exit status, or -1 when it could not run or did not end normally.
int RunProgramAgain(const std::vector<std::pair<std::string, std::string>>& variables);

// Whether a step can be run as an ordinary account, on which permissions bind: on POSIX
// when the tests run as root, which is then dropped in a child process. Windows has no
// such step for a test program, and its read-only attribute binds every account alike.
bool CanDropPrivileges();

// When the process runs as root, makes it the user "nobody" for good; true when that
// worked or there was nothing to drop (on Windows always).
bool BecomeUnprivileged();

// Runs `step` in a child process that, when started as root, first becomes the user
// "nobody", so that permissions bind as they do for an ordinary user; on Windows in this
// process. Gives the step's result (0 to 255), or -1 when the child did not end normally.
int RunUnprivileged(const std::function<int()>& step);

// Makes an entry at `path` that the files layer takes for no file: a FIFO on POSIX, a
// hidden file on Windows.
void MakeEntryThatIsNoFile(const std::string& path);

// Makes every later write of this process past `bytes` in a file fall short, as on a full
// disk; false where the system has no such limit.
bool LimitFileSize(std::uint64_t bytes);
inline constexpr bool kHasFileSizeLimit = !kWindows;

// The computer's name as the system's own interface for it gives it.
std::string HostName();

// Whether file permissions can take the right to read a file or to create and delete
// entries in a folder: POSIX modes can, Windows' read-only attribute cannot.
inline constexpr bool kPermissionsDenyReadAndFolderWrites = !kWindows;

// Whether a read-only file refuses writes to a step of RunUnprivileged. Always on POSIX
// and on Windows; not under Wine started as root, whose read-only attribute is the Unix
// mode that root passes (found out by trying, on a file of `dir`).
bool ReadOnlyBinds(const std::filesystem::path& dir);

}  // namespace test_platform
