// Helpers shared by the test programs.
#pragma once

#include <string>
#include <vector>

namespace mavu::test {

// A fresh empty folder under the system's temporary folder, removed when the
// object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }  // ends with '/'
  std::string File(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
// The names in a folder, sorted.
std::vector<std::string> FolderListing(const std::string& folder);

// Builds with AddressSanitizer run more slowly, and their leak check at exit
// takes time of its own: tests that time the program allow for that.
#if defined(__SANITIZE_ADDRESS__)
#define MAVU_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MAVU_SANITIZED 1
#endif
#endif

}  // namespace mavu::test
