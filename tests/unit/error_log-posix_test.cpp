// The error log's file where only POSIX can set the scene: links, FIFOs, other accounts'
// files, a removed current folder, processes started at once.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comun/error_log.h"
#include "log_file_test.h"
#include "test_support.h"

namespace {

using log_file_test::Entries;
using log_file_test::LogFileTest;
using test_support::ReadBytes;
using test_support::WriteBytes;

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Runs `step` in a child process with the privileges of this one; gives the step's result
// (0 to 255), or -1 when the child did not end normally.
int RunInChild(const std::function<int()>& step) {
  const pid_t child = fork();
  if (child == 0) _exit(step());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(LogFileTest, OnlyARegularFileIsALog) {
  namespace fs = std::filesystem;
  const std::string name = LogName("ErrorLog.htm");
  const std::string victim = dir_.Name("victim");
  struct Case {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"link to a file", [&] { fs::create_symlink(victim, name); }},
      {"link to nowhere", [&] { fs::create_symlink(dir_.Name("nowhere"), name); }},
      {"folder", [&] { fs::create_directory(name); }},
      // Opened for reading, a FIFO would wait for a writer that never comes.
      {"FIFO", [&] { ASSERT_EQ(mkfifo(name.c_str(), 0666), 0); }},
  };
  for (const Case& c : cases) {
    fs::remove_all(name);
    WriteBytes(victim, "victim");
    c.plant();
    const fs::file_type planted = fs::symlink_status(name).type();
    GKIT_TErrorHtml log = NewLog<GKIT_TErrorHtml>("new");
    log.CreateLog();
    EXPECT_EQ(fs::symlink_status(name).type(), planted) << c.what;
    EXPECT_EQ(ReadBytes(victim), "victim") << c.what;
    EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{"ErrorLog.htm", "victim"})) << c.what;
  }
}

TEST_F(LogFileTest, NewFileIsUniqueAndNeverFollowsALink) {
  namespace fs = std::filesystem;
  // A link planted where a fixed temporary name would be.
  const std::string victim = dir_.Name("victim");
  WriteBytes(victim, "victim");
  fs::create_symlink(victim, LogName("ErrorLog.htm.tmp"));
  WriteBytes(LogName("ErrorLog.htm"), "old");
  GKIT_TErrorHtml log = NewLog<GKIT_TErrorHtml>("new");
  log.CreateLog();
  EXPECT_EQ(ReadBytes(victim), "victim");
  EXPECT_TRUE(fs::is_symlink(LogName("ErrorLog.htm.tmp")));
  EXPECT_EQ(ReadBytes(LogName("ErrorLog.htm")),
            log.FileHeader("GKit Errors Log") + log.cBufferFile + "old");
  EXPECT_EQ(Entries(dir_.path()),
            (std::vector<std::string>{"ErrorLog.htm", "ErrorLog.htm.tmp", "victim"}));
}

TEST_F(LogFileTest, RewriteKeepsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other accounts";
  namespace fs = std::filesystem;
  constexpr uid_t kNobody = 65534;
  const std::string mine = "<html>mine</html>";
  // Moved in place, this one spans several blocks of the rewrite, and no two neighbouring
  // blocks are alike.
  std::string long_log;
  for (int i = 0; i < 200000; ++i) long_log += static_cast<char>('a' + i % 23);
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool by_nobody;  // else by root, who may give the new file away
    mode_t folder;   // the folder's mode: without write permission no new file goes there
    std::string old;
    std::optional<rlim_t> room;  // the bytes a file may grow by, as on a full disk
    bool entry_written;
  } cases[] = {
      {"another account's log", kNobody, 0640, false, 0777, mine, std::nullopt, true},
      {"root's log, by another account: in place", 0, 0666, true, 0777, mine, std::nullopt, true},
      {"root's long log, by another account", 0, 0666, true, 0777, long_log, std::nullopt, true},
      {"root's log, no room for the entry in place", 0, 0666, true, 0777, mine, 8, false},
      {"own log in a folder closed to new files", kNobody, 0644, true, 0555, mine, std::nullopt,
       true},
  };
  for (const Case& c : cases) {
    fs::permissions(dir_.path(), fs::perms(c.folder));
    const std::string name = LogName("ErrorLog.htm");
    WriteBytes(name, c.old);
    ASSERT_EQ(chown(name.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(name.c_str(), c.mode), 0);
    GKIT_TErrorHtml log = NewLog<GKIT_TErrorHtml>("new");
    const auto step = [&] {
      if (c.room) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{c.old.size() + *c.room, c.old.size() + *c.room};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      log.CreateLog();
      return 0;
    };
    EXPECT_EQ(c.by_nobody ? test_support::RunUnprivileged(step) : step(), 0) << c.what;
    struct stat info;
    ASSERT_EQ(stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.owner) << c.what;
    EXPECT_EQ(info.st_gid, c.owner) << c.what;
    EXPECT_EQ(info.st_mode & 07777, c.mode) << c.what;
    const std::string entry =
        c.entry_written ? log.FileHeader("GKit Errors Log") + log.cBufferFile : "";
    EXPECT_EQ(ReadBytes(name), entry + c.old) << c.what;
    EXPECT_EQ(Entries(dir_.path()), std::vector<std::string>{"ErrorLog.htm"}) << c.what;
  }
}

TEST_F(LogFileTest, RemovedCurrentFolderGetsNoEntry) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the step a root folder of its own";
  GKIT_TErrorHtml log = NewLog<GKIT_TErrorHtml>("x");
  log.Path.clear();
  const int status = RunInChild([&] {
    // Shut into the test folder, so that a log sent to the root folder lands in it.
    if (chroot(dir_.path().c_str()) != 0 || mkdir("/gone", 0700) != 0 || chdir("/gone") != 0 ||
        rmdir("/gone") != 0) {
      return 2;
    }
    log.CreateLog();
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Entries(dir_.path()).empty());
}

TEST_F(LogFileTest, ProcessesFaultingAtOnceKeepEveryEntry) {
  constexpr int kProcesses = 8;
  const std::string head = GKIT_TErrorHtml().FileHeader("GKit Errors Log");
  for (int round = 0; round < 4; ++round) {
    std::filesystem::remove(LogName("ErrorLog.htm"));
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
      const pid_t child = fork();
      if (child == 0) {
        close(start[1]);
        // The read ends when the parent closes its end, which starts every child at once.
        char byte;
        [[maybe_unused]] const ssize_t ignored = read(start[0], &byte, 1);
        NewLog<GKIT_TErrorHtml>("entry " + std::to_string(i)).CreateLog();
        _exit(0);
      }
      children.push_back(child);
    }
    close(start[0]);
    close(start[1]);
    for (const pid_t child : children) {
      int status = -1;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string content = ReadBytes(LogName("ErrorLog.htm"));
    EXPECT_EQ(content.substr(0, head.size()), head) << round;
    EXPECT_EQ(Occurrences(content, head), 1u) << round;
    std::size_t entries_size = 0;
    for (int i = 0; i < kProcesses; ++i) {
      const std::string entry = NewLog<GKIT_TErrorHtml>("entry " + std::to_string(i)).cBufferFile;
      EXPECT_EQ(Occurrences(content, entry), 1u) << round << " " << i;
      entries_size += entry.size();
    }
    EXPECT_EQ(content.size(), head.size() + entries_size) << round;
    EXPECT_EQ(Entries(dir_.path()), std::vector<std::string>{"ErrorLog.htm"}) << round;
  }
}

}  // namespace
