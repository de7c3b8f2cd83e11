// The comma-separated file reader, public in the common library and used by the client.
#pragma once

#include <string>
#include <vector>

#include "platform/call_chain.h"

// One line's fields, double quotes removed.
using Row = std::vector<std::string>;

// The file's lines as rows. A line ends at CR LF or LF CR outside double quotes; a last
// line without a line end is not read; every double quote is removed and each line split
// at every comma. Empty when the file holds no line end or cannot be opened.
std::vector<Row> FPARSEQUW(const std::string& name, CallSite from = CallSite::current());
