// The library's text conversions: CONVFEC, VERPATH, RARO2OEM, RARO2OEM1, CONVSTRNUM2STR.
#include <cstdlib>
#include <string>
#include <string_view>

#include "comun/lib_apli.h"
#include "platform/argument_check.h"
#include "platform/text.h"

namespace {

std::string WithoutGarbledLetter(const std::string& text, char replacement) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x2B' && i + 1 < text.size() && text[i + 1] == '\xE6') {
      out += replacement;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The number at the start of a text, as the runtime reads it: leading blanks, tabs, CRs and
// LFs, a sign, digits, a point and more digits; its whole part kept as exact digits.
struct NumberRead {
  bool negative = false;
  std::string whole_digits;  // without leading zeros, empty for a whole part of 0
  double value = 0;
};

NumberRead ReadNumber(std::string_view text) {
  NumberRead number;
  size_t i = 0;
  while (i < text.size() &&
         (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) {
    ++i;
  }
  size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) number.negative = text[i++] == '-';
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    if (!number.whole_digits.empty() || text[i] != '0') number.whole_digits += text[i];
  }
  // The fraction counts for the number read but not for its whole part.
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  std::string read(text.substr(start, i - start));
  number.value = std::strtod(read.c_str(), nullptr);
  return number;
}

// The width of CONVSTRNUM2STR's result, chosen by the shape of the text.
int ResultWidth(std::string_view text, double value) {
  size_t point = text.find('.');
  size_t before = point == std::string_view::npos ? text.size() : point;
  size_t after = point == std::string_view::npos ? 0 : text.size() - point - 1;
  if (before > 10) return value > 9999999999.0 || value < -999999999.0 ? 20 : 10;
  if (after == 0) return text.empty() ? 10 : static_cast<int>(text.size());
  if (before == 0) return 1;
  if (before == 1 && text[0] == '-' && value != 0) return 2;
  return static_cast<int>(before);
}

}  // namespace

std::string CONVFEC(const Value& yyyymmdd, CallSite from) {
  CallScope level("CONVFEC", from);
  const std::string* text = TextArgument(yyyymmdd, kSubstrArgument);
  if (text == nullptr) return {};
  return text::Part(*text, 0, 4) + "-" + text::Part(*text, 4, 2) + "-" + text::Part(*text, 6, 2);
}

std::string VERPATH(const Value& name, CallSite from) {
  CallScope level("VERPATH", from);
  constexpr size_t kExamined = 263;
  const std::string* text = name.As<std::string>();
  if (text == nullptr) return {};
  std::string_view examined(*text);
  examined = examined.substr(0, examined.find('\0')).substr(0, kExamined);
  size_t separator = examined.find_last_of("\\/:");
  if (separator == std::string_view::npos) return {};
  return text->substr(0, separator + 1);
}

std::string RARO2OEM(const Value& text, CallSite from) {
  CallScope level("RARO2OEM", from);
  const std::string* bytes = TextArgument(text, kStrtranArgument);
  return bytes ? WithoutGarbledLetter(*bytes, '\xA5') : std::string();
}

std::string RARO2OEM1(const Value& text, CallSite from) {
  CallScope level("RARO2OEM1", from);
  const std::string* bytes = TextArgument(text, kStrtranArgument);
  return bytes ? WithoutGarbledLetter(*bytes, '\xD1') : std::string();
}

std::string CONVSTRNUM2STR(const Value& text, CallSite from) {
  CallScope level("CONVSTRNUM2STR", from);
  std::string source = "0";
  if (!text.IsNothing()) {
    const std::string* given = TextArgument(text, kValArgument);
    if (given == nullptr) return {};
    source = *given;
  }
  NumberRead number = ReadNumber(source);
  int width = ResultWidth(source, number.value);
  std::string digits = number.whole_digits.empty() ? "0" : number.whole_digits;
  if (number.negative && !number.whole_digits.empty()) digits.insert(0, "-");
  if (digits.size() > static_cast<size_t>(width)) return std::string(width, '*');
  return std::string(width - digits.size(), ' ') + digits;
}
