// SETCENT: whether dates show four-digit years, and the switch of that setting.
#pragma once

#include "platform/call_chain.h"
#include "platform/value.h"

// Whether today's date, written by the format in force, is ten characters long (four-digit
// years), as it was when called. A logical, or a text that begins with "ON" or "OFF" in any
// case, then sets the switch; any other value, or none, leaves it.
bool SETCENT(const Value& on = Value(), CallSite from = CallSite::current());
