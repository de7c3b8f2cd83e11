#include "comun/fparsequw.h"

#include <optional>
#include <string_view>

#include "platform/files.h"

namespace {

bool IsLineEndAt(std::string_view bytes, size_t at) {
  if (at + 1 >= bytes.size()) return false;
  char first = bytes[at];
  char second = bytes[at + 1];
  return (first == '\r' && second == '\n') || (first == '\n' && second == '\r');
}

// Line ends are counted without regard to quotes, so a quoted line end still makes a row.
size_t CountLineEnds(std::string_view bytes) {
  size_t count = 0;
  for (size_t at = 0; at < bytes.size();) {
    if (IsLineEndAt(bytes, at)) {
      ++count;
      at += 2;
    } else {
      ++at;
    }
  }
  return count;
}

// The next line from `position`: a line end inside double quotes does not end it; without
// a line end it runs to the end of the file.
std::string_view ReadLine(std::string_view bytes, size_t& position) {
  size_t start = position;
  bool inside_quotes = false;
  for (size_t at = start; at < bytes.size(); ++at) {
    if (bytes[at] == '"') {
      inside_quotes = !inside_quotes;
    } else if (!inside_quotes && IsLineEndAt(bytes, at)) {
      position = at + 2;
      return bytes.substr(start, at - start);
    }
  }
  position = bytes.size();
  return bytes.substr(start);
}

Row SplitAtCommas(std::string_view line) {
  Row fields(1);
  for (char c : line) {
    if (c == '"') continue;
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

std::vector<Row> FPARSEQUW(const std::string& name, CallSite from) {
  CallScope level("FPARSEQUW", from);
  std::string bytes = files::ReadWhole(name).value_or(std::string());
  size_t NLINEAS = CountLineEnds(bytes);
  std::vector<Row> rows;
  rows.reserve(NLINEAS);
  size_t position = 0;
  for (size_t i = 0; i < NLINEAS; ++i) {
    std::string_view CLINEA = ReadLine(bytes, position);
    rows.push_back(SplitAtCommas(CLINEA));
  }
  return rows;
}
