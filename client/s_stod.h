// STOD: an eight-digit year-month-day text as a date, whatever date format is in force.
#pragma once

#include "platform/call_chain.h"
#include "platform/date.h"
#include "platform/value.h"

// The date of "yyyymmdd" (characters after the eighth are ignored), or the empty date when
// it names none. The format in force is put back when it is one of SET_DATE's five;
// otherwise month/day/year, with the four-digit-year setting of before, stays in force. A value
// that is not a text raises an argument error.
date::Date STOD(const Value& yyyymmdd, CallSite from = CallSite::current());
