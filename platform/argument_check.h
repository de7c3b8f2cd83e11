// The runtime's argument errors: a routine that gets a value of the wrong kind raises the
// error of the built-in that would reject it (subsystem "BASE", generic code EG_ARG).
#pragma once

#include <string>

#include "platform/call_chain.h"
#include "platform/value.h"

// Subcodes and operations of the built-ins whose argument errors the routines raise.
struct ArgumentCheck {
  int subcode;
  const char* operation;
};
inline constexpr ArgumentCheck kExactlyEqualArgument{1070, "=="};
inline constexpr ArgumentCheck kGreaterEqualArgument{1076, ">="};
inline constexpr ArgumentCheck kPlusArgument{1081, "+"};
inline constexpr ArgumentCheck kValArgument{1098, "VAL"};
inline constexpr ArgumentCheck kStrArgument{1099, "STR"};
inline constexpr ArgumentCheck kSubstrArgument{1110, "SUBSTR"};
inline constexpr ArgumentCheck kLenArgument{1111, "LEN"};
inline constexpr ArgumentCheck kLeftArgument{1124, "LEFT"};
inline constexpr ArgumentCheck kStrtranArgument{1126, "STRTRAN"};
inline constexpr ArgumentCheck kAlltrimArgument{2022, "ALLTRIM"};

// Raises the argument error; `at` is the statement that fails.
void RaiseArgumentError(const ArgumentCheck& check, CallSite at = CallSite::current());

// The text, or nullptr after raising the argument error for any other kind.
const std::string* TextArgument(const Value& value, const ArgumentCheck& check,
                                CallSite at = CallSite::current());
// The number, or nullptr after raising the argument error for any other kind.
const Number* NumberArgument(const Value& value, const ArgumentCheck& check,
                             CallSite at = CallSite::current());
