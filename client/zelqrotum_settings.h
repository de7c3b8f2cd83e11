// The run settings of the main unit: the settings string split into its six fields with
// their defaults, the rules that turn them into run-state values, and the settings of the
// system (environment variables with built-in defaults).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelqrotum {

// The six fields of the settings string, in their order, after the defaults.
struct RunSettings {
  std::string mode;        // 1: run mode
  std::string user;        // 2: the service user's CUIT; no default
  std::string password;    // 3: the service password
  std::string silent;      // 4: silent flag
  std::string folder_in;   // 5: input folder
  std::string folder_out;  // 6: output folder
};

// No settings string, or the empty text, asks for the usage text ("/?"). Otherwise every
// comma separates two fields, nothing is trimmed and fields after the sixth are ignored;
// settings 3 to 6 that are missing or hold an empty value take their defaults.
RunSettings SplitSettings(const std::optional<std::string>& settings,
                          const std::string& password_default);

// Setting 1, trimmed and in capitals, is a non-empty run of "/H|/?|AYUDA".
bool IsUsageRequest(std::string_view mode);

// The numeric value of setting 1: leading blanks, tabs, CRs and LFs skipped, an optional
// sign, digits with at most one decimal point; 0 when there are no digits or all are 0.
// A value beyond a double's range is an infinity or the smallest double, never 0.
double ModeNumber(std::string_view mode);

// Setting 4, trimmed, is "S", "s" or "Ss".
bool IsSilent(std::string_view silent);

// DEBUG, in capitals, is exactly "SI"; an unset variable is the empty text.
bool IsDebugOn(const std::optional<std::string>& debug);

// The folder rule: trimmed, and a folder separator appended to a value of more than one
// character that does not end in one. The empty text is the current folder.
std::string FolderText(std::string_view setting);

// Settings of the system.
std::string HostPrueba();       // ZELQROTUM_HOST_PRUEBA: the testing host[:port]
std::string HostProduccion();   // ZELQROTUM_HOST_PRODUCCION: the production host[:port]
std::string PasswordDefault();  // ZELQROTUM_PASSWORD_DEFAULT: used when setting 3 is empty
// The longest one exchange may take, in seconds: ZELQROTUM_TIMEOUT for the rate query,
// ZELQROTUM_REGISTRY_TIMEOUT for the registry download, whose archive takes longer.
long QueryDeadline();
long RegistryDeadline();

}  // namespace zelqrotum
