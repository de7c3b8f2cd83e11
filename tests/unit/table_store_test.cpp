/*
 * Checks selection, orders, seeks, field reads and raised errors of the table store on two small
 * tables. The open tables and the selection are shared by the whole process, so the fixture opens
 * them before each of its tests and closes them afterwards. A test usually selects a table, sets
 * an order, moves with GoTop or Seek, and then reads through Field. Failing calls run inside
 * RaisedBy, which hands back the error record for comparison.
 */
#include "platform/table_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/call_chain.h"
#include "platform/runtime_error.h"
#include "test_support.h"

namespace {

using table_store::IndexTag;
using table_store::Record;

using test_support::RaisedBy;

class TableStoreTest : public ::testing::Test {
 protected:
  // The records of "Codes" stand out of key order on purpose, B2 before the two A1, so that a test
  // can tell record order from index order. The tags count from 1 as listed: by_code is 1, by_kind
  // is 2. "other" is opened last and is therefore the selected table when a test begins.
  void SetUp() override {
    table_store::Open("Codes",
                      {{{"kind", "B"}, {"code", "2"}, {"DESCRIP", "beta"}},
                       {{"kind", "A"}, {"code", "1"}, {"DESCRIP", "alfa"}},
                       {{"kind", "A"}, {"code", "1"}, {"DESCRIP", "second"}}},
                      {{"by_code", {"code"}}, {"by_kind", {"KIND", "CODE"}}});
    table_store::Open("other", {{{"NAME", "x"}}});
  }
  void TearDown() override { table_store::CloseAll(); }
};

TEST_F(TableStoreTest, AliasesCompareWithoutCase) {
  EXPECT_EQ(table_store::SelectedAlias(), "other");
  table_store::Select("CODES");
  EXPECT_EQ(table_store::SelectedAlias(), "Codes");
  table_store::SelectNone();
  EXPECT_EQ(table_store::SelectedAlias(), "");
  table_store::Select("Other");
  EXPECT_EQ(table_store::SelectedAlias(), "other");
}

TEST_F(TableStoreTest, UnknownAliasRaisesAndKeepsSelection) {
  // The unary plus turns each lambda into a plain function pointer, giving both list elements the
  // one type the loop needs.
  for (auto step :
       {+[] { table_store::Select("nope"); }, +[] { table_store::Field("nope", "NAME"); }}) {
    std::optional<ERROR> raised = RaisedBy(step);
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GENCODE, EG_NOALIAS);
    EXPECT_EQ(raised->SUBSYSTEM, "BASE");
    EXPECT_EQ(raised->DESCRIPTION, "Alias does not exist");
    EXPECT_EQ(raised->OPERATION, "nope");
    EXPECT_FALSE(raised->CANRETRY || raised->CANSUBSTITUTE || raised->CANDEFAULT);
    EXPECT_EQ(table_store::SelectedAlias(), "other");
  }
}

// Must equal the line of the Select call in SELECTER, three below this one; a line added or
// removed between them breaks ErrorStandsAtTheCallersStatement.
constexpr int kSelectLine = __LINE__ + 3;
void SELECTER(CallSite from = CallSite::current()) {
  CallScope level("SELECTER", from);
  table_store::Select("nope");
}

// Tied in the same way to the Field call in READER, three lines below.
constexpr int kFieldLine = __LINE__ + 3;
void READER(CallSite from = CallSite::current()) {
  CallScope level("READER", from);
  table_store::Field("other", "MISSING");
}

TEST_F(TableStoreTest, ErrorStandsAtTheCallersStatement) {
  struct Case {
    void (*step)();
    int line;
  } cases[] = {{[] { SELECTER(); }, kSelectLine}, {[] { READER(); }, kFieldLine}};
  for (const Case& c : cases) {
    // RaisedBy has to run first, as the raised error leaves behind the chain that TakeUnwoundChain
    // collects. The one level in it carries the line of the failing statement inside SELECTER or
    // READER, not the line in the lambda.
    ASSERT_TRUE(RaisedBy(c.step));
    const std::vector<CallLevel> unwound = TakeUnwoundChain();
    ASSERT_EQ(unwound.size(), 1u);
    EXPECT_EQ(unwound[0].line, c.line) << unwound[0].name;
  }
}

TEST_F(TableStoreTest, OrderByTagAndNumber) {
  table_store::Select("codes");
  EXPECT_EQ(table_store::OrderNumber(), 0);
  table_store::SetOrder("BY_KIND");
  EXPECT_EQ(table_store::OrderNumber(), 2);
  table_store::SetOrder(1);
  EXPECT_EQ(table_store::OrderNumber(), 1);
  // An unknown tag, or a number past the last tag such as 3 here, does not raise: it goes back to
  // order 0, the records' own order.
  table_store::SetOrder("missing");
  EXPECT_EQ(table_store::OrderNumber(), 0);
  table_store::SetOrder(3);
  EXPECT_EQ(table_store::OrderNumber(), 0);
  table_store::SelectNone();
  EXPECT_EQ(table_store::OrderNumber(), 0);
}

TEST_F(TableStoreTest, GoTopFollowsControllingOrder) {
  table_store::Select("codes");
  table_store::GoTop();
  EXPECT_EQ(table_store::Field("codes", "descrip"), "beta");
  table_store::SetOrder("by_kind");
  table_store::GoTop();
  // Both A1 records lead in by_kind order; the one stored earlier, "alfa", comes first.
  EXPECT_EQ(table_store::Field("codes", "descrip"), "alfa");
}

TEST_F(TableStoreTest, SeekIsExactWithSoftSeekOff) {
  table_store::Select("codes");
  table_store::SetOrder("by_kind");
  // The key of by_kind is kind and code joined, as in "A1". A shorter key, a longer one or another
  // letter case is a miss, and after a miss the fields read as empty.
  struct Case {
    const char* key;
    bool found;
    const char* descrip;
  } cases[] = {
      {"A1", true, "alfa"}, {"B2", true, "beta"}, {"A", false, ""},
      {"A10", false, ""},   {"a1", false, ""},    {"", false, ""},
  };
  for (const Case& c : cases) {
    table_store::Seek(c.key);
    EXPECT_EQ(table_store::Found(), c.found) << c.key;
    EXPECT_EQ(table_store::Field("codes", "DESCRIP"), c.descrip) << c.key;
  }
  // Order 0 has no key to search, so even "A1" is not found.
  table_store::SetOrder(0);
  table_store::Seek("A1");
  EXPECT_FALSE(table_store::Found());
}

TEST_F(TableStoreTest, FieldReadsAnyTableByAlias) {
  table_store::Select("codes");
  table_store::SetOrder("by_code");
  table_store::Seek("2");
  // Each table keeps its own position: "codes" stays on the record with code 2 while "other" is
  // selected.
  table_store::Select("other");
  EXPECT_EQ(table_store::Field("CODES", "Descrip"), "beta");
  EXPECT_EQ(table_store::Field("other", "name"), "x");
  std::optional<ERROR> raised = RaisedBy([] { table_store::Field("other", "DESCRIP"); });
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->GENCODE, EG_NOVAR);
  EXPECT_EQ(raised->OPERATION, "DESCRIP");
}

TEST_F(TableStoreTest, CloseAllLeavesNothingOpen) {
  // TearDown calls CloseAll again after this, so it must also work with nothing open.
  table_store::CloseAll();
  EXPECT_EQ(table_store::SelectedAlias(), "");
  EXPECT_TRUE(RaisedBy([] { table_store::Select("codes"); }));
}

TEST(TableStore, NetworkErrorFlag) {
  // The flag outlives a test, so its earlier value is put back at the end.
  bool before = table_store::NetworkError();
  table_store::SetNetworkError(true);
  EXPECT_TRUE(table_store::NetworkError());
  table_store::SetNetworkError(false);
  EXPECT_FALSE(table_store::NetworkError());
  table_store::SetNetworkError(before);
}

}  // namespace
