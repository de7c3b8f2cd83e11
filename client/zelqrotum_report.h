// How the main unit reports an expected failure: a box titled with the version text
// unless the run is silent, and a line in the error file whatever the silent flag says.
#pragma once

#include <string>

#include "client/run_state.h"
#include "platform/msgbox.h"

namespace zelqrotum {

void NotifyUnlessSilent(const RunState& run, BoxLook look, const std::string& text);

void ReportFailure(const RunState& run, BoxLook look, const std::string& text,
                   const std::string& error_line);

}  // namespace zelqrotum
