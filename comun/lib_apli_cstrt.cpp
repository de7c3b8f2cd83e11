// CSTRT: any value as a trimmed text.
#include <cstdio>
#include <string>
#include <type_traits>

#include "comun/lib_apli.h"
#include "platform/text.h"

namespace {

// The width is a minimum: 7 in 2 places gives "07", while a longer number keeps all its digits.
// The buffer holds the longest long long, but not a much larger width.
std::string Digits(long long number, int width) {
  char out[32];
  std::snprintf(out, sizeof out, "%0*lld", width, number);
  return out;
}

std::string NumberText(const Number& number) {
  // Negative zero has no sign of its own.
  double value = number.value == 0 ? 0.0 : number.value;
  int decimals = number.decimals < 0 ? 0 : number.decimals;
  // The first call only measures. The string gets one byte more for the terminating zero that the
  // second call writes, and pop_back removes it again: 1.5 with 2 decimals measures 4, takes 5
  // bytes and ends as "1.50".
  int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string out(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(out.data(), out.size(), "%.*f", decimals, value);
  out.pop_back();
  return out;
}

std::string DateDigits(const date::Date& d) {
  return Digits(d.year, 4) + Digits(d.month, 2) + Digits(d.day, 2);
}

// Date and time with the time's trailing zeros left out: milliseconds, then the point, then
// seconds of "00".
std::string ShortForm(const Timestamp& timestamp) {
  std::string date_part;
  if (!timestamp.date.IsEmpty()) {
    const date::Date& d = timestamp.date;
    date_part = Digits(d.year, 4) + "-" + Digits(d.month, 2) + "-" + Digits(d.day, 2);
  }
  // Midnight is not written beside a date, so such a timestamp reads like the date alone; without
  // a date as well, "00:00" keeps the text from being empty.
  if (timestamp.milliseconds == 0) return date_part.empty() ? "00:00" : date_part;

  long long ms = timestamp.milliseconds;
  // The hours are not reduced modulo 24. For example, 45296500 ms gives "12:34", seconds "56" and
  // fraction "500", which is cut to "5", so the time becomes "12:34:56.5"; 45240000 ms stays
  // "12:34".
  std::string time = Digits(ms / 3600000, 2) + ":" + Digits(ms / 60000 % 60, 2);
  std::string seconds = Digits(ms / 1000 % 60, 2);
  std::string fraction = Digits(ms % 1000, 3);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // A remaining fraction forces the seconds out even when they are "00", since it would have
  // nothing to follow otherwise: 500 ms gives "00:00:00.5".
  if (!fraction.empty()) {
    time += ":" + seconds + "." + fraction;
  } else if (seconds != "00") {
    time += ":" + seconds;
  }
  return date_part.empty() ? time : date_part + " " + time;
}

std::string Untrimmed(const Value& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return "NIL";
        } else if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, Number>) {
          return NumberText(v);
        } else if constexpr (std::is_same_v<T, date::Date>) {
          return "0d" + DateDigits(v);
        } else if constexpr (std::is_same_v<T, Timestamp>) {
          return "t\"" + ShortForm(v) + "\"";
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? ".T." : ".F.";
        } else if constexpr (std::is_same_v<T, List>) {
          return "{ Array of " + std::to_string(v.size()) + " Items }";
        } else if constexpr (std::is_same_v<T, KeyedList>) {
          return "{ Hash of " + std::to_string(v.size()) + " Items }";
        } else if constexpr (std::is_same_v<T, CodeBlock>) {
          return "{|| ... }";
        } else if constexpr (std::is_same_v<T, Object>) {
          return "{ " + v.class_name + " Object }";
        } else if constexpr (std::is_same_v<T, FunctionReference>) {
          return "@" + v.name + "()";
        } else {
          // The last branch takes whatever is left over, so the assertion stops the build when a
          // new kind is added to Value without a branch here, instead of letting it print as a
          // pointer.
          static_assert(std::is_same_v<T, Pointer>);
          return "<pointer>";
        }
      },
      value.storage());
}

}  // namespace

// Trimming comes after the conversion, so it reaches the ends of a plain text but not blanks
// enclosed by the marks that other kinds are wrapped in.
std::string CSTRT(const Value& value, CallSite from) {
  CallScope level("CSTRT", from);
  return text::Trimmed(Untrimmed(value));
}
