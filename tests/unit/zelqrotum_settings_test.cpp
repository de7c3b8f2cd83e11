/*
 * Checks how the client's comma-separated settings text and its environment variables are read.
 * SplitSettings cuts the text into a RunSettings, and the other functions interpret single values:
 * the mode, the silent flag, a folder. The host, password and deadline functions take their value
 * from the environment at each call, so a test can change a variable and read again within one
 * process.
 */
#include "client/zelqrotum_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/files.h"
#include "support/test_platform.h"

namespace {

using zelqrotum::RunSettings;

// Puts the members in the order of the settings text, so one comparison covers them all and a
// failure prints the whole list.
std::vector<std::string> Fields(const RunSettings& s) {
  return {s.mode, s.user, s.password, s.silent, s.folder_in, s.folder_out};
}

TEST(ZelqrotumSettings, SplitAndDefaults) {
  // Only a missing or empty text gives the mode "/?"; in ",x" the mode stays empty. A password,
  // silent flag or folder of nothing but blanks or tabs takes its default, while other values keep
  // their blanks, as " abc " does. Fields after the sixth are ignored.
  struct Case {
    std::optional<std::string> settings;
    std::vector<std::string> fields;
  } cases[] = {
      {std::nullopt, {"/?", "", "pw", "S", "", ""}},
      {"", {"/?", "", "pw", "S", "", ""}},
      {"   ", {"   ", "", "pw", "S", "", ""}},
      {"0,33123456789", {"0", "33123456789", "pw", "S", "", ""}},
      {"0,,,,,", {"0", "", "pw", "S", "", ""}},
      {"1,2,3,4,5,6,7,8", {"1", "2", "3", "4", "5", "6"}},
      {",x", {"", "x", "pw", "S", "", ""}},
      {"0,u,   ,  ,\t, ", {"0", "u", "pw", "S", "", ""}},
      {"0, u , abc ,N, in , out ", {"0", " u ", " abc ", "N", " in ", " out "}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fields(zelqrotum::SplitSettings(c.settings, "pw")), c.fields)
        << c.settings.value_or("(none)");
  }
}

TEST(ZelqrotumSettings, UsageRequest) {
  // After trimming and without regard to case, any piece of "/H|/?|AYUDA" asks for the usage text,
  // even "|" or "yuda". Blank modes do not, nor does "AYUDAS", which is longer than the word in
  // the list.
  for (const char* mode :
       {"/?", "/h", "/H", "AYUDA", "ayuda", "h", "yuda", "?", "|", "/", "A", "H|/", " /? "}) {
    EXPECT_TRUE(zelqrotum::IsUsageRequest(mode)) << mode;
  }
  for (const char* mode : {"", "   ", "0", "1", "/x", "help", "AYUDAS"}) {
    EXPECT_FALSE(zelqrotum::IsUsageRequest(mode)) << mode;
  }
}

TEST(ZelqrotumSettings, ModeNumber) {
  // The number at the start counts, after blanks, tabs and line ends, and reading stops at the
  // first character that does not fit: "1.2.3" gives 1.2, and "1e5" gives 1 because exponents are
  // not read. With no digit at the start the value is 0.
  struct Case {
    const char* mode;
    double value;
  } cases[] = {
      {"", 0},   {"abc", 0},     {"0", 0},       {" 0", 0},  {"-0", 0},  {"+", 0},     {".", 0},
      {"1", 1},  {" 1", 1},      {"\t\r\n2", 2}, {"-1", -1}, {"+3", 3},  {"0.5", 0.5}, {".5", 0.5},
      {"1.", 1}, {"1.2.3", 1.2}, {"7x", 7},      {"1e5", 1}, {"1,5", 1}, {"x1", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(zelqrotum::ModeNumber(c.mode), c.value) << c.mode;
}

// Beyond what a double holds, a value with a non-zero digit stays non-zero: production.
TEST(ZelqrotumSettings, ModeNumberOfManyDigits) {
  // With 400 zeros, "1" and the zeros lie above the largest double, about 1.8e308, and "0.", the
  // zeros and "1" lie below the smallest one; neither may turn into 0. In the last case the 1
  // follows an "x" and is no longer part of the number.
  const std::string zeros(400, '0');
  struct Case {
    std::string mode;
    bool zero;
  } cases[] = {
      {"1" + zeros, false},        {"-1" + zeros, false},       {" 9" + zeros + "x", false},
      {"0." + zeros + "1", false}, {"-." + zeros + "5", false}, {zeros, true},
      {zeros + "." + zeros, true}, {"0." + zeros + "x1", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zelqrotum::ModeNumber(c.mode) == 0, c.zero) << c.mode.substr(0, 8) << c.mode.size();
  }
}

TEST(ZelqrotumSettings, SilentFlag) {
  // This is not a plain comparison without case: "Ss" is silent, but "SS" and "sS" are not.
  for (const char* flag : {"S", "s", " S ", "Ss", "\tS"}) {
    EXPECT_TRUE(zelqrotum::IsSilent(flag)) << flag;
  }
  for (const char* flag : {"", "N", "SI", "si", "SS", "x", "sS"}) {
    EXPECT_FALSE(zelqrotum::IsSilent(flag)) << flag;
  }
}

TEST(ZelqrotumSettings, DebugFlag) {
  // Case is ignored but blanks are not: " SI" is off, whereas IsSilent accepts " S ".
  for (const char* value : {"SI", "si", "Si", "sI"}) EXPECT_TRUE(zelqrotum::IsDebugOn(value));
  for (const char* value : {"", "S", "SI ", " SI", "SIS", "NO"}) {
    EXPECT_FALSE(zelqrotum::IsDebugOn(value)) << value;
  }
  EXPECT_FALSE(zelqrotum::IsDebugOn(std::nullopt));
}

TEST(ZelqrotumSettings, FolderRule) {
  // The setting is trimmed and gets a separator at its end unless it has one. A single character
  // stays as it is, so "c" remains "c" while "c:" becomes "c:/".
  struct Case {
    const char* setting;
    const char* folder;
  } cases[] = {
      {"in", "in/"}, {"in/", "in/"}, {"  in  ", "in/"},
      {"c:", "c:/"}, {"c", "c"},     {"/", "/"},
      {"", ""},      {"   ", ""},    {"/tmp/a b", "/tmp/a b/"},
  };
  // Written with "/", the system's separator in each.
  auto native = [](std::string text) {
    std::replace(text.begin(), text.end(), '/', files::kFolderSeparator);
    return text;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zelqrotum::FolderText(native(c.setting)), native(c.folder)) << c.setting;
  }
}

TEST(ZelqrotumSettings, SystemSettingsAndDefaults) {
  struct Case {
    const char* variable;
    std::string (*read)();
    const char* fallback;
  } cases[] = {
      {"ZELQROTUM_HOST_PRUEBA", zelqrotum::HostPrueba, "dfe.test.arba.gov.ar"},
      {"ZELQROTUM_HOST_PRODUCCION", zelqrotum::HostProduccion, "dfe.arba.gov.ar"},
      {"ZELQROTUM_PASSWORD_DEFAULT", zelqrotum::PasswordDefault, "583917"},
  };
  for (const Case& c : cases) {
    test_platform::UnsetVariable(c.variable);
    EXPECT_EQ(c.read(), c.fallback) << c.variable;
    // An empty variable must act like a missing one; on Windows setting it to "" removes it, so
    // there both steps test the same state.
    test_platform::SetVariable(c.variable, "");
    EXPECT_EQ(c.read(), c.fallback) << c.variable;
    test_platform::SetVariable(c.variable, "localhost:8443");
    EXPECT_EQ(c.read(), "localhost:8443") << c.variable;
    test_platform::UnsetVariable(c.variable);
  }
}

// A deadline is a whole number of seconds above 0; anything else takes the default.
TEST(ZelqrotumSettings, Deadlines) {
  struct Case {
    const char* variable;
    long (*read)();
    long fallback;
  } cases[] = {
      {"ZELQROTUM_TIMEOUT", zelqrotum::QueryDeadline, 300},
      {"ZELQROTUM_REGISTRY_TIMEOUT", zelqrotum::RegistryDeadline, 3600},
  };
  for (const Case& c : cases) {
    test_platform::UnsetVariable(c.variable);
    EXPECT_EQ(c.read(), c.fallback) << c.variable;
    // The whole value must be digits, so "2s" and " 2" are refused rather than read as 2. The last
    // value, near 1e20, is beyond a 64-bit long and takes the default too.
    for (const char* value : {"", "0", "-5", "2s", " 2", "1.5", "99999999999999999999"}) {
      test_platform::SetVariable(c.variable, value);
      EXPECT_EQ(c.read(), c.fallback) << c.variable << "=" << value;
    }
    test_platform::SetVariable(c.variable, "2");
    EXPECT_EQ(c.read(), 2) << c.variable;
    test_platform::UnsetVariable(c.variable);
  }
}

}  // namespace
