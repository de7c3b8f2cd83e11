/*
 * Checks the general library functions: texts for error codes, province codes, check digits, text
 * conversions, lookups in the code table and deleting files. Most tests run a table of cases, and
 * ExpectArgumentErrors covers arguments of a wrong kind by the subcode and operation name raised.
 * The lookup tests share a fixture that opens two tables and checks that the caller's selection
 * survives. Some BORRA tests start this same program again as a child, which is steered by
 * environment variables and ends before any test runs.
 */
#include "comun/lib_apli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "client/run_state.h"
#include "platform/runtime_error.h"
#include "platform/table_store.h"
#include "test_support.h"

namespace {

using test_support::ExpectArgumentErrors;
using test_support::RaisedBy;
namespace fs = std::filesystem;

// Makes a number with its count of decimals, which matters when it is turned into text: Num(7, 2)
// reads 7.00.
Value Num(double value, int decimals = 0) {
  return Number{value, decimals};
}

// Numbers compare by value, so 5.0 finds the text of 5 while 5.5 finds none. A missing value gets
// the default text, but a text, date or logical raises an argument error.
TEST(LibApli, ERRORTXT) {
  struct Case {
    Value code;
    const char* text;
  } cases[] = {
      {1, "INVALID FUNCTION NUMBER"},
      {5, "ACCESS DENIED"},
      {65, "ACCESS DENIED"},
      {Num(5.0, 1), "ACCESS DENIED"},
      {23, "CYCLIC REDUNDANCY CHECK (CRC) -- PART OF DISK IS BAD"},
      {32, "SHARING VIOLATION"},
      {35, "FCB UNAVAILABLE"},
      {38, "UNABLE TO COMPLETE THE OPERATION"},
      {57, "SYSTEM ERROR, NETBIOS ERROR"},
      {83, "FAIL ON INT 24"},
      {90, "REQUIRED SYSTEM COMPONENT NOT INSTALLED"},
      {0, "ERROR INDETERMINADO"},
      {14, "ERROR INDETERMINADO"},
      {37, "ERROR INDETERMINADO"},
      {81, "ERROR INDETERMINADO"},
      {91, "ERROR INDETERMINADO"},
      {-5, "ERROR INDETERMINADO"},
      {Num(5.5, 1), "ERROR INDETERMINADO"},
      {Value(), "ERROR INDETERMINADO"},
  };
  for (const Case& c : cases) EXPECT_EQ(ERRORTXT(c.code), c.text) << CSTRT(c.code);
  EXPECT_EQ(ERRORTXT(), "ERROR INDETERMINADO");

  // Every code from 1 to 90 but the 21 without a row has a text of its own.
  int with_text = 0;
  // Each true comparison adds 1, so the sum is 90 - 21 = 69.
  for (int code = 1; code <= 90; ++code) with_text += ERRORTXT(code) != "ERROR INDETERMINADO";
  EXPECT_EQ(with_text, 69);

  ExpectArgumentErrors({
      {"ERRORTXT text", [] { ERRORTXT("5"); }, 1070, "=="},
      {"ERRORTXT date",
       [] {
         ERRORTXT(date::Date{2019, 2, 11});
       },
       1070, "=="},
      {"ERRORTXT logical", [] { ERRORTXT(true); }, 1070, "=="},
  });
}

// Codes run from 0 to 24 with a gap at 15. Unlike ERRORTXT, a value of another kind raises nothing
// and gets the same pair as an unknown code; the text "1" is not taken as the number 1.
TEST(LibApli, PROVI2AFIP) {
  struct Case {
    Value number;
    const char* letter;
    const char* name;
  } cases[] = {
      {0, "C", "C.A.B.A"},
      {1, "B", "BUENOS AIRES"},
      {Num(1.0, 2), "B", "BUENOS AIRES"},
      {8, "F", "LA RIOJA"},
      {13, "G", "SGO. DEL ESTERO"},
      {14, "T", "TUCUMAN"},
      {16, "H", "CHACO"},
      {24, "V", "TIERRA DEL FUEGO"},
      {15, " ", "INEXISTENTE"},
      {25, " ", "INEXISTENTE"},
      {-1, " ", "INEXISTENTE"},
      {Num(2.5, 1), " ", "INEXISTENTE"},
      {"1", " ", "INEXISTENTE"},
      {date::Date{2001, 1, 1}, " ", "INEXISTENTE"},
      {true, " ", "INEXISTENTE"},
      {Value(), " ", "INEXISTENTE"},
  };
  for (const Case& c : cases) {
    List result = PROVI2AFIP(c.number);
    // An ASSERT, because the next lines index both elements.
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(*result[0].As<std::string>(), c.letter) << CSTRT(c.number);
    EXPECT_EQ(*result[1].As<std::string>(), c.name) << CSTRT(c.number);
  }
}

// If the calls handed out one shared list, the change to the first would show in the second and in
// the later call.
TEST(LibApli, PROVI2AFIPGivesEachCallerItsOwnList) {
  List first = PROVI2AFIP(1);
  List second = PROVI2AFIP(1);
  first[1] = "CHANGED";
  EXPECT_EQ(*second[1].As<std::string>(), "BUENOS AIRES");
  EXPECT_EQ(*PROVI2AFIP(1)[1].As<std::string>(), "BUENOS AIRES");
}

// Positions count from the left: digits in odd places weigh 3, those in even places 1, and the
// check digit fills the sum up to the next ten. For 123 that is 3 + 2 + 9 = 14, so 6. Other
// characters add nothing but hold their place: " 123" gives 1 + 6 + 3 = 10, so 0. CODBARAFIP trims
// blanks first and therefore gets 6 for it, while a tab stays in the barcode.
TEST(LibApli, CALCMOD10AndCODBARAFIP) {
  struct Case {
    const char* digits;
    int check;
    const char* barcode;
  } cases[] = {
      {"", 0, "0"},           {"1", 7, "17"},
      {"123", 6, "1236"},     {"1A3", 8, "1A38"},
      {" 123", 0, "1236"},    {"  123 ", 6, "1236"},
      {"123\t", 6, "123\t6"}, {"0123456789", 5, "01234567895"},
      {"-1.5", 4, "-1.54"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CALCMOD10(c.digits), c.check) << '"' << c.digits << '"';
    EXPECT_EQ(CODBARAFIP(c.digits), c.barcode) << '"' << c.digits << '"';
  }
  // The operation names show which step meets the wrong value first: CALCMOD10 takes the length,
  // CODBARAFIP trims.
  ExpectArgumentErrors({
      {"CALCMOD10 nothing", [] { CALCMOD10(Value()); }, 1111, "LEN"},
      {"CALCMOD10 number", [] { CALCMOD10(123); }, 1111, "LEN"},
      {"CALCMOD10 date", [] { CALCMOD10(date::Date{}); }, 1111, "LEN"},
      {"CALCMOD10 logical", [] { CALCMOD10(false); }, 1111, "LEN"},
      {"CODBARAFIP nothing", [] { CODBARAFIP(Value()); }, 2022, "ALLTRIM"},
      {"CODBARAFIP number", [] { CODBARAFIP(123); }, 2022, "ALLTRIM"},
      {"CODBARAFIP date", [] { CODBARAFIP(date::Date{}); }, 2022, "ALLTRIM"},
      {"CODBARAFIP logical", [] { CODBARAFIP(true); }, 2022, "ALLTRIM"},
  });
}

// Cuts out characters 1 to 4, 5 to 6 and 7 to 8 and joins them with dashes, without checking that
// they are digits. Short input gives short or empty parts and anything after the eighth character
// is dropped.
TEST(LibApli, CONVFEC) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"20190211", "2019-02-11"},
      {"201902111234", "2019-02-11"},
      {"2019021", "2019-02-1"},
      {"2019", "2019--"},
      {"", "--"},
      {"2019AB11", "2019-AB-11"},
  };
  for (const Case& c : cases) EXPECT_EQ(CONVFEC(c.in), c.out) << c.in;
  ExpectArgumentErrors({
      {"CONVFEC number", [] { CONVFEC(20190211); }, 1110, "SUBSTR"},
      {"CONVFEC nothing", [] { CONVFEC(Value()); }, 1110, "SUBSTR"},
  });
}

// The folder runs up to and including the last backslash, slash or colon. The search stops at a
// NUL byte, so the slash behind it is not seen, and a value that is not text gives an empty folder
// instead of an error.
TEST(LibApli, VERPATH) {
  // The two names differ by one letter and mark the limit: a folder part of 262 letters and a
  // backslash is returned, with 263 letters the result is empty.
  std::string long_name = std::string(263, 'a') + "\\b.txt";
  std::string at_limit = std::string(262, 'a') + "\\b.txt";
  struct Case {
    Value name;
    std::string folder;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a\\"},
      {"C:b.txt", "C:"},
      {"dir/sub/f.txt", "dir/sub/"},
      {"a/b\\c:d", "a/b\\c:"},
      {"b.txt", ""},
      {"", ""},
      {std::string("dir/f\0/x", 8), "dir/"},
      {long_name, ""},
      {at_limit, std::string(262, 'a') + "\\"},
      {5, ""},
      {Value(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(VERPATH(c.name), c.folder) << CSTRT(c.name);
}

// Text loses blanks at its ends but not tabs. A timestamp holds milliseconds since midnight:
// 37805120 is 10:30:05.12, with the fraction's trailing zero dropped. Seconds that are zero are
// left out unless a fraction follows, an empty date is left out, and midnight is shown only when
// there is no date.
TEST(LibApli, CSTRT) {
  // Lends its address to the pointer case; its value is not used.
  int anchor = 0;
  struct Case {
    Value value;
    const char* text;
  } cases[] = {
      {"  ab  ", "ab"},
      {"ab\t", "ab\t"},
      {42, "42"},
      {-3, "-3"},
      {Num(12.5, 1), "12.5"},
      {Num(-0.25, 3), "-0.250"},
      {Num(7, 2), "7.00"},
      {date::Date{2019, 2, 11}, "0d20190211"},
      {date::Date{}, "0d00000000"},
      {Timestamp{{2019, 2, 11}, 0}, "t\"2019-02-11\""},
      {Timestamp{{2019, 2, 11}, ((10 * 60 + 30) * 60 + 5) * 1000 + 120},
       "t\"2019-02-11 10:30:05.12\""},
      {Timestamp{{2019, 2, 11}, ((10 * 60 + 30) * 60 + 5) * 1000}, "t\"2019-02-11 10:30:05\""},
      {Timestamp{{2019, 2, 11}, (10 * 60 + 30) * 60 * 1000}, "t\"2019-02-11 10:30\""},
      {Timestamp{{}, (23 * 60 + 59) * 60 * 1000 + 1}, "t\"23:59:00.001\""},
      {Timestamp{{}, 0}, "t\"00:00\""},
      {true, ".T."},
      {false, ".F."},
      {Value(), "NIL"},
      {List{1, "a", Value()}, "{ Array of 3 Items }"},
      {List{}, "{ Array of 0 Items }"},
      {KeyedList{{"k", 1}, {2, "v"}}, "{ Hash of 2 Items }"},
      {CodeBlock{}, "{|| ... }"},
      {Object{"TFORM"}, "{ TFORM Object }"},
      {FunctionReference{"MAIN"}, "@MAIN()"},
      {Pointer{&anchor}, "<pointer>"},
  };
  for (const Case& c : cases) EXPECT_EQ(CSTRT(c.value), c.text);
  EXPECT_EQ(CSTRT(), "NIL");
}

// Just the two bytes 2B E6 side by side are replaced, so in "++\xE6\xE6" the middle pair changes
// and the outer bytes stay. Some literals are split because a hex escape would otherwise take the
// following A as one more digit.
TEST(LibApli, RARO2OEM) {
  struct Case {
    std::string in;
    std::string oem;   // RARO2OEM
    std::string ansi;  // RARO2OEM1
  } cases[] = {
      {"\x2B\xE6\x2B\xE6", "\xA5\xA5", "\xD1\xD1"},
      {"+", "+", "+"},
      {"\xE6", "\xE6", "\xE6"},
      {"N\x2B\xE6", "N\xA5", "N\xD1"},
      {"ESPA\x2B\xE6"
       "A",
       "ESPA\xA5"
       "A",
       "ESPA\xD1"
       "A"},
      {"++\xE6\xE6", "+\xA5\xE6", "+\xD1\xE6"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RARO2OEM(c.in), c.oem) << c.in;
    EXPECT_EQ(RARO2OEM1(c.in), c.ansi) << c.in;
  }
  ExpectArgumentErrors({
      {"RARO2OEM number", [] { RARO2OEM(1); }, 1126, "STRTRAN"},
      {"RARO2OEM1 nothing", [] { RARO2OEM1(Value()); }, 1126, "STRTRAN"},
  });
}

// Up to ten characters, the width follows the text before a decimal part: 12abc gives 5 places and
// 123.45 gives 3. Longer text gets 10 places if the number fits, as 0000000000000005 does, else
// 20, and a number too wide even for those becomes asterisks. Empty text also gets 10. Decimals
// are cut off, not rounded, so -4.7 gives -4.
TEST(LibApli, CONVSTRNUM2STR) {
  struct Case {
    std::string in;
    const char* out;
  } cases[] = {
      {"", "         0"},
      {"007", "  7"},
      {"12abc", "   12"},
      {"  123", "  123"},
      {"123.45", "123"},
      {"  -4.7", "  -4"},
      {"-4.7", "-4"},
      {".5", "0"},
      {"-.5", " 0"},
      {"-.0", "0"},
      {"5.", " 5"},
      {"+12", " 12"},
      {"\t\r\n9", "   9"},
      {"abc", "  0"},
      {"-0.5", " 0"},
      {"00000000000", "         0"},
      {"12345678901", "         12345678901"},
      {"-123456789", "-123456789"},
      {"99999999999999999999", "99999999999999999999"},
      {"99999999999999999999.9", "99999999999999999999"},
      {"100000000000000000000", "********************"},
      {"-9999999999999999999", "-9999999999999999999"},
      {"-10000000000000000000", "********************"},
      {"-1000000000", "         -1000000000"},
      {"-0999999999", "-999999999"},
      {"0000000000000005", "         5"},
  };
  for (const Case& c : cases) EXPECT_EQ(CONVSTRNUM2STR(c.in), c.out) << '"' << c.in << '"';
  // No argument and a missing value give a bare 0, unlike the empty text with its ten places.
  EXPECT_EQ(CONVSTRNUM2STR(), "0");
  EXPECT_EQ(CONVSTRNUM2STR(Value()), "0");
  ExpectArgumentErrors({
      {"CONVSTRNUM2STR number", [] { CONVSTRNUM2STR(12); }, 1098, "VAL"},
      {"CONVSTRNUM2STR logical", [] { CONVSTRNUM2STR(true); }, 1098, "VAL"},
  });
}

class DesTabgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The third index is neither of the two that start with TIPO, which a lookup by kind and code
    // needs.
    table_store::Open(
        "TABG",
        {
            {{"TIPO", "PR"}, {"CODA", "A"}, {"CODN", "    1"}, {"DESCRIP", "  Alfa  "}},
            {{"TIPO", "PR"}, {"CODA", "B"}, {"CODN", "   13"}, {"DESCRIP", "Beta"}},
            {{"TIPO", "IV"}, {"CODA", "C"}, {"CODN", "    7"}, {"DESCRIP", "Gama"}},
        },
        {{"tabg_coa", {"TIPO", "CODA"}},
         {"tabg_con", {"TIPO", "CODN"}},
         {"by_descrip", {"DESCRIP"}}});
    // Selects order 3, so a lookup that left its own order behind would show as a different
    // number.
    table_store::SetOrder("by_descrip");
    // Opened last and thereby selected: this is the caller's table that a lookup has to come back
    // to.
    table_store::Open("clientes", {{{"NOMBRE", "x"}}});
  }
  void TearDown() override { table_store::CloseAll(); }

  // The caller's selection and the code table's order are as they were before the call.
  void ExpectPutBack() {
    EXPECT_EQ(table_store::SelectedAlias(), "clientes");
    // The order can be read once its table is selected; afterwards clientes is selected again, so
    // that the next case starts from the same state.
    table_store::Select("tabg");
    EXPECT_EQ(table_store::OrderNumber(), 3);
    table_store::Select("clientes");
  }
};

// The trimmed description gets 30 blanks and is then cut to the width, 30 when none is given. Alfa
// therefore ends at 34 characters even for width 40. Numeric codes are rounded to five places,
// 12.5 to 13 and -0.5 to -1, and one that does not fit becomes asterisks. The key is kind and code
// joined, which is why an empty kind with PRA finds the first row.
TEST_F(DesTabgTest, LooksUpAndPutsBack) {
  struct Case {
    Value kind;
    Value code;
    Value width;
    std::string text;
  } cases[] = {
      {"PR", "A", 10, "Alfa      "},
      {"PR", "A", Value(), "Alfa" + std::string(26, ' ')},
      {"PR", "A", 40, "Alfa" + std::string(30, ' ')},
      {"PR", "A", 2, "Al"},
      {"PR", "B", Num(6.9, 1), "Beta  "},
      {"PR", 13, Value(), "Beta" + std::string(26, ' ')},
      {"PR", Num(12.5, 1), 8, "Beta    "},
      {"PR", Num(1.4, 1), 4, "Alfa"},
      {"IV", 7, 4, "Gama"},
      {"PR", "A1", Value(), "A1 INEXISTENTE"},
      {"PR", "A1", 5, "A1 IN"},
      {"PR", "A1", 0, ""},
      {"PR", "A1", -3, ""},
      {"PR", 7, Value(), "    7 INEXISTENTE"},
      {"PR", Num(-0.5, 1), Value(), "   -1 INEXISTENTE"},
      {"PR", 123456, Value(), "***** INEXISTENTE"},
      {"IV", "A", Value(), "A INEXISTENTE"},
      {"", "PRA", Value(), "Alfa" + std::string(26, ' ')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DES_TABG(c.kind, c.code, c.width), c.text)
        << CSTRT(c.kind) << " " << CSTRT(c.code) << " " << CSTRT(c.width);
    ExpectPutBack();
  }
}

// Having no table selected is a state to put back as well.
TEST_F(DesTabgTest, WithNoTableSelectedLeavesNoneSelected) {
  table_store::SelectNone();
  EXPECT_EQ(DES_TABG("PR", "B"), "Beta" + std::string(26, ' '));
  EXPECT_EQ(table_store::SelectedAlias(), "");
}

TEST_F(DesTabgTest, WithoutCodeTableRaisesNoAlias) {
  table_store::CloseAll();
  table_store::Open("clientes", {{{"NOMBRE", "x"}}});
  // Catches the raised record, so the test can go on to check that the selection was left alone.
  std::optional<ERROR> raised = RaisedBy([] { DES_TABG("PR", "A"); });
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->GENCODE, EG_NOALIAS);
  EXPECT_EQ(raised->DESCRIPTION, "Alias does not exist");
  EXPECT_EQ(table_store::SelectedAlias(), "clientes");
}

// The operation names the step that refuses: joining the kind, turning the code into text, or
// cutting to the width. Selection and order must still stand after all four errors.
TEST_F(DesTabgTest, WrongKindsRaiseBeforeTouchingTheTable) {
  ExpectArgumentErrors({
      {"DES_TABG kind", [] { DES_TABG(1, "A"); }, 1081, "+"},
      {"DES_TABG code date", [] { DES_TABG("PR", date::Date{}); }, 1099, "STR"},
      {"DES_TABG code nothing", [] { DES_TABG("PR", Value()); }, 1099, "STR"},
      {"DES_TABG width", [] { DES_TABG("PR", "A", "10"); }, 1124, "LEFT"},
  });
  ExpectPutBack();
}

// BORRA runs in a fresh copy of this test program, so that its boxes go to a record file
// whatever back-end this process has chosen, and so that it can drop root's privileges.
struct BorraRun {
  int status;         // 0 true, 1 false, 2 "CFILEERROR" does not exist, else a failure
  std::string boxes;  // the recorded boxes
};

// Environment variables that carry the orders to the child. The name setting is what makes a
// process a child; the other two are optional and count by being set.
constexpr char kBorraNameSetting[] = "ZELQROTUM_TEST_BORRA_NAME";
constexpr char kBorraErrorFileSetting[] = "ZELQROTUM_TEST_BORRA_ERRORFILE";
constexpr char kBorraUnprivilegedSetting[] = "ZELQROTUM_TEST_BORRA_UNPRIVILEGED";

BorraRun BorraInFreshProcess(const test_support::ScopedTempDir& dir, const std::string& name,
                             const std::optional<std::string>& error_file, bool unprivileged) {
  std::string boxes = dir.Name("out/boxes.txt");
  std::vector<std::pair<std::string, std::string>> variables = {
      {"ZELQROTUM_BOXES", "record:" + boxes}, {kBorraNameSetting, name}};
  // Left unset when there is no value, so that the child runs BORRA without an active run.
  if (error_file) variables.emplace_back(kBorraErrorFileSetting, *error_file);
  if (unprivileged) variables.emplace_back(kBorraUnprivilegedSetting, "1");
  int status = test_platform::RunProgramAgain(variables);
  // A negative status returns at once, without reading a record file that may not have been
  // written.
  if (status < 0) return {-1, {}};
  return {status, test_support::ReadBytes(boxes)};
}

// The child's side, started by BorraInFreshProcess: BORRA runs before any test, and the
// child ends with its outcome.
[[noreturn]] void RunBorraChild(const char* name) {
  // Dropped before BORRA is called, because root could delete the locked file. Status 3 keeps a
  // failure to do so apart from BORRA's own results.
  if (std::getenv(kBorraUnprivilegedSetting) != nullptr && !test_platform::BecomeUnprivileged()) {
    std::_Exit(3);
  }
  RunState run;  // silent, as by default
  // Stays empty without an error file name; then no run is active and CFILEERROR does not exist.
  std::optional<ActiveRunScope> active;
  if (const char* error_file = std::getenv(kBorraErrorFileSetting)) {
    run.CFILEERROR = error_file;
    active.emplace(run);
  }
  bool result = false;
  std::optional<ERROR> raised = RaisedBy([&] { result = BORRA(name); });
  if (raised) {
    // All four fields must match for status 2, so another error cannot pass for the expected one
    // and ends as 4.
    bool no_variable = raised->GENCODE == EG_NOVAR && raised->SUBCODE == 1003 &&
                       raised->OPERATION == "CFILEERROR" &&
                       raised->DESCRIPTION == "Variable does not exist";
    std::_Exit(no_variable ? 2 : 4);
  }
  std::_Exit(result ? 0 : 1);
}

// Initialised before main, so a child leaves through RunBorraChild before the test framework
// starts. In an ordinary run the variable is not set and this is just false.
[[maybe_unused]] const bool kIsBorraChild = [] {
  if (const char* name = std::getenv(kBorraNameSetting)) RunBorraChild(name);
  return false;
}();

// A text as the box record writes it: a backslash (Windows' separator) doubled.
std::string InRecord(const std::string& text) {
  std::string recorded;
  for (char c : text) recorded += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return recorded;
}

class BorraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The unprivileged child must reach the folders and write its records.
    fs::permissions(dir_.path(), fs::perms::all, fs::perm_options::replace);
    fs::create_directory(dir_.path() / "out");
    fs::permissions(dir_.path() / "out", fs::perms::all, fs::perm_options::replace);
    // The file is written while its folder still allows it, and both are locked afterwards.
    fs::create_directory(dir_.path() / "locked");
    test_support::WriteBytes(locked_file_, "x");
    // A folder's permissions keep its files on POSIX, a file's read-only attribute on Windows.
    fs::permissions(locked_file_, fs::perms(0444), fs::perm_options::replace);
    fs::permissions(dir_.path() / "locked", kReadAndEnter, fs::perm_options::replace);
  }
  // Lets the temporary folder remove the locked one also when the tests run as a user.
  void TearDown() override {
    // Write access to the folder is needed to remove its entries; adding rights leaves the others
    // as they are.
    fs::permissions(dir_.path() / "locked", fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(locked_file_, fs::perms::owner_write, fs::perm_options::add);
  }

  static constexpr fs::perms kReadAndEnter = fs::perms::owner_read | fs::perms::owner_exec |
                                             fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec;

  // Must stay the first member: the two names below are built from it, and members are initialised
  // in the order of declaration.
  test_support::ScopedTempDir dir_;
  std::string locked_file_ = dir_.Name("locked/held.txt");
  std::string error_file_ = dir_.Name("out/zelqrotx.txt");
};

TEST_F(BorraTest, UndeletableFileIsReported) {
  BorraRun run = BorraInFreshProcess(dir_, locked_file_, error_file_, true);
  EXPECT_EQ(run.status, 1);
  // The recorded box holds its line break as the escaped characters \r\n, so one box stays on one
  // line. The error file has the text on a single line and ends it with a real CR LF.
  EXPECT_EQ(run.boxes, "warning\t\tERROR    5 ACCESS DENIED\\r\\nAL BORRAR ARCHIVO " +
                           InRecord(locked_file_) + "\n");
  EXPECT_EQ(test_support::ReadBytes(error_file_),
            "ERROR    5 ACCESS DENIED AL BORRAR " + locked_file_ + "\r\n");
  EXPECT_TRUE(fs::exists(locked_file_));
}

// The box is shown before the error file name is needed, so the same warning is recorded although
// the call then ends in an error.
TEST_F(BorraTest, OutsideRunErrorFileNameDoesNotExist) {
  BorraRun run = BorraInFreshProcess(dir_, locked_file_, std::nullopt, true);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.boxes, "warning\t\tERROR    5 ACCESS DENIED\\r\\nAL BORRAR ARCHIVO " +
                           InRecord(locked_file_) + "\n");
}

// A FIFO (on Windows a hidden file) is no file, so there is nothing of that name to delete.
TEST_F(BorraTest, EntryThatIsNoFileStaysWithoutReport) {
  std::string entry = dir_.Name("fifo");
  test_platform::MakeEntryThatIsNoFile(entry);
  BorraRun run = BorraInFreshProcess(dir_, entry, error_file_, false);
  // True means that no deletion failed, not that the name is gone: the entry is still there below.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.boxes, "");
  EXPECT_TRUE(fs::exists(entry));
  EXPECT_FALSE(fs::exists(error_file_));
}

// Runs in this process, as no case should bring up a box. The plain file is listed twice because
// the first call deletes it and the second finds nothing. Folders are left alone, and values that
// are not text count as nothing to delete.
TEST_F(BorraTest, DeletesOrFindsNothingToDelete) {
  RunState run;
  run.CFILEERROR = error_file_;
  // Makes CFILEERROR exist, so that the check at the end can tell that nothing was written to it.
  ActiveRunScope active(run);
  std::string plain = dir_.Name("plain.txt");
  test_support::WriteBytes(plain, "x");
  struct Case {
    Value name;
    const char* what;
  } cases[] = {
      {plain, "an existing file"},
      {plain, "a deleted file"},
      {dir_.Name("missing.txt"), "a missing file"},
      {dir_.Name("out"), "a folder"},
      {Value(), "nothing"},
      {5, "a number"},
  };
  for (const Case& c : cases) EXPECT_TRUE(BORRA(c.name)) << c.what;
  EXPECT_FALSE(fs::exists(plain));
  EXPECT_TRUE(fs::exists(dir_.path() / "out"));
  EXPECT_FALSE(fs::exists(error_file_));
}

TEST(LibApliDeathTest, ArgumentErrorReachesTheInstalledHandler) {
  // In this style the child starts the test program afresh instead of going on from a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The record allows no recovery: once the handler has seen it the process must end.
  EXPECT_EXIT(
      {
        InstallErrorHandler([](const ERROR& r) -> HandlerAnswer {
          // The text on stderr is what the parent matches, and so proves that the handler ran with
          // this record before the process ended with status 1.
          std::fprintf(stderr, "handler: %s/%d %s %s\n", r.SUBSYSTEM.c_str(), r.SUBCODE,
                       r.DESCRIPTION.c_str(), r.OPERATION.c_str());
          return false;
        });
        CONVFEC(20190211);
      },
      ::testing::ExitedWithCode(1), "handler: BASE/1110 Argument error SUBSTR");
}

}  // namespace
