#include "comun/h_error.h"

#include "comun/h_error_internal.h"
#include "platform/gkit.h"

void ERRORSYS(CallSite from) {
  CallScope level("ERRORSYS", from);
  // The block is a level of its own, "(b)ERRORSYS" at the line of the statement that makes
  // it, so that the report's offset 2 leaves out exactly DEFERROR and the block.
  InstallErrorHandler([made_at = CallSite::current()](const ERROR& record) {
    ServiceLevel block("(b)ERRORSYS", static_cast<std::uint16_t>(made_at.line()),
                       UnitName(made_at));
    return DEFERROR(record, made_at);
  });
}

void MSGGKITERROR(const std::string& message, CallSite from) {
  CallScope level("MSGGKITERROR", from);
  _KILLALLTIMERS();
  _KILLALLKEYS();
  OWNERRORHANDLER()->ErrorMessage(message, 1);
}
