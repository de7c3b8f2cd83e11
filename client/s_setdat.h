// SET_DATE: the code of the date format in force, and the switch to another one.
#pragma once

#include "platform/call_chain.h"
#include "platform/value.h"

// The code of the format in force when called: 1 "mm/dd/yy", 2 "dd/mm/yy", 3 "dd.mm.yy",
// 4 "yy.mm.dd", 5 "dd-mm-yy" (each also with four-digit years, compared without regard to
// case), 0 for any other. A code of 1 to 5 then puts its format in force, keeping the
// four-digit-year setting; any other code, or none, changes nothing. A code that is not a
// number raises an argument error.
int SET_DATE(const Value& code = Value(), CallSite from = CallSite::current());
