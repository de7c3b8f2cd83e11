// BORRA: the library's file deletion, which reports a failure in a warning box and in the
// run's error file.
#include <string>

#include "client/run_state.h"
#include "client/s_writef.h"
#include "comun/lib_apli.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/runtime_error.h"
#include "platform/text.h"

namespace {

// The runtime's subcode for a variable that does not exist.
constexpr int kNoVariableSubcode = 1003;

// The run's error-file name; outside a run the variable does not exist.
std::string CFILEERROR() {
  const RunState* run = ActiveRunState();
  if (run == nullptr) {
    RaiseError(RuntimeError(EG_NOVAR, kNoVariableSubcode, "CFILEERROR"));
    return {};
  }
  return run->CFILEERROR;
}

// Reports a failure; the box comes first, and the line is written once it is closed.
void Report(const std::string& box_text, const std::string& line) {
  MSGEXCLAMATION(box_text, "");
  WRITEFILE(CFILEERROR(), line);
}

}  // namespace

bool BORRA(const Value& name, CallSite from) {
  CallScope level("BORRA", from);
  const std::string* file = name.As<std::string>();
  if (file == nullptr || !files::ExistingFile(*file)) return true;
  files::Delete(*file);
  int code = files::LastErrorCode();
  if (code != 0) {
    std::string error = "ERROR " + text::NumberInPlaces(code, 4) + " " +
                        ERRORTXT(Number{static_cast<double>(code), 0});
    Report(error + "\r\nAL BORRAR ARCHIVO " + *file, error + " AL BORRAR " + *file);
    return false;
  }
  if (files::ExistingFile(*file)) {
    Report("ERROR AL BORRAR ARCHIVO\r\n" + *file, "ERROR AL BORRAR " + *file);
    return false;
  }
  return true;
}
