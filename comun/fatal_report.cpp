// The fatal report and the free entry of the error log.
#include "client/run_state.h"
#include "comun/error_log.h"
#include "platform/date.h"
#include "platform/gkit.h"
#include "platform/machine.h"
#include "platform/msgbox.h"
#include "platform/table_store.h"

namespace {

constexpr char kKitVersion[] = "GKIT Ver. 2019.02.27";
constexpr char kCrLf[] = "\r\n";

// The version text exists from the step of MAIN that sets it until MAIN returns.
const std::string* VersionText() {
  const RunState* run = ActiveRunState();
  return run != nullptr && !run->CVERSION.empty() ? &run->CVERSION : nullptr;
}

std::string CallStackLine(const std::string& called_from, const CallLevel& level) {
  std::string line = called_from + level.name + " (" + std::to_string(level.line) + ")";
  if (!level.unit.empty()) line += " in " + level.unit;
  return line;
}

}  // namespace

void GKIT_TErrorHtml::WriteCallStack(int offset) {
  // A first level below 0 does not exist, so the list is empty.
  if (offset < -1) return;
  // Each line is composed before Write runs, since Write is a level of its own.
  for (std::size_t depth = static_cast<std::size_t>(offset) + 1;
       const CallLevel* level = CallLevelAt(depth); ++depth) {
    Write(CallStackLine(Label(kLabelCalledFrom), *level));
  }
}

void GKIT_TErrorHtml::ErrorMessage(const std::string& text, int offset, CallSite from) {
  CallScope level(Operation("ERRORMESSAGE"), from);
  cBufferScreen += kKitVersion + std::string(kCrLf) + text + kCrLf;
  cBufferFile += PreHeader;

  const std::string* version = VersionText();
  // Two readings of the clock, the date first: at midnight the date may be a day behind the
  // time, never a day ahead of it.
  const std::string today = date::ToText(date::Today());
  const std::string now = date::TimeOfDayText();
  cBufferFile += Write2(Label(kLabelApplication) + GETPROGRAMFILENAME());
  if (version != nullptr) cBufferFile += Write2("Version: " + *version);
  cBufferFile += Write2(Label(kLabelDate) + today + "  " + Label(kLabelTime) + now);
  cBufferFile += Write2(Label(kLabelKitVersion) + kKitVersion);
  cBufferFile += Write2(Label(kLabelAlias) + table_store::SelectedAlias());
  cBufferFile += Write2(Label(kLabelComputer) + machine::ComputerName());
  cBufferFile += Write2(Label(kLabelUser) + machine::UserName());
  cBufferFile += Write2(Label(kLabelError) + text);
  ErrorHeader();
  cBufferFile += PostHeader;

  WriteCallStack(offset);
  table_store::CloseAll();
  CreateLog();

  std::string title = Label(kLabelProgramError);
  if (version != nullptr) title += " " + *version;
  C_MSGSTOP(cBufferScreen, title);
  EXITPROCESS(1);
}

void GKIT_TErrorHtml::PutMsg(const std::string& message, std::optional<int> offset, bool events,
                             CallSite from) {
  CallScope level(Operation("PUTMSG"), from);
  cBufferFile += PreHeader + Write2(message) + PostHeader;
  if (offset) WriteCallStack(*offset);
  if (events) {
    Write(Label(kLabelEvents));
    if (const GkitApplication* application = _GKIT_APPOBJECT()) {
      for (const std::string& event : application->EventInfoList()) Write(event);
    }
  }
  CreateLog();
  cBufferFile.clear();
  cBufferScreen.clear();
}
