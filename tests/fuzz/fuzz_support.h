// What the fuzz targets share: a failed expectation that the fuzzer reports as a crash and a
// private scratch folder. Every target also links fuzz_support.cpp, whose start-up turns each
// raised runtime error into such a crash.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace fuzz_support {

// The fuzzer keeps the input that breaks an expectation; the message says which one.
inline void Expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "expectation failed: %s\n", what);
  std::abort();
}

// A blank, a tab, a CR or an LF: what the system's trimming removes.
inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A folder of this process's own under the system's temporary folder, removed at exit.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelqrotum-fuzz-XXXXXX");
    Expect(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Removes everything in the folder.
  void Empty() const {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      std::filesystem::remove_all(entry.path());
    }
  }

  // Puts the bytes into the file of that name in the folder, in place of any older one.
  std::string Write(const std::string& name, std::string_view bytes) const {
    const std::string full = path_ / name;
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    Expect(out.good(), "the scratch file is written");
    return full;
  }

  // Whole-file read; the file must be there.
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    Expect(in.good(), "the scratch file can be read");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path path_;
};

}  // namespace fuzz_support
