// The common library's routines with any text, and CSTRT and the number lookups with any
// value of the kinds they take.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "comun/lib_apli.h"
#include "platform/text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::Expect;
using fuzz_support::IsBlank;

// `count` bytes from `first`, fewer where the text ends.
std::string Piece(const std::string& text, size_t first, size_t count) {
  // std::string::substr throws when the start lies beyond the end, so a short text has to be
  // caught first.
  return first < text.size() ? text.substr(first, count) : std::string();
}

// NaN and the infinities have cases of their own because ConsumeFloatingPoint gives finite values
// only. The 64-bit integers add whole numbers, rounded where a double can't hold them exactly.
double AnyDouble(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return input.ConsumeBool() ? std::numeric_limits<double>::infinity()
                                 : -std::numeric_limits<double>::infinity();
    case 2:
      return input.ConsumeIntegral<std::int64_t>();
    default:
      return input.ConsumeFloatingPoint<double>();
  }
}

date::Date AnyDate(FuzzedDataProvider& input) {
  // Nothing limits the three numbers, so month 0 or a negative year can occur. The braces fix the
  // order of the draws from left to right, which lets a saved input rebuild the same date.
  return {input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>()};
}

// A value of any kind. A number carries at most as many decimals as a double's exact decimal
// form can have.
Value AnyValue(FuzzedDataProvider& input) {
  // The default label takes 11; a further kind needs its own case and a higher upper bound here.
  switch (input.ConsumeIntegralInRange(0, 11)) {
    case 0:
      return Value();
    case 1:
      return Value(input.ConsumeRandomLengthString(64));
    case 2:
      return Value(Number{AnyDouble(input), input.ConsumeIntegralInRange(-8, 1100)});
    case 3:
      return Value(AnyDate(input));
    case 4:
      return Value(Timestamp{AnyDate(input), input.ConsumeIntegral<std::int64_t>()});
    case 5:
      return Value(input.ConsumeBool());
    case 6:
      return Value(List(input.ConsumeIntegralInRange(0, 4)));
    case 7:
      return Value(KeyedList(input.ConsumeIntegralInRange(0, 4)));
    case 8:
      return Value(CodeBlock{});
    case 9:
      return Value(Object{input.ConsumeRandomLengthString(16)});
    case 10:
      return Value(FunctionReference{input.ConsumeRandomLengthString(16)});
    default:
      return Value(Pointer{});
  }
}

void CheckConversions(const std::string& text) {
  // "20240315" must become "2024-03-15". Both hyphens stay when the text is short: "2024" gives
  // "2024--".
  Expect(CONVFEC(text) == Piece(text, 0, 4) + "-" + Piece(text, 4, 2) + "-" + Piece(text, 6, 2),
         "CONVFEC puts a hyphen after the year and after the month");

  const std::string folder = VERPATH(text);
  // An empty folder passes, while one longer than the text fails, since compare then sees texts of
  // different length.
  Expect(text.compare(0, folder.size(), folder) == 0, "VERPATH gives the front of the name");
  Expect(folder.empty() || std::string("\\/:").find(folder.back()) != std::string::npos,
         "VERPATH ends at a separator");

  for (const std::string& repaired : {RARO2OEM(text), RARO2OEM1(text)}) {
    Expect(repaired.find("\x2B\xE6") == std::string::npos, "the garbled letter is repaired");
  }

  const std::string number = CONVSTRNUM2STR(text);
  Expect(!number.empty(), "CONVSTRNUM2STR gives a width of at least one");
  const size_t digits = number.find_first_not_of(' ');
  // Has to come before number[digits] is read, as the index would be npos for a text of blanks.
  Expect(digits != std::string::npos, "CONVSTRNUM2STR is never all blanks");
  const bool stars = number.find_first_not_of('*') == std::string::npos;
  const size_t first_digit = number[digits] == '-' ? digits + 1 : digits;
  // For "  -42" the first non-blank is at 2 and the digits start at 3; from there on a blank, a
  // second sign or a decimal point fails.
  const bool aligned = number.find_first_not_of("0123456789", first_digit) == std::string::npos;
  Expect(stars || aligned, "CONVSTRNUM2STR is a right-aligned whole number or asterisks");

  const int check = CALCMOD10(text);
  Expect(check >= 0 && check <= 9, "a check digit is one digit");
  const std::string trimmed = text::Trimmed(text);
  // The digit is computed from the trimmed text, not from the raw one. The range check above
  // ensures that adding it to '0' gives a single digit character.
  Expect(CODBARAFIP(text) == trimmed + static_cast<char>('0' + CALCMOD10(trimmed)),
         "CODBARAFIP appends the check digit of the trimmed text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const Value value = AnyValue(input);
  const std::string shown = CSTRT(value);
  // The two ends are held to different rules: no blank, tab, CR or LF may lead, but only a blank
  // is refused at the end. An empty result is let through first because it has no front or back.
  Expect(shown.empty() || (!IsBlank(shown.front()) && shown.back() != ' '),
         "CSTRT gives a trimmed text");
  // Either the empty value or a number without decimals, which may still be NaN, infinite or far
  // outside the known codes; both lookups must answer even then.
  const Value code = input.ConsumeBool() ? Value() : Value(Number{AnyDouble(input), 0});
  Expect(!ERRORTXT(code).empty(), "every code has a text");
  Expect(PROVI2AFIP(code).size() == 2, "a province is a letter and a name");
  // Takes all the bytes that are left, so every other draw must come before it.
  CheckConversions(input.ConsumeRemainingBytesAsString());
  return 0;
}
