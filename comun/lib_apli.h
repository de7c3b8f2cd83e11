// The common application library: the maker's general routines, public to every unit.
// Arguments of a wrong kind are a fault of the caller and raise a runtime argument error.
#pragma once

#include <string>

#include "comun/fparsequw.h"
#include "platform/call_chain.h"
#include "platform/value.h"

// The description of a code in the code table open under the alias "tabg", trimmed and
// padded with 30 blanks, or the code followed by " INEXISTENTE"; cut to `width` characters
// (30 when absent). A text code is searched through the tag "tabg_coa" as kind + code, a
// number through "tabg_con" as kind + the code in 5 places. The table selection and the
// code table's order are put back; when no table was selected none is selected afterwards.
std::string DES_TABG(const Value& kind, const Value& code, const Value& width = Value(),
                     CallSite from = CallSite::current());

// "yyyymmdd" written as "yyyy-mm-dd"; a shorter text gives shorter pieces.
std::string CONVFEC(const Value& yyyymmdd, CallSite from = CallSite::current());

// The folder part of a file name with its last "\", "/" or ":", "" when there is none or
// the value is not a text.
std::string VERPATH(const Value& name, CallSite from = CallSite::current());

// Deletes the file. True when it did not exist (hidden files and non-texts count as not
// existing) or was deleted; false after a failure, reported in a warning box with an empty
// title (shown in every run) and in a line of the run's error file.
bool BORRA(const Value& name, CallSite from = CallSite::current());

// Any value as a trimmed text.
std::string CSTRT(const Value& value = Value(), CallSite from = CallSite::current());

// Every byte pair 2B E6 replaced by the byte A5 (RARO2OEM) or D1 (RARO2OEM1).
std::string RARO2OEM(const Value& text, CallSite from = CallSite::current());
std::string RARO2OEM1(const Value& text, CallSite from = CallSite::current());

// The whole part of the number a text holds, right-aligned in a width taken from the text.
std::string CONVSTRNUM2STR(const Value& text = Value(), CallSite from = CallSite::current());

// The operating-system error text of a code, in capitals; "ERROR INDETERMINADO" for a code
// without one.
std::string ERRORTXT(const Value& code = Value(), CallSite from = CallSite::current());

// A new list of the province's one-letter code and name, or " " and "INEXISTENTE".
List PROVI2AFIP(const Value& number = Value(), CallSite from = CallSite::current());

// The modulo-10 check digit (0 to 9) of a text, weight 3 on odd positions from the left.
int CALCMOD10(const Value& digits, CallSite from = CallSite::current());

// The trimmed text followed by its check digit.
std::string CODBARAFIP(const Value& digits, CallSite from = CallSite::current());
