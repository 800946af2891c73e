// A list of the bare names of the regular, non-hidden files in a folder that
// match a mask such as "*.wav" (without regard to case), kept sorted.
#pragma once

#include <string>
#include <vector>

namespace mavu {

class FileList {
 public:
  explicit FileList(std::string mask = "*.*") : mask_(std::move(mask)) {}

  // Makes `folder` the process's current directory and fills the list from
  // it. Throws std::runtime_error when the folder cannot be entered or read;
  // the list is then empty.
  void SetDirectory(const std::string& folder);

  int Count() const { return static_cast<int>(names_.size()); }
  const std::string& Item(int index) const { return names_[static_cast<std::size_t>(index)]; }

 private:
  std::string mask_;
  std::vector<std::string> names_;
};

}  // namespace mavu
