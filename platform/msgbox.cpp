/*
 * Routes each message box to one of four back-ends: the system's box, the console, nothing, or a
 * record file. The MSG functions only choose a look and pass on to ShowBox, which dispatches on a
 * setting kept for the whole process. The helpers in msgbox_backends prepare the texts:
 * DisplayText for people, RecordLine for the file.
 */
#include "platform/msgbox.h"

#include <cstdio>

#include "platform/cp1252.h"
#include "platform/environment.h"
#include "platform/msgbox_backends.h"

namespace msgbox_backends {

const char* LookName(BoxLook look) {
  switch (look) {
    case BoxLook::kPlain:
      return "plain";
    case BoxLook::kWarning:
      return "warning";
    case BoxLook::kError:
      return "error";
  }
  return "plain";
}

namespace {

// Escaping the backslash itself keeps the record reversible: a line feed becomes \n, while a
// backslash followed by the letter n becomes \\n. No raw TAB or LF is left in a field, so both
// remain unambiguous separators.
void AppendEscaped(const std::string& field, std::string& line) {
  for (char c : field) {
    switch (c) {
      case '\\':
        line += "\\\\";
        break;
      case '\r':
        line += "\\r";
        break;
      case '\n':
        line += "\\n";
        break;
      case '\t':
        line += "\\t";
        break;
      default:
        line += c;
    }
  }
}

}  // namespace

std::string RecordLine(BoxLook look, const std::string& text, const std::string& title) {
  std::string line = LookName(look);
  line += '\t';
  AppendEscaped(title, line);
  line += '\t';
  AppendEscaped(text, line);
  line += '\n';
  return line;
}

void AppendRecord(const std::string& path, BoxLook look, const std::string& text,
                  const std::string& title) {
  // Binary mode keeps LF from becoming CR LF on Windows. When the file cannot be opened, the box
  // is simply not recorded.
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return;
  std::string line = RecordLine(look, text, title);
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
}

std::string DisplayText(const std::string& text) {
  std::string utf8 = cp1252::ToUtf8(text);
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone CR stays.
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    shown += utf8[i];
  }
  return shown;
}

}  // namespace msgbox_backends

namespace {

enum class Backend { kGui, kConsole, kNone, kRecord };

struct BoxSetting {
  Backend backend;
  std::string record_path;
};

BoxSetting ReadBoxSetting() {
  std::string value = environment::Setting("ZELQROTUM_BOXES", "");
  if (value == "gui") return {Backend::kGui, {}};
  if (value == "console") return {Backend::kConsole, {}};
  if (value == "none") return {Backend::kNone, {}};
  // The prefix is 7 characters long, so "record:log.txt" gives the path "log.txt".
  if (value.starts_with("record:")) return {Backend::kRecord, value.substr(7)};
  // Unset and unrecognised values both end here.
  return {msgbox_backends::SystemBoxByDefault() ? Backend::kGui : Backend::kConsole, {}};
}

const BoxSetting& ChosenBoxSetting() {
  // Read at the first box; later changes to the variable have no effect.
  static const BoxSetting setting = ReadBoxSetting();
  return setting;
}

}  // namespace

void ShowBox(BoxLook look, const std::string& text, const std::string& title) {
  const BoxSetting& setting = ChosenBoxSetting();
  switch (setting.backend) {
    case Backend::kGui:
      // False means nothing was shown, so the console takes over.
      if (msgbox_backends::ShowSystemBox(look, text, title)) return;
      msgbox_backends::ShowConsoleBox(look, text, title);
      return;
    case Backend::kConsole:
      msgbox_backends::ShowConsoleBox(look, text, title);
      return;
    case Backend::kNone:
      return;
    case Backend::kRecord:
      msgbox_backends::AppendRecord(setting.record_path, look, text, title);
  }
}

void MSGBOX(const std::string& text, const std::string& title) {
  ShowBox(BoxLook::kPlain, text, title);
}

void MSGEXCLAMATION(const std::string& text, const std::string& title) {
  ShowBox(BoxLook::kWarning, text, title);
}

void MSGSTOP(const std::string& text, const std::string& title) {
  ShowBox(BoxLook::kError, text, title);
}

void C_MSGSTOP(const std::string& text, const std::string& title) {
  ShowBox(BoxLook::kError, text, title);
}
