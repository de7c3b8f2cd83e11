// The handler's own routines, visible to the unit's files and its tests only.
#pragma once

#include <memory>

#include "comun/error_log.h"
#include "platform/call_chain.h"
#include "platform/runtime_error.h"

// The installed handler's decision on one record: the number 0 for a zero divisor that may
// be substituted, true for a lock failure that may be retried, false (with the network
// error flag set) for a sharing violation on open or an append-lock failure that may fail
// quietly; every other record takes the fatal report, which does not return.
HandlerAnswer DEFERROR(const ERROR& record, CallSite from = CallSite::current());

// A new log object set up by New (the text log when _GKIT_TXTERROR holds true, else the
// HTML log), or the object that _GKIT_TXTERROR holds, as it is.
std::shared_ptr<GKIT_TErrorHtml> OWNERRORHANDLER(CallSite from = CallSite::current());
