// The runtime's errors: the record that a failed operation hands to the installed handler,
// and what the failed operation then does with the handler's answer.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <variant>

#include "platform/call_chain.h"

// Generic error codes.
enum GenericCode : int {
  EG_ARG = 1,
  EG_BOUND = 2,
  EG_ZERODIV = 5,
  EG_MEM = 11,
  EG_NOMETHOD = 13,
  EG_NOVAR = 14,
  EG_NOALIAS = 15,
  EG_CREATE = 20,
  EG_OPEN = 21,
  EG_WRITE = 24,
  EG_APPENDLOCK = 40,
  EG_LOCK = 41,
};

// One runtime error. Text fields are texts and integer fields integers, never absent.
struct ERROR {
  int GENCODE = 0;
  std::string SUBSYSTEM = "BASE";
  int SUBCODE = 0;
  int OSCODE = 0;  // 32 is the sharing violation
  std::string DESCRIPTION;
  std::string OPERATION;
  std::string FILENAME;
  int SEVERITY = 2;  // above 1 an error, otherwise a warning
  bool CANRETRY = false;
  bool CANSUBSTITUTE = false;
  bool CANDEFAULT = false;
};

// The description that a record of `gencode` carries when its raiser gives none.
std::string GenericDescription(int gencode);

// A record of the runtime's own: subsystem "BASE", severity 2, the generic description.
ERROR RuntimeError(int gencode, int subcode, std::string operation = {});

// The handler's answer: nothing, a logical or a number.
using HandlerAnswer = std::variant<std::monostate, bool, double>;
using ErrorHandler = std::function<HandlerAnswer(const ERROR&)>;

// Replaces the process-wide handler; gives back the one installed before.
ErrorHandler InstallErrorHandler(ErrorHandler handler);

enum class Recovery { kSubstitute, kRetry, kFailQuietly };
struct RaiseOutcome {
  Recovery recovery;
  HandlerAnswer substitute;  // the failed operation's result, for kSubstitute
};

// Hands the record to the installed handler and carries out its answer. Inside an
// ErrorGuard the record is thrown as GuardedError instead. An answer that the record does
// not allow ends the process with the unrecoverable error 9001, an error raised while eight
// handler calls are active with 9003; an unrecoverable error shows no box and writes no log.
// A fault that escapes the handler as a C++ exception is raised again from inside it, nested.
// `at` becomes the innermost level's current line; CallSite{} leaves the lines as they are
// (for a record whose levels were reinstated).
RaiseOutcome RaiseError(const ERROR& record, CallSite at = CallSite::current());

// The thrown form of a record inside an ErrorGuard.
struct GuardedError : std::exception {
  explicit GuardedError(ERROR r) : record(std::move(r)) {}
  const char* what() const noexcept override { return record.DESCRIPTION.c_str(); }
  ERROR record;
};

// While one lives, raised records are thrown to the guarding routine instead of reaching
// the handler, so that it can clean up before it hands them on itself.
class ErrorGuard {
 public:
  ErrorGuard();
  ~ErrorGuard();
  ErrorGuard(const ErrorGuard&) = delete;
  ErrorGuard& operator=(const ErrorGuard&) = delete;
};

// The record for an exception that escaped routines of the system: std::bad_alloc as a
// memory error, a bound error for std::out_of_range, a write error (disk full, file too
// large) or else an open error with its operating-system code and file for
// std::filesystem::filesystem_error, any other with its what() as description.
ERROR RecordFromException(const std::exception_ptr& fault);

// Ends the process with status 1 and one line on standard error naming the error.
[[noreturn]] void Unrecoverable(int code, const char* description);
