// The installed handler and its choice of the log.
#include "comun/h_error.h"
#include "comun/h_error_internal.h"
#include "platform/gkit.h"
#include "platform/table_store.h"

TxtErrorChoice _GKIT_TXTERROR;

namespace {

constexpr int kSharingViolation = 32;

// The offset that leaves DEFERROR and the block of ERRORSYS out of the call-stack lines.
constexpr int kHandlerLevels = 2;

}  // namespace

HandlerAnswer DEFERROR(const ERROR& record, CallSite from) {
  CallScope level("DEFERROR", from);
  if (record.GENCODE == EG_ZERODIV && record.CANSUBSTITUTE) return 0.0;
  if (record.GENCODE == EG_LOCK && record.CANRETRY) return true;
  if ((record.GENCODE == EG_OPEN && record.OSCODE == kSharingViolation && record.CANDEFAULT) ||
      (record.GENCODE == EG_APPENDLOCK && record.CANDEFAULT)) {
    // Tells the caller of the table open or append that another process holds the file.
    table_store::SetNetworkError(true);
    return false;
  }
  // The text first: nothing of what follows may change what the record says.
  const std::string message = _GKIT_ERRORMESSAGE(record);
  _KILLALLTIMERS();
  _KILLALLKEYS();
  OWNERRORHANDLER()->ErrorMessage(message, kHandlerLevels);
  // Only a log object of the caller's own comes back here.
  return false;
}

std::shared_ptr<GKIT_TErrorHtml> OWNERRORHANDLER(CallSite from) {
  CallScope level("OWNERRORHANDLER", from);
  if (const bool* text_log = std::get_if<bool>(&_GKIT_TXTERROR); text_log && *text_log) {
    auto log = std::make_shared<GKIT_TErrorTxt>();
    log->New();
    return log;
  }
  if (const auto* own = std::get_if<std::shared_ptr<GKIT_TErrorHtml>>(&_GKIT_TXTERROR);
      own && *own) {
    return *own;
  }
  auto log = std::make_shared<GKIT_TErrorHtml>();
  log->New();
  return log;
}
