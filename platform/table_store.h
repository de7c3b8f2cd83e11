// The indexed table store, held in memory: tables open under an alias (compared without
// regard to case), each with index tags whose key is the concatenation of some fields.
// Nothing in the system opens a table; the code-table lookup searches one, the fatal report
// reads the selected alias and closes every table.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/call_chain.h"

namespace table_store {

// Field name (compared without regard to case) -> field value.
using Record = std::map<std::string, std::string>;

// An index tag: the key of a record is the concatenation of these fields' values.
struct IndexTag {
  std::string name;
  std::vector<std::string> key_fields;
};

// Opens a table under `alias` and selects it; its controlling order is none (0), and it is
// positioned on its first record. A table already open under that alias is replaced.
void Open(const std::string& alias, std::vector<Record> records, std::vector<IndexTag> tags = {});

// Closes every open table; afterwards none is selected.
void CloseAll();

// The alias of the selected table as it was opened, empty when none is selected.
std::string SelectedAlias();

// Selects the table open under `alias`; an alias that no open table has is the runtime
// error "Alias does not exist" (EG_NOALIAS), and the selection stays. An error is raised at
// `at`, the caller's statement, which becomes the current line of the caller's level.
void Select(const std::string& alias, CallSite at = CallSite::current());

// Leaves no table selected.
void SelectNone();

// The number (1 for the first tag) of the selected table's controlling order; 0 when it
// has none or no table is selected.
int OrderNumber();

// Makes the selected table's tag of that name (compared without regard to case) its
// controlling order; an unknown name leaves it without one.
void SetOrder(const std::string& tag_name);
// The same by number; 0 or a number without a tag leaves it without one.
void SetOrder(int order_number);

// Positions the selected table on its first record in the controlling order (the order of
// opening when it has none), or on no record when it is empty.
void GoTop();

// Positions the selected table on the first record, in the controlling order, whose key
// equals `key` exactly, or on no record (soft seek off). Without a controlling order
// nothing is found.
void Seek(const std::string& key);

// Whether the selected table's last seek found a record.
bool Found();

// A field (name without regard to case) of the current record of the table open under
// `alias`, whichever table is selected. On no record a field reads as the empty text.
// An unknown alias is the runtime error "Alias does not exist" (EG_NOALIAS), an unknown
// field "Variable does not exist" (EG_NOVAR), raised at `at` as for Select; either gives
// the empty text if answered.
std::string Field(const std::string& alias, const std::string& field_name,
                  CallSite at = CallSite::current());

// The flag by which the caller of a table open or record append learns that another
// process holds the file or the lock. Set by the runtime error handler; never cleared here.
void SetNetworkError(bool on);
bool NetworkError();

}  // namespace table_store
