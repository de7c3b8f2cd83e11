// The process-wide runtime error handler: installed by ERRORSYS before anything else runs,
// it answers the runtime errors that can be answered and turns every other one into the
// fatal report of the error log.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "comun/error_log.h"
#include "platform/call_chain.h"
#include "platform/runtime_error.h"

// Installs, in place of any handler before it, a handler that passes every runtime error
// to DEFERROR and gives back its answer.
void ERRORSYS(CallSite from = CallSite::current());

// The error text of a record: severity word, subsystem, "/" and code, two blanks and the
// description, then the file name or the operation, then the operating-system code.
std::string _GKIT_ERRORMESSAGE(const ERROR& record, CallSite from = CallSite::current());

// Replaces the severity words that open every error text ("Error" and "Warning" at start).
void _GKIT_SETERRORMSGS(const std::string& error_word, const std::string& warning_word,
                        CallSite from = CallSite::current());

// The GUI kit's fatal entry: the fatal report of the message itself, unchanged, with the
// call-stack lines beginning at the kit routine that called it. With the system's own log
// classes it does not return; a log object set in _GKIT_TXTERROR may let it return.
void MSGGKITERROR(const std::string& message, CallSite from = CallSite::current());

// The choice of the log that a routine may make: absent (the HTML log), true (the text
// log) or a log object of its own, which the handler then uses as it is. Nothing in the
// system sets it.
using TxtErrorChoice = std::variant<std::monostate, bool, std::shared_ptr<GKIT_TErrorHtml>>;
extern TxtErrorChoice _GKIT_TXTERROR;
