/*
 * Exercises how a raised error record is settled. RaiseError passes the record to the installed
 * handler, and the handler's answer together with the recoveries the record allows decides the
 * outcome. Answers that do not fit, or nesting that goes too deep, end the process, so those cases
 * run in child processes. A live guard bypasses the handler, and RecordFromException turns C++
 * exceptions into records.
 */
#include "platform/runtime_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "test_support.h"

namespace {

// Installs a handler for the test's lifetime and puts the one before it back.
class ScopedHandler {
 public:
  // InstallErrorHandler returns the handler it replaces, which is kept here for the destructor.
  explicit ScopedHandler(ErrorHandler handler) : before_(InstallErrorHandler(std::move(handler))) {}
  ~ScopedHandler() { InstallErrorHandler(std::move(before_)); }
  // A copy would restore the same earlier handler a second time, possibly over a newer one.
  ScopedHandler(const ScopedHandler&) = delete;
  ScopedHandler& operator=(const ScopedHandler&) = delete;

 private:
  ErrorHandler before_;
};

// An argument error that allows the given recoveries.
ERROR Allowing(bool retry, bool substitute, bool fail_quietly) {
  return test_support::Allowing(EG_ARG, 0, retry, substitute, fail_quietly);
}

// Where substitution is allowed it wins: even true, with retry also allowed, comes back as the
// substitute value, and so does an empty answer. Without it, true selects retry and false selects
// failing quietly.
TEST(RuntimeError, FailedOperationCarriesOutTheAnswer) {
  struct Case {
    ERROR record;
    HandlerAnswer answer;
    Recovery recovery;
  } cases[] = {
      {Allowing(false, true, false), 7.0, Recovery::kSubstitute},
      {Allowing(true, true, true), true, Recovery::kSubstitute},
      {Allowing(false, true, false), HandlerAnswer{}, Recovery::kSubstitute},
      {Allowing(true, false, false), true, Recovery::kRetry},
      {Allowing(false, false, true), false, Recovery::kFailQuietly},
      {Allowing(true, false, true), false, Recovery::kFailQuietly},
  };
  for (const Case& c : cases) {
    ScopedHandler handler([&](const ERROR&) { return c.answer; });
    RaiseOutcome outcome = RaiseError(c.record);
    EXPECT_EQ(outcome.recovery, c.recovery);
    // The substitute is compared only for this recovery, the one in which the answer itself is the
    // result.
    if (c.recovery == Recovery::kSubstitute) {
      EXPECT_EQ(outcome.substitute, c.answer);
    }
  }
}

TEST(RuntimeError, AnswerThatTheRecordDoesNotAllowIsUnrecoverable) {
  struct Case {
    ERROR record;
    HandlerAnswer answer;
  } cases[] = {
      {Allowing(false, false, true), true},   // retry without CANRETRY
      {Allowing(true, false, false), false},  // fail quietly without CANDEFAULT
      {Allowing(true, false, true), 0.0},     // a number where a logical is due
      {Allowing(true, false, true), HandlerAnswer{}},
  };
  for (const Case& c : cases) {
    ScopedHandler handler([&](const ERROR&) { return c.answer; });
    // The process ends with status 1, so the call needs a child; the pattern is matched against
    // what that child writes to stderr.
    EXPECT_EXIT(RaiseError(c.record), testing::ExitedWithCode(1),
                "^Unrecoverable error 9001: Error recovery failure\n$");
  }
}

TEST(RuntimeError, NinthNestedHandlerCallIsUnrecoverable) {
  // Every handler call raises an error of its own while it runs.
  ScopedHandler handler([](const ERROR& record) { return RaiseError(record).substitute; });
  // The handler raises again before it returns, so no call ever finishes; the limit is what stops
  // the recursion.
  EXPECT_EXIT(RaiseError(Allowing(false, true, false)), testing::ExitedWithCode(1),
              "^Unrecoverable error 9003: Too many recursive error handler calls\n$");
}

TEST(RuntimeError, ExceptionInsideTheHandlerEntersItAgain) {
  {
    // The nested call sees the fault of the first one and ends the process as a report would.
    ScopedHandler handler([](const ERROR& record) -> HandlerAnswer {
      // The second entry is recognised by the exception's text, which has become the record's
      // description. Status 3 therefore proves that the handler was entered again with the fault
      // of its own first call.
      if (record.DESCRIPTION == "inside the handler") std::_Exit(3);
      throw std::runtime_error("inside the handler");
    });
    EXPECT_EXIT(RaiseError(Allowing(false, true, false)), testing::ExitedWithCode(3), "");
  }
  // A handler that fails every time nests until the limit.
  ScopedHandler handler([](const ERROR&) -> HandlerAnswer { throw std::bad_alloc(); });
  EXPECT_EXIT(RaiseError(Allowing(false, true, false)), testing::ExitedWithCode(1),
              "^Unrecoverable error 9003: Too many recursive error handler calls\n$");
}

// With a guard in scope the error arrives as a GuardedError exception. The handler would have
// answered true, a valid retry for this record, so the count of 0 shows that it was never asked.
TEST(RuntimeError, GuardReceivesTheRecordInstead) {
  int calls = 0;
  ScopedHandler handler([&](const ERROR&) -> HandlerAnswer {
    ++calls;
    return true;
  });
  ErrorGuard guard;
  EXPECT_THROW(RaiseError(Allowing(true, false, false)), GuardedError);
  EXPECT_EQ(calls, 0);
}

// The parameter has the argument's exact type, so the stored copy is not sliced to a base class; a
// plain int works too.
std::exception_ptr Thrown(const auto& exception) {
  return std::make_exception_ptr(exception);
}

// The exception's type selects the code, and for filesystem errors the error code does: ENOENT
// gives an open error, ENOSPC a write error with 112 as OSCODE. The first path becomes FILENAME.
// Other standard exceptions keep their own text with code 0, and a GuardedError yields the code of
// the error it carries.
TEST(RuntimeError, RecordFromException) {
  namespace fs = std::filesystem;
  struct Case {
    std::exception_ptr fault;
    int gencode;
    int oscode;
    const char* description;
    const char* filename;
  } cases[] = {
      {Thrown(std::bad_alloc()), EG_MEM, 0, "Memory error", ""},
      {Thrown(std::out_of_range("vector")), EG_BOUND, 0, "Bound error", ""},
      {Thrown(
           fs::filesystem_error("open", "a.txt", std::error_code(ENOENT, std::generic_category()))),
       EG_OPEN, 2, "Open error", "a.txt"},
      {Thrown(fs::filesystem_error("copy", "b", std::error_code(ENOSPC, std::generic_category()))),
       EG_WRITE, 112, "Write error", "b"},
      {Thrown(std::runtime_error("what went wrong")), 0, 0, "what went wrong", ""},
      {Thrown(42), 0, 0, "Unknown exception", ""},
      {Thrown(GuardedError(RuntimeError(EG_NOVAR, 1003, "X"))), EG_NOVAR, 0,
       "Variable does not exist", ""},
  };
  for (const Case& c : cases) {
    ERROR record = RecordFromException(c.fault);
    EXPECT_EQ(record.GENCODE, c.gencode) << c.description;
    EXPECT_EQ(record.OSCODE, c.oscode) << c.description;
    EXPECT_EQ(record.DESCRIPTION, c.description);
    EXPECT_EQ(record.FILENAME, c.filename) << c.description;
    EXPECT_EQ(record.SUBSYSTEM, "BASE");
    EXPECT_EQ(record.SEVERITY, 2);
    // A record made from an exception allows no recovery, whatever its type.
    EXPECT_FALSE(record.CANRETRY || record.CANSUBSTITUTE || record.CANDEFAULT);
  }
}

}  // namespace
