/*
 * Rearranges the text into month/day/year and parses it while SET_DATE holds code 1.
 */
#include "client/s_stod.h"

#include <string>

#include "client/s_setdat.h"
#include "platform/argument_check.h"
#include "platform/text.h"

date::Date STOD(const Value& yyyymmdd, CallSite from) {
  CallScope level("STOD", from);
  const std::string* text = TextArgument(yyyymmdd, kSubstrArgument);
  if (text == nullptr) return {};
  int old_code = SET_DATE(1);
  // "20240315" becomes "03/15/2024", which reads correctly only under the format just set.
  date::Date result = date::FromText(text::Part(*text, 4, 2) + "/" + text::Part(*text, 6, 2) + "/" +
                                     text::Part(*text, 0, 4));
  SET_DATE(old_code);
  return result;
}
