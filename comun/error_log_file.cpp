// Where the log lives and how its file is rewritten, deleted and copied.
#include <filesystem>
#include <system_error>

#include "comun/error_log.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/text.h"

namespace {

constexpr char kEndOfFileMark = '\x1A';

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != files::kFolderSeparator) {
    folder += files::kFolderSeparator;
  }
  return folder;
}

// The old log's text: empty when there is no log, nothing when the log cannot be both read
// and written (read-only, held by another process, a folder in its place).
std::optional<std::string> OldLogText(const std::string& name) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(name, error);
  if (status.type() == std::filesystem::file_type::not_found) return std::string();
  if (error || !files::File::OpenReadWrite(name).IsOpen()) return std::nullopt;
  std::optional<std::string> old = files::ReadWhole(name);
  if (old && !old->empty() && old->back() == kEndOfFileMark) old->pop_back();
  return old;
}

// Writes the new log beside the old one and only then puts it in the old one's place, so
// that a failure part-way (a full disk, a killed process) leaves the older entries intact.
void ReplaceLog(const std::string& name, const std::string& content) {
  const std::string temporary = name + ".tmp";
  files::File file = files::File::Create(temporary);
  if (!file.IsOpen()) return;
  const bool written = file.Write(content);
  file.Close();
  bool replaced = false;
  if (written) {
    std::error_code ignored;
    const std::filesystem::file_status old = std::filesystem::status(name, ignored);
    if (std::filesystem::exists(old)) {
      std::filesystem::permissions(temporary, old.permissions(), ignored);
    }
    std::error_code error;
    std::filesystem::rename(temporary, name, error);
    replaced = !error;
  }
  if (!replaced) files::Delete(temporary);
}

// The record allows no recovery, so the handler's fatal report ends the process.
void RaiseCopyFailure(int gencode, const std::string& name) {
  ERROR record = RuntimeError(gencode, 0);
  record.FILENAME = name;
  record.OSCODE = files::LastErrorCode();
  RaiseError(record);
}

// Copies byte for byte; a failure of the copy itself is a runtime error.
void CopyBytes(const std::string& from, const std::string& to) {
  files::File source = files::File::OpenRead(from);
  if (!source.IsOpen()) return RaiseCopyFailure(EG_OPEN, from);
  files::File target = files::File::Create(to);
  if (!target.IsOpen()) return RaiseCopyFailure(EG_CREATE, to);
  char buffer[65536];
  while (std::size_t read = source.Read(buffer, sizeof buffer)) {
    if (!target.Write(std::string_view(buffer, read))) return RaiseCopyFailure(EG_WRITE, to);
  }
}

}  // namespace

std::string GKIT_TErrorHtml::FullName() const {
  const std::string folder = text::IsEmptyValue(Path) ? files::CurrentDirectory() : Path;
  return WithSeparator(folder) + FileName;
}

void GKIT_TErrorHtml::CreateLog(CallSite from) {
  CallScope level(Operation("CREATELOG"), from);
  const std::string name = FullName();
  const std::optional<std::string> old = OldLogText(name);
  if (!old) return;
  const std::size_t newest = old->find(PreHeader);
  if (newest == std::string::npos) {
    ReplaceLog(name, FileHeader(Label(kLabelTitle)) + cBufferFile + *old);
  } else {
    ReplaceLog(name, old->substr(0, newest) + cBufferFile + old->substr(newest));
  }
}

bool GKIT_TErrorHtml::DeleteLog(CallSite from) {
  CallScope level(Operation("DELETELOG"), from);
  const std::string name = FullName();
  if (files::ExistingFile(name)) files::Delete(name);
  return !files::ExistingFile(name);
}

bool GKIT_TErrorHtml::CopyLog(const std::string& target, CallSite from) {
  CallScope level(Operation("COPYLOG"), from);
  if (files::ExistingFile(target)) files::Delete(target);
  if (files::ExistingFile(target)) return false;
  const std::string name = FullName();
  if (!files::ExistingFile(name)) return false;
  CopyBytes(name, target);
  return files::ExistingFile(target);
}
