/*
 * Keeps the open tables, the selection and the network flag in one process-wide store that every
 * function reaches through State(). Most operations act on the selected table and do nothing, or
 * give an empty result, when there is none; Field looks its table up by alias instead. Sorting
 * happens on demand: GoTop and Seek compute the controlling order afresh, so no index has to be
 * kept up to date. A position is a place in the records as opened, whatever the order.
 */
#include "platform/table_store.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/runtime_error.h"
#include "platform/text.h"

namespace table_store {
namespace {

struct Table {
  std::string alias;
  std::vector<Record> records;  // field names in capitals
  std::vector<IndexTag> tags;
  int order = 0;
  std::optional<size_t> current;  // the record's place in `records`, none at the end
  bool found = false;
};

// `selected` is an index rather than a pointer, so it stays valid when `tables` grows and moves
// its elements.
struct Store {
  std::vector<Table> tables;
  std::optional<size_t> selected;
  bool network_error = false;
};

Store& State() {
  static Store store;
  return store;
}

// Subcodes of the runtime's own table errors.
constexpr int kNoAliasSubcode = 1002;
constexpr int kNoFieldSubcode = 1003;

// The pointer holds only until a table is added or all are closed.
Table* Find(const std::string& alias) {
  std::string wanted = text::Upper(alias);
  for (Table& table : State().tables) {
    if (text::Upper(table.alias) == wanted) return &table;
  }
  return nullptr;
}

Table* Selected() {
  Store& store = State();
  return store.selected ? &store.tables[*store.selected] : nullptr;
}

// Needs a controlling order of at least 1, since the tag sits at `order - 1`. Values are joined
// without separator or padding, so "AB" with "C" and "A" with "BC" give the same key; a field the
// record lacks adds nothing.
std::string Key(const Table& table, const Record& record) {
  std::string key;
  for (const std::string& field : table.tags[static_cast<size_t>(table.order - 1)].key_fields) {
    auto value = record.find(text::Upper(field));
    if (value != record.end()) key += value->second;
  }
  return key;
}

// The records' places in the controlling order; a stable sort keeps equal keys in the
// order of opening.
std::vector<size_t> InOrder(const Table& table) {
  std::vector<size_t> places(table.records.size());
  for (size_t i = 0; i < places.size(); ++i) places[i] = i;
  if (table.order > 0) {
    std::stable_sort(places.begin(), places.end(), [&](size_t a, size_t b) {
      return Key(table, table.records[a]) < Key(table, table.records[b]);
    });
  }
  return places;
}

void RaiseNoAlias(const std::string& alias, CallSite at) {
  RaiseError(RuntimeError(EG_NOALIAS, kNoAliasSubcode, alias), at);
}

}  // namespace

void Open(const std::string& alias, std::vector<Record> records, std::vector<IndexTag> tags) {
  Table table;
  table.alias = alias;
  // Capitals here let later lookups find a field by its uppercased name alone. Names that differ
  // only in case fall together, and the one later in the map's order keeps its value.
  for (Record& record : records) {
    Record upper;
    for (auto& [name, value] : record) upper[text::Upper(name)] = std::move(value);
    table.records.push_back(std::move(upper));
  }
  table.tags = std::move(tags);
  if (!table.records.empty()) table.current = 0;

  Store& store = State();
  // Replacing in place keeps the table's index, and with it the other tables' indexes, while order
  // and found flag start anew.
  if (Table* open = Find(alias)) {
    *open = std::move(table);
    store.selected = static_cast<size_t>(open - store.tables.data());
  } else {
    store.tables.push_back(std::move(table));
    store.selected = store.tables.size() - 1;
  }
}

// The selection must go too, or its index would point past the emptied vector. The network flag
// stays.
void CloseAll() {
  State().tables.clear();
  State().selected.reset();
}

std::string SelectedAlias() {
  const Table* table = Selected();
  return table ? table->alias : std::string();
}

void Select(const std::string& alias, CallSite at) {
  Table* table = Find(alias);
  if (table == nullptr) {
    RaiseNoAlias(alias, at);
    return;
  }
  State().selected = static_cast<size_t>(table - State().tables.data());
}

void SelectNone() {
  State().selected.reset();
}

int OrderNumber() {
  const Table* table = Selected();
  return table ? table->order : 0;
}

// The current record does not move. If several tags share the name, the last one is taken, as the
// loop runs on.
void SetOrder(const std::string& tag_name) {
  Table* table = Selected();
  if (table == nullptr) return;
  table->order = 0;
  std::string wanted = text::Upper(tag_name);
  for (size_t i = 0; i < table->tags.size(); ++i) {
    if (text::Upper(table->tags[i].name) == wanted) table->order = static_cast<int>(i) + 1;
  }
}

void SetOrder(int order_number) {
  Table* table = Selected();
  if (table == nullptr) return;
  // This range check keeps the tag index in Key valid: with two tags, 1 and 2 are accepted, while
  // -1 and 3 give 0.
  bool has_tag = order_number >= 1 && static_cast<size_t>(order_number) <= table->tags.size();
  table->order = has_tag ? order_number : 0;
}

// The found flag keeps the last seek's result.
void GoTop() {
  Table* table = Selected();
  if (table == nullptr) return;
  std::vector<size_t> places = InOrder(*table);
  table->current.reset();
  if (!places.empty()) table->current = places.front();
}

// Position and flag are cleared first, so a failed seek leaves no record current. Walking the
// sorted places makes the earliest opened of several equal keys the match.
void Seek(const std::string& key) {
  Table* table = Selected();
  if (table == nullptr) return;
  table->current.reset();
  table->found = false;
  if (table->order == 0) return;
  for (size_t place : InOrder(*table)) {
    if (Key(*table, table->records[place]) == key) {
      table->current = place;
      table->found = true;
      return;
    }
  }
}

bool Found() {
  const Table* table = Selected();
  return table != nullptr && table->found;
}

std::string Field(const std::string& alias, const std::string& field_name, CallSite at) {
  const Table* table = Find(alias);
  if (table == nullptr) {
    RaiseNoAlias(alias, at);
    return {};
  }
  std::string name = text::Upper(field_name);
  // A field is known if any record has it, so one missing only from the current record reads as
  // empty. A table without records knows no field and raises the error for every name.
  bool known = std::any_of(table->records.begin(), table->records.end(),
                           [&](const Record& record) { return record.count(name) > 0; });
  if (!known) {
    RaiseError(RuntimeError(EG_NOVAR, kNoFieldSubcode, name), at);
    return {};
  }
  if (!table->current) return {};
  auto value = table->records[*table->current].find(name);
  return value != table->records[*table->current].end() ? value->second : std::string();
}

void SetNetworkError(bool on) {
  State().network_error = on;
}

bool NetworkError() {
  return State().network_error;
}

}  // namespace table_store
