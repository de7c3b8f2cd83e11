// The request file as a run reads it: any bytes through the comma-separated reader, then the
// request row's values through the request document that carries them to the service.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/zelqrotum_exchange.h"
#include "comun/fparsequw.h"
#include "platform/xml.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::Expect;

bool IsLineEndAt(std::string_view bytes, size_t at) {
  return at + 1 < bytes.size() && ((bytes[at] == '\r' && bytes[at + 1] == '\n') ||
                                   (bytes[at] == '\n' && bytes[at + 1] == '\r'));
}

// The lines between line ends, the last one (without a line end) left out.
std::vector<std::string_view> LinesOf(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t at = 0; at < bytes.size();) {
    if (IsLineEndAt(bytes, at)) {
      lines.push_back(bytes.substr(start, at - start));
      at += 2;
      start = at;
    } else {
      ++at;
    }
  }
  return lines;
}

std::string Joined(const Row& row) {
  std::string line;
  for (size_t i = 0; i < row.size(); ++i) line += (i ? "," : "") + row[i];
  return line;
}

void CheckRows(std::string_view bytes, const std::vector<Row>& rows) {
  const std::vector<std::string_view> lines = LinesOf(bytes);
  Expect(rows.size() == lines.size(), "one row per line end");
  size_t kept = 0;
  for (const Row& row : rows) {
    Expect(!row.empty(), "every row holds at least one field");
    const std::string line = Joined(row);
    Expect(line.find('"') == std::string::npos, "no double quote is left in a field");
    kept += line.size();
  }
  Expect(kept <= bytes.size(), "the rows hold no byte the file does not");
  if (bytes.find('"') != std::string_view::npos) return;
  for (size_t i = 0; i < rows.size(); ++i) {
    Expect(Joined(rows[i]) == lines[i], "without quotes a row is its line split at commas");
  }
}

// Bytes that travel inside an element's text unchanged: none of the control bytes, which a
// document may not hold, and none of the blanks and line ends that reading trims.
bool TravelsAsText(std::string_view value) {
  for (char c : value) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::string WithoutOuterBlanks(std::string_view value) {
  const size_t first = value.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(value.substr(first, value.find_last_not_of(' ') - first + 1));
}

// Whatever the request row holds, each value reaches the document as its element's text and
// adds no markup of its own.
void CheckRequestDocument(const Row& request) {
  struct Element {
    const char* name;
    const std::string& value;
  };
  const Element elements[] = {
      {"fechaDesde", request[0]}, {"fechaHasta", request[1]}, {"cuitContribuyente", request[2]}};
  std::string document = std::string(zelqrotum::kXmlDeclaration) + "\r\n<CONSULTA-ALICUOTA>\r\n";
  for (const Element& element : elements) {
    document += zelqrotum::ElementLine(5, element.name, element.value) + "\r\n";
  }
  document += "</CONSULTA-ALICUOTA>\r\n";
  const xml::Document parsed = xml::Document::Parse(document);
  for (const Element& element : elements) {
    if (!TravelsAsText(element.value)) return;
    const std::string expected = WithoutOuterBlanks(element.value);
    const std::optional<std::string> text = parsed.ElementText(element.name);
    Expect(parsed.HasElement(element.name), "the value's element is in the document");
    Expect(expected.empty() ? !text : text == expected, "the value comes back as sent");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz_support::ScratchFolder folder;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<Row> rows = FPARSEQUW(folder.Write("zelqrotumcabe.csv", bytes));
  CheckRows(bytes, rows);
  if (!rows.empty() && rows.front().size() >= 3) CheckRequestDocument(rows.front());
  return 0;
}
