/*
 * Feeds byte sequences to FPARSEQUW through real files and compares the rows of fields it returns.
 * The cases fix its line and quote rules, including results that a usual CSV reader would not
 * give.
 */
#include "comun/fparsequw.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using test_support::ScopedTempDir;
using test_support::WriteBytes;

// A row counts once its line end is read, so "a,b\r\nc,d" gives one row and a file without a line
// end gives none. Quotes are removed and protect a line end but not a comma. After a line end
// inside quotes an extra row with one empty field follows.
TEST(Fparsequw, ReadsRowsOfFields) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Row> rows;
  } cases[] = {
      {"one line", "20150701,20150731,33123456789\r\n", {{"20150701", "20150731", "33123456789"}}},
      {"quoted fields",
       "\"20150701\",\"20150731\",\"33123456789\"\r\n",
       {{"20150701", "20150731", "33123456789"}}},
      {"empty fields", "a,,b,\r\n", {{"a", "", "b", ""}}},
      {"line end alone", "\r\n", {{""}}},
      {"last line without line end", "a,b\r\nc,d", {{"a", "b"}}},
      {"LF CR ends a line", "a\n\rb\r\n", {{"a"}, {"b"}}},
      {"lone CR is a byte", "a\rb\r\n", {{"a\rb"}}},
      {"blanks stay", " a , b \r\n", {{" a ", " b "}}},
      {"comma inside quotes splits", "a,\"b,c\"\r\n", {{"a", "b", "c"}}},
      {"quoted line end", "\"x\r\ny\",z\r\n", {{"x\r\ny", "z"}, {""}}},
      {"unclosed quote", "a,\"b\r\nc\r\n", {{"a", "b\r\nc\r\n"}, {""}}},
      {"byte-order mark stays", bom + "a,b\r\n", {{bom + "a", "b"}}},
      {"end-of-file mark and NUL", std::string("a\x1A\0b\r\n", 6), {{std::string("a\x1A\0b", 4)}}},
      {"empty file", "", {}},
      {"no line end", "20150701,20150731,33123456789", {}},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, removed at the end of the loop body.
    ScopedTempDir dir;
    std::string name = dir.Name("in.csv");
    WriteBytes(name, c.bytes);
    EXPECT_EQ(FPARSEQUW(name), c.rows) << c.name;
  }
}

TEST(Fparsequw, MissingFileGivesNoRows) {
  ScopedTempDir dir;
  EXPECT_TRUE(FPARSEQUW(dir.Name("missing.csv")).empty());
}

// The first line is 20001 bytes before its line end; the short row after it shows that reading
// goes on at the right place.
TEST(Fparsequw, LongLinesAreReadWhole) {
  ScopedTempDir dir;
  std::string name = dir.Name("in.csv");
  std::string field(10000, 'x');
  WriteBytes(name, field + "," + field + "\r\nnext\r\n");
  EXPECT_EQ(FPARSEQUW(name), (std::vector<Row>{{field, field}, {"next"}}));
}

}  // namespace
