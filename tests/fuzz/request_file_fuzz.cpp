// The request file as a run reads it: any bytes through the comma-separated reader, then a
// whole run on that file, which follows the request row's values into the document that
// carries them to the service.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/zelqrotum.h"
#include "comun/fparsequw.h"
#include "platform/md5.h"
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

struct SentDocument {
  std::string name;
  std::string bytes;
};

// The one request document of the run's folder, named by its stem and the digest of its bytes.
std::optional<SentDocument> SentDocumentIn(const fuzz_support::ScratchFolder& folder) {
  std::optional<SentDocument> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename();
    if (!name.starts_with("DFEServicio")) continue;
    Expect(!found, "one request document is sent");
    found = SentDocument{name, folder.Read(name)};
    Expect(name.ends_with(md5::FileDigest(entry.path()) + ".xml"), "it is named by its digest");
  }
  return found;
}

// The run's error file holds one line, which begins so.
void CheckErrorLine(const fuzz_support::ScratchFolder& folder, std::string_view begins) {
  const std::string lines = folder.Read("zelqrotx.txt");
  Expect(lines.starts_with(begins) && lines.ends_with("\r\n") &&
             lines.find("\r\n") == lines.size() - 2,
         "the failure is the error file's one line");
}

// Whatever the request row holds, each value reaches the document that is sent as its
// element's text and adds no markup of its own.
void CheckSentDocument(const fuzz_support::ScratchFolder& folder, const Row& request) {
  const bool registry = request[2].starts_with("99999999999");
  const std::optional<SentDocument> sent = SentDocumentIn(folder);
  Expect(sent && sent->name.starts_with(registry ? "DFEServicioDescargaPadron_"
                                                 : "DFEServicioConsulta_"),
         "the request document of the service asked for stays after a failed exchange");
  if (!registry) Expect(folder.Read("pepe.xml") == sent->bytes, "pepe.xml is its copy");
  const xml::Document parsed = xml::Document::Parse(sent->bytes);
  struct Element {
    const char* name;
    const std::string& value;
  };
  const Element rate_query[] = {
      {"fechaDesde", request[0]}, {"fechaHasta", request[1]}, {"cuitContribuyente", request[2]}};
  for (const Element& element : std::span(rate_query, registry ? 2 : 3)) {
    if (!TravelsAsText(element.value)) return;
    const std::string expected = WithoutOuterBlanks(element.value);
    const std::optional<std::string> text = parsed.ElementText(element.name);
    Expect(parsed.HasElement(element.name), "the value's element is in the document");
    Expect(expected.empty() ? !text : text == expected, "the value comes back as sent");
  }
}

// A whole run in production mode, quiet, with this folder as input and output folder and a
// service that refuses every connection: nothing succeeds, and what the run leaves tells why.
void CheckRun(const fuzz_support::ScratchFolder& folder, const std::vector<Row>& rows) {
  // The run writes pepe.xml into the current folder; the fuzzer's own files are named from
  // the folder it was started in, so that one is back before the fuzzer goes on.
  const std::filesystem::path started_in = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const bool succeeded = MAIN(std::string("1,20123456786,,S"));
  std::filesystem::current_path(started_in);
  Expect(!succeeded, "no run succeeds without the service");
  if (rows.empty() || rows.front().size() < 3) {
    CheckErrorLine(folder, "ARCHIVO CABECERA INCOMPLETO");
    return;
  }
  CheckErrorLine(folder, "ERROR DE CONEXION: ");
  CheckSentDocument(folder, rows.front());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz_support::ScratchFolder folder;
  static const bool quiet_run = [] {
    setenv("ZELQROTUM_BOXES", "none", 1);
    setenv("ZELQROTUM_HOST_PRODUCCION", "127.0.0.1:1", 1);
    unsetenv("DEBUG");
    return true;
  }();
  Expect(quiet_run, "the run is set up");
  folder.Empty();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<Row> rows = FPARSEQUW(folder.Write("zelqrotumcabe.csv", bytes));
  CheckRows(bytes, rows);
  CheckRun(folder, rows);
  return 0;
}
