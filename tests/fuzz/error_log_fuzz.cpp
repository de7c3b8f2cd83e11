// The error log's rewrite with any old log: the new entry goes in front of the newest old
// one, behind the file head, and nothing else changes. The log lives in a scratch folder;
// writing it never ends the process.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "comun/error_log.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::Expect;

// Flags of the input's last byte, where the data provider takes its numbers from.
constexpr std::uint8_t kTextLog = 1;   // the plain-text log instead of the HTML one
constexpr std::uint8_t kSpanish = 2;   // the Spanish labels
constexpr std::uint8_t kNoOldLog = 4;  // no log file before the rewrite

// What the rewrite must leave: the old text without a final end-of-file mark, split before
// its first entry marker, or the file head in front of it when it has none.
std::string ExpectedLog(GKIT_TErrorHtml& log, std::string old) {
  if (!old.empty() && old.back() == '\x1A') old.pop_back();
  const size_t newest = old.find(log.PreHeader);
  if (newest == std::string::npos) {
    return log.FileHeader(log.aMessages.at(0)) + log.cBufferFile + old;
  }
  return old.substr(0, newest) + log.cBufferFile + old.substr(newest);
}

std::string WithoutTrailingBlanks(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The HTML log's line: the text with its markup characters escaped and a line break; what
// comes from outside never becomes markup.
void CheckHtmlLine(const std::string& line, const std::string& written) {
  constexpr std::string_view kBreak = "<br>\r\n";
  Expect(written.ends_with(kBreak), "an HTML line ends in a line break");
  const std::string body = written.substr(0, written.size() - kBreak.size());
  Expect(body.find_first_of("<>") == std::string::npos, "an HTML line holds no markup");
  struct Entity {
    std::string_view written;
    char byte;
  };
  constexpr Entity kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
  std::string unescaped;
  for (size_t at = 0; at < body.size(); ++at) {
    if (body[at] != '&') {
      unescaped += body[at];
      continue;
    }
    const Entity* found = nullptr;
    for (const Entity& entity : kEntities) {
      if (std::string_view(body).substr(at).starts_with(entity.written)) found = &entity;
    }
    Expect(found != nullptr, "an ampersand in an HTML line opens an entity");
    unescaped += found->byte;
    at += found->written.size() - 1;
  }
  Expect(unescaped == WithoutTrailingBlanks(line), "an HTML line keeps the text");
}

size_t EntriesIn(const std::filesystem::path& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz_support::ScratchFolder folder;
  FuzzedDataProvider input(data, size);
  const std::uint8_t flags = input.ConsumeIntegral<std::uint8_t>();
  GKIT_TErrorHtml html;
  GKIT_TErrorTxt text;
  GKIT_TErrorHtml& log = flags & kTextLog ? text : html;
  log.New(flags & kSpanish ? "ES" : "EN");
  log.Path = folder.path();
  for (int lines = input.ConsumeIntegralInRange(0, 3); lines > 0; --lines) {
    const std::string line = input.ConsumeRandomLengthString(80);
    const std::string written = log.Write2(line);
    if (&log == &text) {
      Expect(written == WithoutTrailingBlanks(line) + "\r\n", "a text line keeps the text");
    } else {
      CheckHtmlLine(line, written);
    }
    log.Write(line);
  }
  const std::string old = input.ConsumeRemainingBytesAsString();
  folder.Empty();
  if (!(flags & kNoOldLog)) folder.Write(log.FileName, old);

  const std::string entry = log.cBufferFile;
  const std::string screen = log.cBufferScreen;
  const std::string expected = ExpectedLog(log, flags & kNoOldLog ? std::string() : old);
  log.CreateLog();
  Expect(folder.Read(log.FileName) == expected, "the entry is put in front of the old ones");
  Expect(log.cBufferFile == entry && log.cBufferScreen == screen, "the buffers stay");
  Expect(EntriesIn(folder.path()) == 1, "the rewrite leaves nothing beside the log");
  return 0;
}
