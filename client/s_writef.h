// The line appender: how the client and the library write every line of text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/call_chain.h"
#include "platform/files.h"

// A list whose entries are texts or missing.
using TextList = std::vector<std::optional<std::string>>;

// Appends the text, or each text of the list up to its first missing entry, each followed
// by CR LF, at the end of the file. A name is opened for reading and writing (created when
// that fails) and closed again; a handle stays open. Failures are not reported: nothing is
// written, and the result is always true.
bool WRITEFILE(const std::string& name, const std::string& data,
               CallSite from = CallSite::current());
bool WRITEFILE(const std::string& name, const TextList& data, CallSite from = CallSite::current());
bool WRITEFILE(files::File& handle, const std::string& data, CallSite from = CallSite::current());
bool WRITEFILE(files::File& handle, const TextList& data, CallSite from = CallSite::current());
