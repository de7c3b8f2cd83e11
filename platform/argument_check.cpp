/*
 * Checks an argument's kind by asking the Value for a pointer to the wanted type. When none comes
 * back, the check's subcode and operation go into a RuntimeError raised at the caller's statement,
 * and the caller gets nullptr.
 */
#include "platform/argument_check.h"

#include "platform/runtime_error.h"

void RaiseArgumentError(const ArgumentCheck& check, CallSite at) {
  RaiseError(RuntimeError(EG_ARG, check.subcode, check.operation), at);
}

const std::string* TextArgument(const Value& value, const ArgumentCheck& check, CallSite at) {
  const std::string* text = value.As<std::string>();
  if (text == nullptr) RaiseArgumentError(check, at);
  return text;
}

const Number* NumberArgument(const Value& value, const ArgumentCheck& check, CallSite at) {
  const Number* number = value.As<Number>();
  if (number == nullptr) RaiseArgumentError(check, at);
  return number;
}
