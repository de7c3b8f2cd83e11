/*
 * Turns the comma-separated settings text and the environment variables into the values a run
 * works with. SplitSettings cuts the text into fields and fills in defaults, but leaves the mode,
 * silent flag and folders as raw text; separate functions then interpret each of them. Nothing is
 * kept between calls, and the system settings are asked of the environment module each time.
 */
#include "client/zelqrotum_settings.h"

#include <charconv>
#include <limits>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zelqrotum {
namespace {

constexpr int kSettingCount = 6;

// Starts with one empty field, so text without a comma still yields a field. Two commas in a row
// give an empty one: "0,,x" becomes "0", "" and "x". The comma that would open a seventh field
// ends the scan.
std::vector<std::string> FieldsOf(const std::string& settings) {
  std::vector<std::string> fields(1);
  for (char c : settings) {
    if (c == ',') {
      if (fields.size() == kSettingCount) break;
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::string ValueOrDefault(const std::vector<std::string>& fields, size_t index,
                           const std::string& fallback) {
  if (index >= fields.size() || text::IsEmptyValue(fields[index])) return fallback;
  return fields[index];
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

RunSettings SplitSettings(const std::optional<std::string>& settings,
                          const std::string& password_default) {
  // Both branches give at least one field, which keeps fields[0] valid below.
  std::vector<std::string> fields =
      settings && !settings->empty() ? FieldsOf(*settings) : std::vector<std::string>{"/?"};
  RunSettings run;
  run.mode = fields[0];
  if (fields.size() > 1) run.user = fields[1];
  run.password = ValueOrDefault(fields, 2, password_default);
  run.silent = ValueOrDefault(fields, 3, "S");
  run.folder_in = ValueOrDefault(fields, 4, "");
  run.folder_out = ValueOrDefault(fields, 5, "");
  return run;
}

// A piece of the list is enough: "ayu" becomes "AYU" and counts.
bool IsUsageRequest(std::string_view mode) {
  return text::IsRunOf(text::Upper(text::Trimmed(mode)), "/H|/?|AYUDA");
}

// Reading stops at the first character that does not fit, and what came before it still counts:
// "-2.5.1" gives -2.5 and "1e5" gives 1.
double ModeNumber(std::string_view mode) {
  size_t at = 0;
  while (at < mode.size() &&
         (mode[at] == ' ' || mode[at] == '\t' || mode[at] == '\r' || mode[at] == '\n')) {
    ++at;
  }
  bool negative = false;
  if (at < mode.size() && (mode[at] == '+' || mode[at] == '-')) negative = mode[at++] == '-';
  // The number's own characters are taken first, so that the conversion never sees a
  // locale's decimal comma or an exponent.
  std::string number;
  bool seen_point = false;
  bool seen_digit = false;
  for (; at < mode.size(); ++at) {
    char c = mode[at];
    if (IsDigit(c)) {
      seen_digit = true;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
    number += c;
  }
  // This return also keeps number.back() off an empty string, as with "-" or "abc".
  if (!seen_digit) return 0;
  if (number.back() == '.') number.pop_back();
  double value = 0;
  std::from_chars_result parsed =
      std::from_chars(number.data(), number.data() + number.size(), value);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Beyond what a double holds, but not 0: a non-zero digit is there.
    bool large = number.find_first_of("123456789") < number.find('.');
    // Without a point the second find gives npos, which exceeds any digit position, so a very long
    // whole number is large. In "0.00...01" the first non-zero digit stands behind the point, so
    // the value is tiny.
    value =
        large ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::denorm_min();
  }
  return negative ? -value : value;
}

bool IsSilent(std::string_view silent) {
  return text::IsRunOf(text::Trimmed(silent), "Ss");
}

// Not trimmed, unlike the silent flag: "si" turns debugging on, "SI " does not.
bool IsDebugOn(const std::optional<std::string>& debug) {
  return text::Upper(debug.value_or(std::string())) == "SI";
}

std::string FolderText(std::string_view setting) {
  std::string folder = text::Trimmed(setting);
  if (folder.size() > 1 && folder.back() != files::kFolderSeparator) {
    folder += files::kFolderSeparator;
  }
  return folder;
}

std::string HostPrueba() {
  return environment::Setting("ZELQROTUM_HOST_PRUEBA", "dfe.test.arba.gov.ar");
}

std::string HostProduccion() {
  return environment::Setting("ZELQROTUM_HOST_PRODUCCION", "dfe.arba.gov.ar");
}

std::string PasswordDefault() {
  return environment::Setting("ZELQROTUM_PASSWORD_DEFAULT", "583917");
}

long QueryDeadline() {
  return environment::Seconds("ZELQROTUM_TIMEOUT", 300);
}

long RegistryDeadline() {
  return environment::Seconds("ZELQROTUM_REGISTRY_TIMEOUT", 3600);
}

}  // namespace zelqrotum
