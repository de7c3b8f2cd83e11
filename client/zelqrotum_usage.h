// The usage box of the main unit: shown when the run is started without settings or
// asked for help.
#pragma once

#include <string>

namespace zelqrotum {

std::string UsageTitle(const std::string& version);
std::string UsageText(const std::string& version);

}  // namespace zelqrotum
