// The file system as the system uses it: Windows file error codes, the "existing file"
// rule, files opened for one use, and the lock a run holds on its output folder.
//
// Other software and other accounts share the folders, so nothing here opens a symbolic link
// at the last component of a name, for writing or for reading, and only regular files are
// read or written: a FIFO, socket or device at a name is no file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace files {

// The platform's folder separator, written wherever a folder text gets its last character.
#ifdef _WIN32
inline constexpr char kFolderSeparator = '\\';
#else
inline constexpr char kFolderSeparator = '/';
#endif

// The file error code: the Windows code of the last failed file operation of this
// module (183 and 1314 reported as 5), 0 after a success. Every operation below sets it.
int LastErrorCode();

// A name without folder is taken in the current folder. True when the entry itself (a
// link is not followed) is a regular file or a symbolic link, whatever the link points
// to: a link is a file that may be deleted, never one opened (see File). A folder, FIFO,
// socket or device is no file; on Windows neither is an entry with the hidden or system
// attribute (a reparse point counts as a link). POSIX has no hidden files: a name that
// begins with "." is a file like any other.
bool ExistingFile(const std::string& name);

// Deletes the entry itself (a link, not its target); false on failure.
bool Delete(const std::string& name);

// Renames; fails (code 5) when the target exists, and when the source is missing.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Copies the whole source byte for byte and gives the copy the source's modification
// time; the copy is complete or not there. The bytes go to a new file of a unique name in
// the target's folder (File::CreateUnique with the target as stem), which is renamed over
// the target only once every byte is written; that replaces a regular file or a link at
// the target (the link itself), never a folder, FIFO, socket or device. On every failure
// the target is untouched and the temporary file removed, and the result is false; a
// source that is not a readable regular file (a link included) touches nothing. On Windows:
// CREATE_NEW of the temporary name, then MoveFileEx with MOVEFILE_REPLACE_EXISTING.
bool CopyKeepingTime(const std::string& from, const std::string& to);

// The same for exactly the first `length` bytes of the source: a source that holds fewer
// is a failure (code 38, end of file).
bool CopyPrefixKeepingTime(const std::string& from, const std::string& to, std::uint64_t length);

// The whole content, or nothing when the file cannot be opened (see File) or read.
std::optional<std::string> ReadWhole(const std::string& name);

// The current directory's path as the operating system reports it.
std::string CurrentDirectory();

// An open file, closed by its destructor. A failed open or create leaves the failure
// value, on which every operation does nothing.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Each open refuses a symbolic link at the name (code 5: it is neither followed nor
  // opened) and anything but a regular file (code 5), without blocking on a FIFO. On Windows
  // a reparse point counts as a link (FILE_FLAG_OPEN_REPARSE_POINT, then refuse).
  //
  // Opens an existing file for reading and writing, shared with other readers and writers.
  static File OpenReadWrite(const std::string& name);
  // Opens an existing file for reading only.
  static File OpenRead(const std::string& name);
  // Creates a new, empty file in place of any regular file of that name; a link, folder,
  // FIFO, socket or device at the name stays as it was.
  static File Create(const std::string& name);
  // Creates a new, empty file named `stem` + a suffix of its own (".tmp-" and eight
  // hexadecimal digits on POSIX), exclusively: never in place of an entry of any kind nor
  // through a link, trying other suffixes while the name is taken. `name` gets the name
  // tried last. On Windows: CREATE_NEW.
  static File CreateUnique(const std::string& stem, std::string& name);

  bool IsOpen() const { return handle_ != kNoHandle; }
  bool SeekEnd();
  // Writes all bytes; false when the write falls short or the file is not open.
  bool Write(std::string_view bytes);
  // Reads up to `size` bytes; 0 at the end of the file or on failure.
  std::size_t Read(char* buffer, std::size_t size);
  void Close();
  // The descriptor on POSIX, the HANDLE on Windows.
  std::intptr_t NativeHandle() const { return handle_; }

 private:
  // Both systems' failure value: -1, and INVALID_HANDLE_VALUE.
  static constexpr std::intptr_t kNoHandle = -1;
  explicit File(std::intptr_t handle) : handle_(handle) {}
  static bool CloseNative(std::intptr_t handle);
  std::intptr_t handle_ = kNoHandle;
};

// An exclusive lock on the folder that holds a file, held from construction to
// destruction: a lock on that folder in another process waits until the first is released,
// and the system releases it when its process dies. Within one process the lock nests: a
// second FolderLock on a folder that the process holds already takes nothing and waits for
// nothing (so the error log may lock its folder while a run holds it), and the folder stays
// held until the outermost lock ends. It leaves no file and changes none, so nothing a caller
// reads is touched by it, and it bars no other file operation in the folder. When the folder
// cannot be locked (it is missing, or cannot be opened), the lock does nothing and Held() is
// false, so that the work that follows meets the folder's fault itself; it sets the file
// error code. On POSIX: flock(LOCK_EX) on a descriptor of the folder itself (the folder
// known by device and inode), so nothing else in the process may flock that folder. On
// Windows, for instance: a named mutex whose name holds the folder's volume serial number
// and file index (GetFileInformationByHandle on the folder opened with
// FILE_FLAG_BACKUP_SEMANTICS), an abandoned mutex counting as taken; a mutex nests in its
// owning thread.
class FolderLock {
 public:
  // Locks the folder part of `file_name` (up to its last separator), or the current
  // folder when the name has none; waits as long as another holder keeps it.
  explicit FolderLock(const std::string& file_name);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const { return handle_ != -1; }

 private:
  std::intptr_t handle_ = -1;  // the folder's descriptor (POSIX) or handle (Windows)
  bool outermost_ = false;     // this lock took the folder and releases it
};

}  // namespace files
