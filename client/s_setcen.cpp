/*
 * Judges the setting by the length of today's written date before switching it, so a caller can
 * later restore the returned value.
 */
#include "client/s_setcen.h"

#include <string>

#include "platform/date.h"

bool SETCENT(const Value& on, CallSite from) {
  CallScope level("SETCENT", from);
  bool was_on = date::ToText(date::Today()).size() == 10;
  if (const bool* logical = on.As<bool>()) {
    date::SetFourDigitYears(*logical);
  } else if (const std::string* text = on.As<std::string>()) {
    date::SetFourDigitYearsFromText(*text);
  }
  return was_on;
}
