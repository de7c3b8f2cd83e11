/*
 * Follows an ERROR record from its text to the handler and on to the log. _GKIT_ERRORMESSAGE
 * builds the text; DEFERROR either answers a recoverable error or passes the text to the log
 * chosen in _GKIT_TXTERROR; ERRORSYS installs the handler that RaiseError reaches. The severity
 * words, the chosen log, the installed handler and the network error flag are shared by the whole
 * process, so the tests that change them put them back.
 */
#include "comun/h_error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comun/h_error_internal.h"
#include "platform/table_store.h"
#include "test_support.h"

namespace {

using test_support::Allowing;

// A log object of the caller's own: its ErrorMessage notes what it was given and returns,
// so that the handler's fatal path can be watched without ending the process.
class WatchingLog : public GKIT_TErrorHtml {
 public:
  // Runs while the failing calls are still active, so the chain of levels can be walked here;
  // CallLevelAt gives null past the outermost one. Names are copied into strings for checks made
  // after those calls have returned.
  void ErrorMessage(const std::string& text, int offset, CallSite) override {
    texts.push_back(text);
    offsets.push_back(offset);
    for (std::size_t depth = 0; const CallLevel* level = CallLevelAt(depth); ++depth) {
      levels.push_back(level->name);
      places.push_back(std::to_string(level->line) + " " + level->unit);
    }
  }
  std::vector<std::string> texts;
  std::vector<int> offsets;
  std::vector<std::string> levels;  // innermost first, at the report
  std::vector<std::string> places;  // line and unit of each level
};

// Makes the handler use a watching log for the test's lifetime.
class HandlerTest : public testing::Test {
 protected:
  void SetUp() override { _GKIT_TXTERROR = log_; }
  // Clears the shared choice and flag, so that later tests do not report into this log.
  void TearDown() override {
    _GKIT_TXTERROR = {};
    table_store::SetNetworkError(false);
  }
  std::shared_ptr<WatchingLog> log_ = std::make_shared<WatchingLog>();
};

// Severity 2 and above reads Error, 0 and 1 Warning. A file name that is not blank takes the
// operation's place, as ErrorLog.htm does for FOPEN, and keeps its own blanks. The system code is
// added when it is not 0, negative ones included.
TEST(HError, ErrorTextExamples) {
  struct Case {
    int severity;
    const char* subsystem;
    int subcode;
    const char* description;
    const char* operation;
    const char* filename;
    int oscode;
    const char* text;
  } cases[] = {
      {2, "BASE", 1081, "Argument error", "+", "", 0, "Error BASE/1081  Argument error: +"},
      {1, "BASE", 1081, "Argument error", "+", "", 32,
       "Warning BASE/1081  Argument error: + (DOS Error 32)"},
      {2, "BASE", 0, "Open error", "FOPEN", "ErrorLog.htm", 5,
       "Error BASE/0  Open error: ErrorLog.htm (DOS Error 5)"},
      {2, "BASE", 1003, "", "", "", 0, "Error BASE/1003  "},
      {0, "BASE", 1, "x", "OP", " \t\r\n", 0, "Warning BASE/1  x: OP"},
      {2, "BASE", 1, "x", "", "   ", 0, "Error BASE/1  x"},
      {3, "TERM", -7, "d", " op ", "", -2, "Error TERM/-7  d:  op  (DOS Error -2)"},
      {2, "", 0, "", "", " f ", 0, "Error /0  :  f "},
  };
  for (const Case& c : cases) {
    ERROR record;
    record.SEVERITY = c.severity;
    record.SUBSYSTEM = c.subsystem;
    record.SUBCODE = c.subcode;
    record.DESCRIPTION = c.description;
    record.OPERATION = c.operation;
    record.FILENAME = c.filename;
    record.OSCODE = c.oscode;
    EXPECT_EQ(_GKIT_ERRORMESSAGE(record), c.text);
  }
}

TEST(HError, SeverityWordsAreReplacedWholesale) {
  ERROR record = RuntimeError(EG_OPEN, 2);
  record.OSCODE = 5;
  // The first word also stands after DOS, whatever the severity. That is why the warning below,
  // whose own word is empty, still ends in (DOS Fallo 5).
  _GKIT_SETERRORMSGS("Fallo", "");
  EXPECT_EQ(_GKIT_ERRORMESSAGE(record), "Fallo BASE/2  Open error (DOS Fallo 5)");
  record.SEVERITY = 1;
  EXPECT_EQ(_GKIT_ERRORMESSAGE(record), " BASE/2  Open error (DOS Fallo 5)");
  // Puts back the words that other tests expect.
  _GKIT_SETERRORMSGS("Error", "Warning");
  EXPECT_EQ(_GKIT_ERRORMESSAGE(record), "Warning BASE/2  Open error (DOS Error 5)");
}

// The three flags given to Allowing permit, in order, a retry, a substitute value and a quiet
// failure. A zero division is answered with 0.0, a lock with true to try again, and an open error
// 32 or a failed append lock with false plus the network error flag.
TEST_F(HandlerTest, DeferrorAnswersTheFourKinds) {
  struct Case {
    ERROR record;
    HandlerAnswer answer;
    bool network_error;
  } cases[] = {
      {Allowing(EG_ZERODIV, 0, false, true, false), 0.0, false},
      {Allowing(EG_ZERODIV, 0, true, true, true), 0.0, false},
      {Allowing(EG_LOCK, 0, true, false, false), true, false},
      {Allowing(EG_OPEN, 32, false, false, true), false, true},
      {Allowing(EG_APPENDLOCK, 0, false, false, true), false, true},
      {Allowing(EG_APPENDLOCK, 5, false, false, true), false, true},
  };
  for (const Case& c : cases) {
    // Cleared for each case, since a flag set by one would hide that the next did not set it.
    table_store::SetNetworkError(false);
    EXPECT_EQ(DEFERROR(c.record), c.answer) << c.record.GENCODE;
    EXPECT_EQ(table_store::NetworkError(), c.network_error) << c.record.GENCODE;
  }
  EXPECT_TRUE(log_->texts.empty());
}

TEST_F(HandlerTest, DeferrorReportsWhatIsNotAllowed) {
  const ERROR cases[] = {
      Allowing(EG_ZERODIV, 0, true, false, true),  // may not be substituted
      Allowing(EG_LOCK, 0, false, true, true),     // may not be retried
      Allowing(EG_OPEN, 32, true, false, false),   // may not fail quietly
      Allowing(EG_OPEN, 5, false, false, true),    // not a sharing violation
      Allowing(EG_APPENDLOCK, 32, true, true, false), Allowing(EG_ARG, 0, true, true, true),
  };
  for (const ERROR& record : cases) {
    // The answer false can be seen because the watching log returns; the text and offset it noted
    // are checked after the loop.
    EXPECT_EQ(DEFERROR(record), HandlerAnswer(false)) << record.GENCODE;
    EXPECT_FALSE(table_store::NetworkError());
  }
  ASSERT_EQ(log_->texts.size(), std::size(cases));
  // Index 3 is the open error with system code 5.
  EXPECT_EQ(log_->texts[3], "Error BASE/0  Open error (DOS Error 5)");
  EXPECT_EQ(log_->offsets, std::vector<int>(std::size(cases), 2));
}

// Severity changes the first word of the text, not the path taken: the record still goes to the
// log.
TEST_F(HandlerTest, WarningTakesTheFatalPathToo) {
  ERROR record = RuntimeError(EG_ARG, 1081, "+");
  record.SEVERITY = 0;
  DEFERROR(record);
  EXPECT_EQ(log_->texts, std::vector<std::string>{"Warning BASE/1081  Argument error: +"});
}

void FAILINGROUTINE(ERROR record, CallSite from = CallSite::current()) {
  // The level stays on the call chain until this function returns, so the handler finds it there
  // while RaiseError runs.
  CallScope level("FAILINGROUTINE", from);
  RaiseError(record);
}

TEST_F(HandlerTest, InstalledHandlerSitsTwoLevelsAboveTheFault) {
  // Installing gives back the handler that was there before, which the last line of the test
  // restores.
  const ErrorHandler before = InstallErrorHandler({});
  ERRORSYS();
  // Division by zero may be substituted, so the raise returns with the value instead of reporting.
  const RaiseOutcome zero = RaiseError(Allowing(EG_ZERODIV, 0, false, true, false));
  EXPECT_EQ(zero.recovery, Recovery::kSubstitute);
  EXPECT_EQ(zero.substitute, HandlerAnswer(0.0));
  EXPECT_TRUE(log_->texts.empty());

  // Substitution lets the raise come back once the watching log has returned.
  FAILINGROUTINE(Allowing(EG_ARG, 0, false, true, false));
  // Offset 2 counts outwards from the handler: level 0 is DEFERROR, level 1 the block made in
  // ERRORSYS and level 2 the routine that failed, as the list of names below shows.
  EXPECT_EQ(log_->offsets, std::vector<int>{2});
  EXPECT_EQ(log_->levels, (std::vector<std::string>{"DEFERROR", "(b)ERRORSYS", "FAILINGROUTINE"}));
  // The block stands at the line of the statement that makes it.
  const int made_at = test_support::SourceLine("comun/h_error.cpp", "InstallErrorHandler(");
  ASSERT_NE(made_at, 0);
  EXPECT_EQ(log_->places.at(1), std::to_string(made_at) + " h_error.cpp");
  InstallErrorHandler(before);
}

// The words are changed first to show that none is put in front of the message, and an empty
// message is passed on as well. Offset 1 skips the level of MSGGKITERROR itself and so points at
// its caller.
TEST_F(HandlerTest, KitFatalEntryPassesTheMessageUnchanged) {
  _GKIT_SETERRORMSGS("Fallo", "Aviso");
  MSGGKITERROR("APPLICATION: Global mutex creation failed. Program terminated.");
  MSGGKITERROR("");
  _GKIT_SETERRORMSGS("Error", "Warning");
  EXPECT_EQ(log_->texts,
            (std::vector<std::string>{
                "APPLICATION: Global mutex creation failed. Program terminated.", ""}));
  EXPECT_EQ(log_->offsets, (std::vector<int>{1, 1}));
  EXPECT_EQ(log_->levels.at(0), "MSGGKITERROR");
}

// No choice, false and a null pointer all give a new log writing to ErrorLog.htm, and true gives
// one for ErrorLog.txt. An object of the caller's own comes back as it is, with its message list
// still empty.
TEST(HError, OwnErrorHandlerChoosesTheLog) {
  auto own = std::make_shared<GKIT_TErrorTxt>();
  struct Case {
    TxtErrorChoice choice;
    const char* file_name;
    bool set_up;
  } cases[] = {
      {std::monostate{}, "ErrorLog.htm", true},
      {false, "ErrorLog.htm", true},
      {true, "ErrorLog.txt", true},
      {std::shared_ptr<GKIT_TErrorHtml>(), "ErrorLog.htm", true},
      {own, "ErrorLog.txt", false},
  };
  for (const Case& c : cases) {
    _GKIT_TXTERROR = c.choice;
    std::shared_ptr<GKIT_TErrorHtml> log = OWNERRORHANDLER();
    EXPECT_EQ(log->FileName, c.file_name);
    EXPECT_EQ(log->aMessages.size(), c.set_up ? 12u : 0u) << c.file_name;
    EXPECT_EQ(log == own, !c.set_up);
    if (c.set_up) {
      // The first object is still held here, so its address cannot be reused and unequal pointers
      // mean two objects.
      EXPECT_NE(log, OWNERRORHANDLER()) << "every call gives a fresh object";
    }
  }
  _GKIT_TXTERROR = {};
}

}  // namespace
