// A list of the bare names of the regular, non-hidden files in a folder that
// match a mask such as "*.wav" (without regard to case), kept sorted.
#pragma once

#include <string>
#include <vector>

namespace mavu {

// Whether `name` matches `mask`: '*' stands for any run of characters, '?'
// for one character, and ASCII letters match without regard to case.
bool MatchesMask(const std::string& name, const std::string& mask);

// The list's order: ASCII case folded first, then byte order.
bool ListOrderLess(const std::string& a, const std::string& b);

class FileList {
 public:
  explicit FileList(std::string mask = "*.*") : mask_(std::move(mask)) {}

  // Makes `folder` the process's current directory and fills the list from
  // it. Throws std::runtime_error when the folder cannot be opened, entered or
  // read; the list is then empty, and the current directory is unchanged
  // unless the folder was entered before reading it failed.
  void SetDirectory(const std::string& folder);

  int Count() const { return static_cast<int>(names_.size()); }
  const std::string& Item(int index) const { return names_[static_cast<std::size_t>(index)]; }

 private:
  std::string mask_;
  std::vector<std::string> names_;
};

}  // namespace mavu
