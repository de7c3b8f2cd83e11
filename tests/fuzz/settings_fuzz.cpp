// Any settings string through the split into the six run settings and the rules that turn
// them into the run's values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "client/zelqrotum_settings.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::Expect;

constexpr const char* kPasswordDefault = "583917";

void CheckFolder(const std::string& setting) {
  const std::string folder = zelqrotum::FolderText(setting);
  // An empty text and a single character are exempt from the separator rule.
  Expect(folder.size() <= 1 || folder.back() == files::kFolderSeparator,
         "a folder text of more than one character ends in a separator");
  // Applying the rule twice must change nothing, so a folder that already ends in a separator
  // doesn't gain another.
  Expect(zelqrotum::FolderText(folder) == folder, "the folder rule leaves a folder text as it is");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string settings(reinterpret_cast<const char*>(data), size);
  const zelqrotum::RunSettings run = zelqrotum::SplitSettings(settings, kPasswordDefault);
  for (const std::string* field :
       {&run.mode, &run.user, &run.password, &run.silent, &run.folder_in, &run.folder_out}) {
    Expect(field->find(',') == std::string::npos, "a comma never belongs to a field");
  }
  if (!settings.empty()) {
    const size_t comma = settings.find(',');
    // Without a comma the position is npos and substr takes the whole string, so "1" is all run
    // mode and the user is expected empty. "1,20,x" gives mode "1", rest "20,x" and user "20".
    Expect(run.mode == settings.substr(0, comma), "the run mode is all before the first comma");
    const std::string rest = comma == std::string::npos ? "" : settings.substr(comma + 1);
    Expect(run.user == rest.substr(0, rest.find(',')), "the user is all up to the second comma");
  }
  // Holds for every input, including ",," where the third field is there but empty.
  Expect(!text::IsEmptyValue(run.password), "the password has its default");
  Expect(!text::IsEmptyValue(run.silent), "the silent flag has its default");

  // The answers of these three calls are dropped: they run only so that a crash or a raised
  // runtime error on odd text shows up.
  zelqrotum::IsUsageRequest(run.mode);
  zelqrotum::IsSilent(run.silent);
  zelqrotum::IsDebugOn(settings);
  const double mode = zelqrotum::ModeNumber(run.mode);
  // Text that is no number at all must still give a number here.
  Expect(!std::isnan(mode), "the run mode is a number");
  CheckFolder(run.folder_in);
  CheckFolder(run.folder_out);
  return 0;
}
