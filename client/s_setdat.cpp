/*
 * Looks up the format in force in a table of two-digit-year patterns, then installs the wanted
 * one. Both steps run between two SETCENT calls that switch four-digit years off and put them
 * back.
 */
#include "client/s_setdat.h"

#include <iterator>
#include <string>

#include "client/s_setcen.h"
#include "platform/argument_check.h"
#include "platform/date.h"
#include "platform/text.h"

namespace {

// Each code's format with two-digit years; the code is its place plus one.
constexpr const char* kFormats[] = {"mm/dd/yy", "dd/mm/yy", "dd.mm.yy", "yy.mm.dd", "dd-mm-yy"};
constexpr int kFormatCount = static_cast<int>(std::size(kFormats));

}  // namespace

int SET_DATE(const Value& code, CallSite from) {
  CallScope level("SET_DATE", from);
  const Number* wanted = nullptr;
  if (!code.IsNothing()) {
    wanted = NumberArgument(code, kGreaterEqualArgument);
    // Leaves before SETCENT is touched, so a rejected code changes no setting.
    if (wanted == nullptr) return 0;
  }
  bool four_digit = SETCENT(false);
  std::string format = text::Upper(date::Format());
  int old_code = 0;
  for (int i = 0; i < kFormatCount; ++i) {
    if (format == text::Upper(kFormats[i])) old_code = i + 1;
  }
  // A code such as 2.5 equals no place and installs nothing.
  for (int i = 0; wanted != nullptr && i < kFormatCount; ++i) {
    if (wanted->value == i + 1) date::SetFormat(kFormats[i]);
  }
  SETCENT(four_digit);
  return old_code;
}
