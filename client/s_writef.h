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

// WRITEFILE's append of one text and CR LF to a named file, for a caller that must know:
// true only when the file was opened, every byte written and the file closed without a fault.
bool AppendLineWhole(const std::string& name, const std::string& line);
