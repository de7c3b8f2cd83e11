#include "client/s_writef.h"

#include "client/s_aleng.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// An existing file is shared with its other users; only a file that cannot be opened so is
// created anew (which also replaces one that exists but refused the shared open).
files::File OpenForAppending(const std::string& name) {
  files::File file = files::File::OpenReadWrite(name);
  if (!file.IsOpen()) file = files::File::Create(name);
  return file;
}

// One write per text, so that a short write loses at most the text it was writing.
void AppendLine(files::File& file, const std::string& line) {
  std::string bytes = line;
  bytes += kLineEnd;
  file.Write(bytes);
}

void AppendLines(files::File& file, const TextList& lines) {
  int count = ALENG(lines);
  for (int i = 0; i < count; ++i) AppendLine(file, *lines[static_cast<size_t>(i)]);
}

}  // namespace

bool WRITEFILE(const std::string& name, const std::string& data, CallSite from) {
  CallScope level("WRITEFILE", from);
  files::File file = OpenForAppending(name);
  file.SeekEnd();
  AppendLine(file, data);
  file.Close();
  return true;
}

bool WRITEFILE(const std::string& name, const TextList& data, CallSite from) {
  CallScope level("WRITEFILE", from);
  files::File file = OpenForAppending(name);
  file.SeekEnd();
  AppendLines(file, data);
  file.Close();
  return true;
}

bool WRITEFILE(files::File& handle, const std::string& data, CallSite from) {
  CallScope level("WRITEFILE", from);
  handle.SeekEnd();
  AppendLine(handle, data);
  return true;
}

bool WRITEFILE(files::File& handle, const TextList& data, CallSite from) {
  CallScope level("WRITEFILE", from);
  handle.SeekEnd();
  AppendLines(handle, data);
  return true;
}
