// The file system as the system uses it: Windows file error codes, the "existing file"
// rule, and files opened for one use.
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

// A directory entry that is neither a folder nor hidden (on POSIX a name that begins
// with ".", on Windows the hidden or system attribute); a name without folder is taken in
// the current folder.
bool ExistingFile(const std::string& name);

// Deletes a file; false on failure.
bool Delete(const std::string& name);

// Renames; fails (code 5) when the target exists, and when the source is missing.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Copies byte for byte, overwriting the target, and gives the target the source's
// modification time. Returns the number of bytes written (those written before a
// failure, 0 when nothing could be opened).
std::uint64_t CopyKeepingTime(const std::string& from, const std::string& to);

// The same for the first `length` bytes of the source at most (fewer when it is shorter).
std::uint64_t CopyPrefixKeepingTime(const std::string& from, const std::string& to,
                                    std::uint64_t length);

// The whole content, or nothing when the file cannot be read.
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

  // Opens an existing file for reading and writing, shared with other readers and writers.
  static File OpenReadWrite(const std::string& name);
  // Opens an existing file for reading only.
  static File OpenRead(const std::string& name);
  // Creates a new, empty file in place of any file of that name.
  static File Create(const std::string& name);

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

}  // namespace files
