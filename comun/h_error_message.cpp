// The error text and the severity words that open it.
#include <string>

#include "comun/h_error.h"
#include "platform/text.h"

namespace {

struct SeverityWords {
  std::string error = "Error";
  std::string warning = "Warning";
};

// The pair lives inside the function, so it is built on first use and is ready even if a message
// is composed while another file's globals are still being set up.
SeverityWords& Words() {
  static SeverityWords words;
  return words;
}

}  // namespace

void _GKIT_SETERRORMSGS(const std::string& error_word, const std::string& warning_word,
                        CallSite from) {
  CallScope level("_GKIT_SETERRORMSGS", from);
  Words() = {error_word, warning_word};
}

std::string _GKIT_ERRORMESSAGE(const ERROR& record, CallSite from) {
  CallScope level("_GKIT_ERRORMESSAGE", from);
  const SeverityWords& words = Words();
  std::string message = record.SEVERITY > 1 ? words.error : words.warning;
  message += " " + record.SUBSYSTEM + "/" + std::to_string(record.SUBCODE);
  message += "  " + record.DESCRIPTION;
  // The file name takes precedence; the operation is named only when there is no file name.
  if (!text::IsEmptyValue(record.FILENAME)) {
    message += ": " + record.FILENAME;
  } else if (!text::IsEmptyValue(record.OPERATION)) {
    message += ": " + record.OPERATION;
  }
  // The error word stands here whatever the severity: severity 1 with code 5 opens with "Warning"
  // yet ends in " (DOS Error 5)".
  if (record.OSCODE != 0) {
    message += " (DOS " + words.error + " " + std::to_string(record.OSCODE) + ")";
  }
  return message;
}
