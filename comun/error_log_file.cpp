// Where the log lives and how its file is rewritten, deleted and copied.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "comun/error_log.h"
#include "platform/file_rewrite.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/text.h"

namespace {

using file_rewrite::LockedFile;
using file_rewrite::Replacement;

constexpr char kEndOfFileMark = '\x1A';
constexpr std::size_t kBlockSize = 1 << 16;
constexpr std::uint64_t kNotFound = std::numeric_limits<std::uint64_t>::max();

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != files::kFolderSeparator) {
    folder += files::kFolderSeparator;
  }
  return folder;
}

// The length of the old text: the file without a final end-of-file mark; nothing when the
// file cannot be read.
std::optional<std::uint64_t> OldTextLength(const LockedFile& log) {
  const std::optional<std::uint64_t> size = log.Size();
  if (!size || *size == 0) return size;
  char last = 0;
  if (log.ReadAt(*size - 1, &last, 1) != 1) return std::nullopt;
  return last == kEndOfFileMark ? *size - 1 : *size;
}

// Hands the bytes from `begin` to `end` of the log to `each`, block by block, so that memory
// does not grow with the log; false when a read falls short or `each` gives false.
bool EachBlock(const LockedFile& log, std::uint64_t begin, std::uint64_t end,
               const std::function<bool(std::string_view)>& each) {
  std::vector<char> block(kBlockSize);
  while (begin < end) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), end - begin));
    const std::size_t read = log.ReadAt(begin, block.data(), wanted);
    if (read == 0 || !each(std::string_view(block.data(), read))) return false;
    begin += read;
  }
  return true;
}

// Where `marker` first begins within the first `length` bytes of the log, kNotFound when it
// does not occur, nothing when the log cannot be read.
std::optional<std::uint64_t> FindMarker(const LockedFile& log, std::uint64_t length,
                                        const std::string& marker) {
  if (marker.empty()) return 0;
  std::string window;  // the bytes that may still begin a marker, then the next block
  std::uint64_t window_start = 0;
  std::uint64_t found = kNotFound;
  const bool read_whole = EachBlock(log, 0, length, [&](std::string_view block) {
    window.append(block);
    if (const std::size_t at = window.find(marker); at != std::string::npos) {
      found = window_start + at;
      return false;
    }
    const std::size_t kept = std::min(window.size(), marker.size() - 1);
    window_start += window.size() - kept;
    window.erase(0, window.size() - kept);
    return true;
  });
  if (found != kNotFound || read_whole) return found;
  return std::nullopt;
}

// The new log: the old text, `old_length` bytes long, with `bytes` put in at `at`.
struct Insertion {
  std::uint64_t at;
  std::string bytes;
  std::uint64_t old_length;
};

// Writes the new log beside the old one and only then puts it in the old one's place, so
// that a failure part-way (a full disk, a killed process) leaves the older entries intact.
// The new file must keep the old one's owner: else the log would pass to whichever account
// faulted last, and its owner's later faults would be lost.
bool ReplaceWhole(const LockedFile& log, const std::string& name, const Insertion& change) {
  Replacement next = Replacement::Beside(name);
  const auto write = [&next](std::string_view bytes) { return next.Write(bytes); };
  return next.IsOpen() && next.KeepOwnerOf(log) && EachBlock(log, 0, change.at, write) &&
         next.Write(change.bytes) && EachBlock(log, change.at, change.old_length, write) &&
         next.ReplaceTarget();
}

// Rewrites the log in its own file, for a log that cannot be replaced (another account's,
// in a folder this one may not write). The space comes first: when it cannot be had, the
// old text is still whole. The tail then moves from its end backwards, so that no byte is
// overwritten before it has moved.
bool InsertInPlace(LockedFile& log, const Insertion& change) {
  const std::uint64_t length = change.old_length + change.bytes.size();
  if (!log.Reserve(length)) return false;
  std::vector<char> block(kBlockSize);
  for (std::uint64_t end = change.old_length; end > change.at;) {
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), end - change.at));
    const std::uint64_t begin = end - size;
    if (log.ReadAt(begin, block.data(), size) != size ||
        !log.WriteAt(begin + change.bytes.size(), std::string_view(block.data(), size))) {
      return false;
    }
    end = begin;
  }
  return log.WriteAt(change.at, change.bytes) && log.Truncate(length);
}

// Puts `entry` into the locked log `name` in front of the first `marker`, or behind the file
// head that `head` gives when there is none; false when the entry did not go in.
bool Rewrite(LockedFile& log, const std::string& name, const std::string& marker,
             const std::function<std::string()>& head, const std::string& entry) {
  const std::optional<std::uint64_t> length = OldTextLength(log);
  if (!length) return false;
  const std::optional<std::uint64_t> newest = FindMarker(log, *length, marker);
  if (!newest) return false;
  const Insertion change = *newest == kNotFound ? Insertion{0, head() + entry, *length}
                                                : Insertion{*newest, entry, *length};
  return ReplaceWhole(log, name, change) || InsertInPlace(log, change);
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

std::optional<std::string> GKIT_TErrorHtml::FullName() const {
  if (!text::IsEmptyValue(Path)) return WithSeparator(Path) + FileName;
  // A current folder that was removed has no name: the log would land in another folder.
  const std::string current = files::CurrentDirectory();
  if (current.empty()) return std::nullopt;
  return WithSeparator(current) + FileName;
}

void GKIT_TErrorHtml::CreateLog(CallSite from) {
  CallScope level(Operation("CREATELOG"), from);
  const std::optional<std::string> name = FullName();
  if (!name) return;
  // The lock lasts from the reading of the old text to the end of the rewrite, so that two
  // processes that fault at once both keep their entries.
  LockedFile log = LockedFile::Open(*name);
  if (!log.IsOpen()) return;
  // A log made only to be locked holds nothing when the entry could not go in.
  const auto head = [this] { return FileHeader(Label(kLabelTitle)); };
  if (!Rewrite(log, *name, PreHeader, head, cBufferFile) && log.Created()) files::Delete(*name);
}

bool GKIT_TErrorHtml::DeleteLog(CallSite from) {
  CallScope level(Operation("DELETELOG"), from);
  const std::optional<std::string> name = FullName();
  if (!name) return true;
  if (files::ExistingFile(*name)) files::Delete(*name);
  return !files::ExistingFile(*name);
}

bool GKIT_TErrorHtml::CopyLog(const std::string& target, CallSite from) {
  CallScope level(Operation("COPYLOG"), from);
  if (files::ExistingFile(target)) files::Delete(target);
  if (files::ExistingFile(target)) return false;
  const std::optional<std::string> name = FullName();
  if (!name || !files::ExistingFile(*name)) return false;
  CopyBytes(*name, target);
  return files::ExistingFile(target);
}
