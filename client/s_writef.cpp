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
bool Append(files::File& file, const std::string& line) {
  std::string bytes = line;
  bytes += kLineEnd;
  return file.Write(bytes);
}

bool Append(files::File& file, const TextList& lines) {
  int count = ALENG(lines);
  bool whole = true;
  for (int i = 0; i < count; ++i) whole = Append(file, *lines[static_cast<size_t>(i)]) && whole;
  return whole;
}

// Whether every byte reached the file: the close can report a write the file system could
// not keep.
template <class Data>
bool AppendToNamedFile(const std::string& name, const Data& data) {
  files::File file = OpenForAppending(name);
  bool whole = file.SeekEnd() && Append(file, data);
  file.Close();
  return whole && files::LastErrorCode() == 0;
}

template <class Data>
void AppendToHandle(files::File& handle, const Data& data) {
  handle.SeekEnd();
  Append(handle, data);
}

}  // namespace

bool WRITEFILE(const std::string& name, const std::string& data, CallSite from) {
  CallScope level("WRITEFILE", from);
  AppendToNamedFile(name, data);
  return true;
}

bool AppendLineWhole(const std::string& name, const std::string& line) {
  return AppendToNamedFile(name, line);
}

bool WRITEFILE(const std::string& name, const TextList& data, CallSite from) {
  CallScope level("WRITEFILE", from);
  AppendToNamedFile(name, data);
  return true;
}

bool WRITEFILE(files::File& handle, const std::string& data, CallSite from) {
  CallScope level("WRITEFILE", from);
  AppendToHandle(handle, data);
  return true;
}

bool WRITEFILE(files::File& handle, const TextList& data, CallSite from) {
  CallScope level("WRITEFILE", from);
  AppendToHandle(handle, data);
  return true;
}
