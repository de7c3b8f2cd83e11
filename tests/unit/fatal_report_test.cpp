/*
 * Checks what a fatal error leaves behind: the exit status, the entry in ErrorLog.htm or
 * ErrorLog.txt and the recorded message box. A report that ends the program runs inside
 * EXPECT_EXIT in a child process, so the parent can judge it only by the status and the files;
 * SharedFolder brings both processes to one folder through the environment. Helpers split the log
 * into lines and compare them with an expected header and call stack. The expected stack positions
 * come from __LINE__ plus a fixed distance. The tests of PutMsg, which returns to its caller, need
 * no child.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/run_state.h"
#include "comun/error_log.h"
#include "comun/h_error.h"
#include "platform/date.h"
#include "platform/gkit.h"
#include "platform/machine.h"
#include "test_support.h"

namespace {

using test_support::ReadBytes;
using test_support::ScopedTempDir;

constexpr char kFolderVariable[] = "ZELQROTUM_TEST_REPORT_FOLDER";

// The folder that a death test shares with its child, which runs the test again from its
// start: the parent makes it and names it in the environment, the child finds it there.
// The child's boxes are recorded in it.
class SharedFolder {
 public:
  SharedFolder() {
    if (const char* inherited = std::getenv(kFolderVariable)) {
      path_ = inherited;
    } else {
      owned_.emplace();
      path_ = owned_->path().string();
      test_platform::SetVariable(kFolderVariable, path_);
      // Saved before the variable is overwritten below. In the child it stays empty, as the value
      // found there is already the parent's.
      if (const char* boxes = std::getenv("ZELQROTUM_BOXES")) boxes_before_ = boxes;
    }
    test_platform::SetVariable("ZELQROTUM_BOXES", "record:" + Name("boxes.txt"));
  }
  ~SharedFolder() {
    // Without this the next fixture in the same process would take itself for a child and use this
    // test's folder.
    test_platform::UnsetVariable(kFolderVariable);
    if (boxes_before_) {
      test_platform::SetVariable("ZELQROTUM_BOXES", *boxes_before_);
    } else {
      test_platform::UnsetVariable("ZELQROTUM_BOXES");
    }
  }
  SharedFolder(const SharedFolder&) = delete;
  SharedFolder& operator=(const SharedFolder&) = delete;

  std::string Name(const std::string& entry) const { return path_ + "/" + entry; }
  // Called only inside the death statements, so the parent's current folder never changes. Logs
  // that are given no Path are then found in the shared folder.
  void EnterIt() const { std::filesystem::current_path(path_); }

 private:
  std::optional<ScopedTempDir> owned_;
  std::optional<std::string> boxes_before_;
  std::string path_;
};

class FatalReportTest : public testing::Test {
 protected:
  // The threadsafe style starts the child as a new process that runs this test again up to its
  // death statement. The member folder_ is built before SetUp, so the environment is ready by
  // then.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  std::vector<std::string> LogLines(const char* file_name) const {
    std::vector<std::string> lines;
    const std::string log = ReadBytes(folder_.Name(file_name));
    const std::string head = GKIT_TErrorHtml().FileHeader("GKit Errors Log");
    // Only the HTML log has a head to skip. A log shorter than the head fails the checks without
    // an exception: substr starts at 0, and find from beyond the end returns npos.
    std::size_t start = file_name == std::string("ErrorLog.htm") ? head.size() : 0;
    EXPECT_EQ(log.substr(0, start), head.substr(0, start));
    // Empty lines are kept: "a", CR LF, CR LF gives "a" and "", with start going from 0 to 3 to 5,
    // the size. Text after the last CR LF would leave start short of the size.
    for (std::size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(log.substr(start, end - start));
    }
    EXPECT_EQ(start, log.size()) << "the log ends in CR LF";
    return lines;
  }

  std::string Boxes() const { return ReadBytes(folder_.Name("boxes.txt")); }

  SharedFolder folder_;
};

// The lines of the report's entry that do not depend on the run.
std::vector<std::string> Header(const std::optional<std::string>& version,
                                const std::string& date_pattern, const std::string& error) {
  // The order matters, as ExpectEntry compares by position. There are eight lines, or nine with a
  // version. The error is passed as the log shows it, already escaped.
  std::vector<std::string> lines = {
      "<HR>", "<p class=\"updated\">Application: " + GETPROGRAMFILENAME() + "<br>"};
  if (version) lines.push_back("Version: " + *version + "<br>");
  lines.push_back("Date: " + date_pattern + "  Time: ##:##:##<br>");
  lines.push_back("Version: GKIT Ver. 2019.02.27<br>");
  lines.push_back("Alias in use:<br>");
  lines.push_back("Computer Name: " + machine::ComputerName() + "<br>");
  lines.push_back("User Name: " + machine::UserName() + "<br>");
  lines.push_back(error + "<br>");
  return lines;
}

// The line with each "#" of the pattern a decimal digit and every other byte the same.
bool Matches(const std::string& line, const std::string& pattern) {
  // Keeps pattern[i] in range below, and also tells the date formats apart: "##/##/##" refuses a
  // year of four digits.
  if (line.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (pattern[i] == '#' ? !digit : line[i] != pattern[i]) return false;
  }
  return true;
}

// The date line is compared as a pattern, every other line exactly.
void ExpectEntry(const std::vector<std::string>& lines, const std::vector<std::string>& header,
                 const std::vector<std::string>& rest) {
  // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test goes
  // on to its check of the boxes.
  ASSERT_EQ(lines.size(), header.size() + rest.size());
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i].rfind("Date: ", 0) == 0) {
      EXPECT_TRUE(Matches(lines[i], header[i])) << lines[i];
    } else {
      EXPECT_EQ(lines[i], header[i]);
    }
  }
  for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(lines[header.size() + i], rest[i]);
}

std::string Line(int n) {
  return std::to_string(n);
}

// The line of the ErrorMessage call in REPORTER, which the log must show for that level. A line
// added or removed in between, even a comment, must be matched in the number; the same holds for
// the other constants made from __LINE__.
constexpr int kReportLine = __LINE__ + 3;
void REPORTER(GKIT_TErrorHtml& log, const std::string& text, CallSite from = CallSite::current()) {
  CallScope level("REPORTER", from);
  log.ErrorMessage(text, 0);
}

constexpr int kReporterCallLine = __LINE__ + 6;
void OUTERTEST(const std::string& folder, const std::string& text,
               CallSite from = CallSite::current()) {
  CallScope level("OUTERTEST", from);
  GKIT_TErrorHtml log;
  log.New().Path = folder;
  REPORTER(log, text);
}

// The active run supplies the version line and the end of the box title, and SetFormat the
// four-digit year. The log escapes "<" and drops the trailing spaces of the text, while the box
// keeps the text as it was given.
TEST_F(FatalReportTest, EntryBoxAndStatusWithTheVersionText) {
  EXPECT_EXIT(
      {
        RunState run;
        run.CVERSION = "ZELQROTUM 2.1";
        ActiveRunScope active(run);
        date::SetFormat("dd/mm/yyyy");
        OUTERTEST(folder_.Name(""), "Error BASE/1081  Argument error: a<b  ");
      },
      testing::ExitedWithCode(1), "");
  const std::string reporter =
      "Called from REPORTER (" + Line(kReportLine) + ") in fatal_report_test.cpp";
  const std::string outer =
      "Called from OUTERTEST (" + Line(kReporterCallLine) + ") in fatal_report_test.cpp";
  ExpectEntry(
      LogLines("ErrorLog.htm"),
      Header("ZELQROTUM 2.1", "##/##/####", "Error: Error BASE/1081  Argument error: a&lt;b"),
      {"</p>" + reporter + "<br>", outer + "<br>"});
  // A box is recorded as kind, title and text with tabs between them. CR LF inside the text is
  // written as visible escapes, so the real newline ends the record.
  EXPECT_EQ(Boxes(),
            "error\tProgram Error ZELQROTUM 2.1\tGKIT Ver. 2019.02.27\\r\\n"
            "Error BASE/1081  Argument error: a<b  \\r\\n" +
                reporter + "\\r\\n" + outer + "\\r\\n\n");
}

// With no active run the version line is missing, and with no SetFormat call the year has two
// digits.
TEST_F(FatalReportTest, NoVersionLineNorTitleBeforeMain) {
  EXPECT_EXIT(OUTERTEST(folder_.Name(""), "Error BASE/0  x"), testing::ExitedWithCode(1), "");
  const std::vector<std::string> lines = LogLines("ErrorLog.htm");
  ExpectEntry(
      lines, Header(std::nullopt, "##/##/##", "Error: Error BASE/0  x"),
      {"</p>Called from REPORTER (" + Line(kReportLine) + ") in fatal_report_test.cpp<br>",
       "Called from OUTERTEST (" + Line(kReporterCallLine) + ") in fatal_report_test.cpp<br>"});
  // The 20 characters are "error" (5), a tab, "Program Error" (13) and a tab; the tab right after
  // the title shows that no version was added to it.
  EXPECT_EQ(Boxes().substr(0, 20), "error\tProgram Error\t");
}

TEST_F(FatalReportTest, UnwritableLogStillEndsInTheBox) {
  EXPECT_EXIT(OUTERTEST(folder_.Name("missing/folder"), "Error BASE/0  x"),
              testing::ExitedWithCode(1), "");
  // The log does not create the folder that its Path names.
  EXPECT_FALSE(std::filesystem::exists(folder_.Name("missing")));
  EXPECT_EQ(Boxes().substr(0, 20), "error\tProgram Error\t");
}

constexpr int kRaiseLine = __LINE__ + 3;
void FAULTY(CallSite from = CallSite::current()) {
  CallScope level("FAULTY", from);
  RaiseError(RuntimeError(EG_ARG, 1081, "+"));
}

// ERRORSYS has to run before the fault, as it sets up the handler under test. The handler's own
// levels must not be listed, so the stack consists of FAULTY alone.
TEST_F(FatalReportTest, HandlerReportsFromTheLevelOfTheFault) {
  EXPECT_EXIT(
      {
        folder_.EnterIt();
        ERRORSYS();
        FAULTY();
      },
      testing::ExitedWithCode(1), "");
  const std::string fault =
      "Called from FAULTY (" + Line(kRaiseLine) + ") in fatal_report_test.cpp";
  ExpectEntry(LogLines("ErrorLog.htm"),
              Header(std::nullopt, "##/##/##", "Error: Error BASE/1081  Argument error: +"),
              {"</p>" + fault + "<br>"});
  EXPECT_EQ(Boxes(),
            "error\tProgram Error\tGKIT Ver. 2019.02.27\\r\\n"
            "Error BASE/1081  Argument error: +\\r\\n" +
                fault + "\\r\\n\n");
}

constexpr int kKitFatalLine = __LINE__ + 3;
void KITROUTINE(CallSite from = CallSite::current()) {
  CallScope level("KITROUTINE", from);
  MSGGKITERROR("");
}

// Setting _GKIT_TXTERROR to true sends the entry to ErrorLog.txt in place of the HTML file, which
// must not appear at all.
TEST_F(FatalReportTest, KitFatalEntryIntoTheTextLog) {
  EXPECT_EXIT(
      {
        folder_.EnterIt();
        _GKIT_TXTERROR = true;
        KITROUTINE();
      },
      testing::ExitedWithCode(1), "");
  const std::string kit =
      "Called from KITROUTINE (" + Line(kKitFatalLine) + ") in fatal_report_test.cpp";
  std::vector<std::string> header = Header(std::nullopt, "##/##/##", "Error:");
  // The two opening lines go first, since the cut of four characters below fits only lines that
  // end in "<br>". The text log's own opening, put in afterwards, is not shortened.
  header.erase(header.begin(), header.begin() + 2);
  for (std::string& line : header) line.resize(line.size() - 4);  // no "<br>"
  const std::string path = "Application: " + GETPROGRAMFILENAME();
  header.insert(header.begin(), {" ", std::string(80, '-'), " ", path});
  ExpectEntry(LogLines("ErrorLog.txt"), header, {"", "", kit});
  EXPECT_FALSE(std::filesystem::exists(folder_.Name("ErrorLog.htm")));
  EXPECT_EQ(Boxes(), "error\tProgram Error\tGKIT Ver. 2019.02.27\\r\\n\\r\\n" + kit + "\\r\\n\n");
}

constexpr int kPutMsgLine = __LINE__ + 3;
void NOTER(GKIT_TErrorHtml& log, CallSite from = CallSite::current()) {
  CallScope level("NOTER", from);
  log.PutMsg("first  <note>", 0, true);
}

// A new entry goes between the file's head and the older entries, so the head occurs once and
// "second" precedes "first".
TEST(FatalReport, PutMsgTwiceGivesTwoEntriesNewestFirst) {
  ScopedTempDir dir;
  GKIT_TErrorHtml log;
  log.New().Path = dir.path().string();
  NOTER(log);
  // The sum is empty only if both buffers are. Text left in them could turn up again in the second
  // entry.
  EXPECT_EQ(log.cBufferFile + log.cBufferScreen, "");
  log.PutMsg("second");
  const std::string first =
      "<HR>\r\n<p class=\"updated\">first  &lt;note&gt;<br>\r\n</p>"
      "Called from NOTER (" +
      Line(kPutMsgLine) +
      ") in fatal_report_test.cpp<br>\r\n"
      "Events:<br>\r\n";
  const std::string second = "<HR>\r\n<p class=\"updated\">second<br>\r\n</p>";
  EXPECT_EQ(ReadBytes(dir.Name("ErrorLog.htm")),
            log.FileHeader("GKit Errors Log") + second + first);
}

void OFFSETTER(GKIT_TErrorHtml& log, std::optional<int> offset,
               CallSite from = CallSite::current()) {
  CallScope level("OFFSETTER", from);
  log.PutMsg("m", offset);
}

// The names of the levels that the log's call-stack lines list, in their order.
std::vector<std::string> CalledFrom(const std::string& log) {
  std::vector<std::string> names;
  const std::string label = "Called from ";
  for (std::size_t at = log.find(label); at != std::string::npos; at = log.find(label, at)) {
    at += label.size();
    // The name ends at a space followed by a bracket, so "(b)ERRORSYS (12)" gives "(b)ERRORSYS"
    // with its own brackets kept.
    names.push_back(log.substr(at, log.find(" (", at) - at));
  }
  return names;
}

// Offset 0 starts the list at the caller of PutMsg and -1 at PutMsg itself. The test body opens no
// CallScope, so OFFSETTER is the outermost level and 1 finds nothing. The extremes of int must
// give an empty list too, though one step further would overflow.
TEST(FatalReport, PutMsgOffsetChoosesTheFirstLevel) {
  ScopedTempDir dir;
  using Names = std::vector<std::string>;
  struct Case {
    std::optional<int> offset;
    Names levels;
  } cases[] = {
      {std::nullopt, {}},
      {-1, {"GKIT_TERRORHTML:PUTMSG", "OFFSETTER"}},
      {0, {"OFFSETTER"}},
      {1, {}},  // beyond the outermost level
      {-2, {}},
      {std::numeric_limits<int>::min(), {}},
      {std::numeric_limits<int>::max(), {}},
  };
  for (const Case& c : cases) {
    // Entries add up in the file, so the levels of an earlier case would be counted again.
    std::filesystem::remove(dir.Name("ErrorLog.htm"));
    GKIT_TErrorHtml log;
    log.New().Path = dir.path().string();
    OFFSETTER(log, c.offset);
    EXPECT_EQ(CalledFrom(ReadBytes(dir.Name("ErrorLog.htm"))), c.levels) << c.offset.value_or(-999);
  }
}

// A log whose header hook fails in the first report, as a fault inside the handler would.
constexpr int kHeaderFaultLine = __LINE__ + 4;
class FailingHeaderLog : public GKIT_TErrorHtml {
 public:
  void ErrorHeader(CallSite from) override {
    CallScope level(Operation("ERRORHEADER"), from);
    if (!failed_) {
      // Set before the throw, so that the report of this very fault gets past the hook instead of
      // failing again.
      failed_ = true;
      throw std::runtime_error("header");
    }
  }

 private:
  bool failed_ = false;
};

// FAULTY raises, the handler reaches ErrorMessage, and its header hook throws. The second report
// must start at the hook and still lead down to FAULTY. Here _GKIT_TXTERROR holds the log object
// itself, so one object with one failed_ flag serves both reports.
TEST_F(FatalReportTest, FaultInsideTheHandlerIsReportedWhereItArose) {
  EXPECT_EXIT(
      {
        folder_.EnterIt();
        auto log = std::make_shared<FailingHeaderLog>();
        log->New();
        _GKIT_TXTERROR = log;
        ERRORSYS();
        FAULTY();
      },
      testing::ExitedWithCode(1), "");
  const std::string log = ReadBytes(folder_.Name("ErrorLog.htm"));
  // The levels active at the nested fault, the first report's among them, then the first
  // fault's own.
  EXPECT_EQ(CalledFrom(log),
            (std::vector<std::string>{"GKIT_TERRORHTML:ERRORHEADER", "GKIT_TERRORHTML:ERRORMESSAGE",
                                      "DEFERROR", "(b)ERRORSYS", "FAULTY"}));
  EXPECT_NE(log.find("Error: Error BASE/0  header<br>\r\n</p>Called from "
                     "GKIT_TERRORHTML:ERRORHEADER (" +
                     Line(kHeaderFaultLine) + ") in fatal_report_test.cpp<br>"),
            std::string::npos);
  const std::string box = Boxes();
  EXPECT_NE(box.find("Error BASE/0  header\\r\\nCalled from GKIT_TERRORHTML:ERRORHEADER ("),
            std::string::npos);
  EXPECT_NE(box.find("Called from FAULTY (" + Line(kRaiseLine) + ")"), std::string::npos);
}

// The name follows the object's class even through a base pointer. FailingHeaderLog gives no name
// of its own and is therefore listed above as GKIT_TERRORHTML.
TEST(FatalReport, OperationLevelsNameTheObjectsClass) {
  ScopedTempDir dir;
  GKIT_TErrorHtml html;
  GKIT_TErrorTxt text;
  // The cast gives both elements one type, without which the list's type could not be deduced.
  for (GKIT_TErrorHtml* log : {&html, static_cast<GKIT_TErrorHtml*>(&text)}) {
    log->New().Path = dir.path().string();
    log->PutMsg("m", -1);  // the list begins with PutMsg itself
  }
  EXPECT_NE(ReadBytes(dir.Name("ErrorLog.htm")).find("Called from GKIT_TERRORHTML:PUTMSG ("),
            std::string::npos);
  EXPECT_NE(ReadBytes(dir.Name("ErrorLog.txt")).find("Called from GKIT_TERRORTXT:PUTMSG ("),
            std::string::npos);
}

}  // namespace
