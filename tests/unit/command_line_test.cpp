/*
 * Checks how a raw command line is cut into arguments and which of them is taken as the settings.
 * Each test walks a table of inputs with the expected result.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/start_up.h"

namespace {

using Arguments = std::vector<std::string>;

// Blanks and tabs outside quotes part the arguments, and a run of them counts as one. Quotes group
// text and are dropped: a""b gives ab, and "" alone gives an empty argument.
TEST(CommandLine, SplitsByWindowsRule) {
  struct Case {
    const char* line;
    Arguments arguments;
  } cases[] = {
      {R"(zelqrotum.exe 0,20123456786,,S)", {"zelqrotum.exe", "0,20123456786,,S"}},
      {"prog  \t a\tb ", {"prog", "a", "b"}},
      // A backslash before a quote is a backslash: the folder keeps it, the quote goes.
      {R"(prog "0,1,,S,C:\in dir\",C:\out)", {"prog", R"(0,1,,S,C:\in dir\,C:\out)"}},
      {R"("C:\Program Files\z.exe" a" "b c)", {R"(C:\Program Files\z.exe)", "a b", "c"}},
      {R"(prog "" x)", {"prog", "", "x"}},
      {R"(prog a""b "c""d")", {"prog", "ab", "cd"}},
      {R"(prog "open to the end)", {"prog", "open to the end"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(command_line::SplitWindowsLine(c.line), c.arguments) << c.line;
  }
}

// The program name is passed over, so {"prog"} gives nullopt, while an empty argument after it
// counts and gives "".
TEST(CommandLine, SettingsArgumentIsTheFirstNotBeginningWithTwoSlashes) {
  struct Case {
    Arguments arguments;
    std::optional<std::string> settings;
  } cases[] = {
      {{"prog"}, std::nullopt},
      {{"prog", "//NOLOGO", "0,1"}, "0,1"},
      {{"prog", "//A", "//B"}, std::nullopt},
      {{"prog", "/?", "0,1"}, "/?"},
      {{"prog", "", "0,1"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsArgument(c.arguments), c.settings) << c.arguments.size();
  }
}

}  // namespace
