#include "platform/runtime_error.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/os_error.h"

namespace {

constexpr int kMaxActiveHandlerCalls = 8;

struct RuntimeState {
  ErrorHandler handler;
  int active_handler_calls = 0;
  int guards = 0;
};

RuntimeState& State() {
  static RuntimeState state;
  return state;
}

bool Is(const HandlerAnswer& answer, bool value) {
  const bool* logical = std::get_if<bool>(&answer);
  return logical != nullptr && *logical == value;
}

// Counts a handler call as active for its lifetime, also when it ends in an exception.
class ActiveHandlerCall {
 public:
  explicit ActiveHandlerCall(int& count) : count_(count) { ++count_; }
  ~ActiveHandlerCall() { --count_; }
  ActiveHandlerCall(const ActiveHandlerCall&) = delete;
  ActiveHandlerCall& operator=(const ActiveHandlerCall&) = delete;

 private:
  int& count_;
};

HandlerAnswer CallHandler(const ERROR& record) {
  RuntimeState& state = State();
  if (!state.handler) return {};
  ActiveHandlerCall active(state.active_handler_calls);
  try {
    return state.handler(record);
  } catch (...) {
    // A fault inside the handler is an error raised while it runs: it enters the handler
    // again, nested, and the call that failed has no answer to give. The nested report
    // blames the levels where the fault arose, which the unwinding has left, and lists the
    // first fault's levels after them.
    ERROR nested = RecordFromException(std::current_exception());
    ReinstatedLevels where_it_arose(TakeUnwoundChain());
    RaiseError(nested, CallSite{});
    return {};
  }
}

// Space, quota and size faults arise only while a file is written; every other failure of
// a file operation is reported as a failure to open it.
bool IsWriteFailure(const std::error_code& code) {
  return code == std::errc::no_space_on_device || code == std::errc::file_too_large;
}

}  // namespace

std::string GenericDescription(int gencode) {
  switch (gencode) {
    case EG_ARG:
      return "Argument error";
    case EG_BOUND:
      return "Bound error";
    case EG_ZERODIV:
      return "Zero divisor";
    case EG_MEM:
      return "Memory error";
    case EG_NOMETHOD:
      return "No exported method";
    case EG_NOVAR:
      return "Variable does not exist";
    case EG_NOALIAS:
      return "Alias does not exist";
    case EG_CREATE:
      return "Create error";
    case EG_OPEN:
      return "Open error";
    case EG_WRITE:
      return "Write error";
    case EG_APPENDLOCK:
      return "Append lock failed";
    case EG_LOCK:
      return "Lock Failure";
    default:
      return {};
  }
}

ERROR RuntimeError(int gencode, int subcode, std::string operation) {
  ERROR record;
  record.GENCODE = gencode;
  record.SUBCODE = subcode;
  record.DESCRIPTION = GenericDescription(gencode);
  record.OPERATION = std::move(operation);
  return record;
}

ErrorHandler InstallErrorHandler(ErrorHandler handler) {
  return std::exchange(State().handler, std::move(handler));
}

RaiseOutcome RaiseError(const ERROR& record, CallSite at) {
  NoteLine(at);
  RuntimeState& state = State();
  if (state.guards > 0) throw GuardedError(record);
  if (state.active_handler_calls >= kMaxActiveHandlerCalls) {
    Unrecoverable(9003, "Too many recursive error handler calls");
  }
  const HandlerAnswer answer = CallHandler(record);
  if (record.CANSUBSTITUTE) return {Recovery::kSubstitute, answer};
  if (record.CANRETRY && Is(answer, true)) return {Recovery::kRetry, {}};
  if (record.CANDEFAULT && Is(answer, false)) return {Recovery::kFailQuietly, {}};
  Unrecoverable(9001, "Error recovery failure");
}

ErrorGuard::ErrorGuard() {
  ++State().guards;
}
ErrorGuard::~ErrorGuard() {
  --State().guards;
}

ERROR RecordFromException(const std::exception_ptr& fault) {
  try {
    std::rethrow_exception(fault);
  } catch (const GuardedError& guarded) {
    return guarded.record;
  } catch (const std::bad_alloc&) {
    return RuntimeError(EG_MEM, 0);
  } catch (const std::out_of_range& e) {
    return RuntimeError(EG_BOUND, 0, e.what());
  } catch (const std::filesystem::filesystem_error& e) {
    ERROR record = RuntimeError(IsWriteFailure(e.code()) ? EG_WRITE : EG_OPEN, 0, e.what());
    record.OSCODE = os_error::FileErrorCode(e.code());
    record.FILENAME = e.path1().string();
    return record;
  } catch (const std::exception& e) {
    ERROR record;
    record.DESCRIPTION = e.what();
    return record;
  } catch (...) {
    ERROR record;
    record.DESCRIPTION = "Unknown exception";
    return record;
  }
}

void Unrecoverable(int code, const char* description) {
  std::fprintf(stderr, "Unrecoverable error %d: %s\n", code, description);
  std::fflush(nullptr);
  std::_Exit(1);
}
