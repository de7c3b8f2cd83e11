/*
 * Reports expected failures through an optional box and the error file; the box comes first, so
 * the line is written once ShowBox returns.
 */
#include "client/zelqrotum_report.h"

#include "client/s_writef.h"

namespace zelqrotum {

void NotifyUnlessSilent(const RunState& run, BoxLook look, const std::string& text) {
  if (!run.LSILENCIOSO) ShowBox(look, text, run.CVERSION);
}

void ReportFailure(const RunState& run, BoxLook look, const std::string& text,
                   const std::string& error_line) {
  NotifyUnlessSilent(run, look, text);
  WRITEFILE(run.CFILEERROR, error_line);
}

}  // namespace zelqrotum
