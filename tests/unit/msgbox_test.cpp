/*
 * Checks the text forms of a message box: the one-line record appended to a file, and the UTF-8
 * text for display.
 */
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include "platform/msgbox_backends.h"
#include "test_support.h"

namespace {

using msgbox_backends::RecordLine;

// Fields run look, title, text, split by tabs. Tab, CR, LF and backslash inside a field are
// escaped so that a record stays one line; NUL and high bytes pass unchanged.
TEST(Msgbox, RecordLineEscapesSeparatorsOnly) {
  struct Case {
    BoxLook look;
    std::string text;
    std::string title;
    std::string line;
  } cases[] = {
      {BoxLook::kPlain, "MODO DEBUG", "ZELQROTUM 2.1", "plain\tZELQROTUM 2.1\tMODO DEBUG\n"},
      {BoxLook::kWarning, "a\r\nb", "t", "warning\tt\ta\\r\\nb\n"},
      {BoxLook::kError, "c:\\in\\x\ty", "a\\b", "error\ta\\\\b\tc:\\\\in\\\\x\\ty\n"},
      {BoxLook::kWarning, "Atenci\xF3n!!! \x80\x81", "", "warning\t\tAtenci\xF3n!!! \x80\x81\n"},
      {BoxLook::kPlain, "", "", "plain\t\t\n"},
      {BoxLook::kPlain, std::string("n\0l", 3), "lone\rcr",
       std::string("plain\tlone\\rcr\tn\0l\n", 19)},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordLine(c.look, c.text, c.title), c.line) << c.text;
}

TEST(Msgbox, AppendRecordAddsOneLinePerBox) {
  test_support::ScopedTempDir dir;
  std::string path = dir.Name("boxes.txt");
  msgbox_backends::AppendRecord(path, BoxLook::kWarning, "uno", "T");
  msgbox_backends::AppendRecord(path, BoxLook::kError, "dos\r\n", "T");
  EXPECT_EQ(test_support::ReadBytes(path), "warning\tT\tuno\nerror\tT\tdos\\r\\n\n");
}

// The byte F3 becomes C3 B3. Only a CR LF pair shrinks to LF; a lone CR, or one after LF, stays.
TEST(Msgbox, DisplayTextIsUtf8WithLineBreaks) {
  EXPECT_EQ(msgbox_backends::DisplayText("Atenci\xF3n!!!\r\nEsta versi\xF3n"),
            "Atenci\xC3\xB3n!!!\nEsta versi\xC3\xB3n");
  EXPECT_EQ(msgbox_backends::DisplayText("a\rb\nc\n\rd"), "a\rb\nc\n\rd");
}

}  // namespace
