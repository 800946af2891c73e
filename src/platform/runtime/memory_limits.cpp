/*
 * Collects three independent limits from text files of the kernel and from getrlimit. Parsing is
 * kept apart from reading, so the parsers work on any text given to them. A value that is missing
 * or cannot be parsed counts as kUnlimitedMemory, which lets the tightest limit be found with a
 * plain minimum.
 */
#include "platform/runtime/memory_limits.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace mavu {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The leading decimal number of `text` after any blanks; false when there is none.
bool ParseNumber(std::string_view text, std::uint64_t& value) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  const char* first = text.data() + start;
  // from_chars stops at the first character that is no digit, so "  16384 kB" gives 16384, while
  // "max" or a number too large for 64 bits gives false.
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
  return ec == std::errc() && end != first;
}

// The folder and each one above it up to "/", as paths under `base`.
void AddWithParents(const std::string& base, std::string_view path, const char* file,
                    std::vector<std::string>& out) {
  std::string p(path);
  while (!p.empty() && p.back() == '/') p.pop_back();
  // "/a/b" gives the file in base/a/b, then base/a, then base. The path "/" has become empty by
  // now and gives base alone.
  for (;;) {
    out.push_back(base + p + "/" + file);
    if (p.empty()) return;
    // A path without any slash is emptied whole, so the loop ends.
    p.erase(p.rfind('/') == std::string::npos ? 0 : p.rfind('/'));
  }
}

}  // namespace

std::uint64_t ProcFieldBytes(std::string_view text, std::string_view field) {
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // The colon must follow at once, so a longer field name that begins with this one does not
    // match.
    if (line.size() <= field.size() || line.substr(0, field.size()) != field || line[field.size()] != ':')
      continue;
    std::uint64_t kb = 0;
    if (!ParseNumber(line.substr(field.size() + 1), kb)) return kUnlimitedMemory;
    // Held at the maximum where the multiplication would overflow.
    return kb > kUnlimitedMemory / 1024 ? kUnlimitedMemory : kb * 1024;
  }
  return kUnlimitedMemory;
}

std::uint64_t CgroupLimitBytes(std::string_view text) {
  std::uint64_t value = 0;
  return ParseNumber(text, value) ? value : kUnlimitedMemory;
}

std::vector<std::string> CgroupLimitFiles(std::string_view proc_self_cgroup, const std::string& root) {
  std::vector<std::string> files;
  for (std::size_t pos = 0; pos < proc_self_cgroup.size();) {
    std::size_t end = proc_self_cgroup.find('\n', pos);
    if (end == std::string_view::npos) end = proc_self_cgroup.size();
    const std::string_view line = proc_self_cgroup.substr(pos, end - pos);
    pos = end + 1;
    // hierarchy-id:controllers:path
    const std::size_t a = line.find(':'), b = line.find(':', a + 1);
    if (a == std::string_view::npos || b == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, a), controllers = line.substr(a + 1, b - a - 1);
    // Only the first two colons separate fields; a later one belongs to the path.
    const std::string_view path = line.substr(b + 1);
    // The version 2 hierarchy has the form "0::/path".
    if (id == "0" && controllers.empty()) {
      AddWithParents(root, path, "memory.max", files);
      continue;
    }
    // Whole names are compared between commas: "cpu,memory" is tried as "cpu", then "memory".
    // After the last name c is one past the size, which ends the loop; an empty list makes one
    // harmless pass.
    for (std::size_t c = 0; c <= controllers.size();) {
      std::size_t comma = controllers.find(',', c);
      if (comma == std::string_view::npos) comma = controllers.size();
      if (controllers.substr(c, comma - c) == "memory")
        AddWithParents(root + "/memory", path, "memory.limit_in_bytes", files);
      c = comma + 1;
    }
  }
  return files;
}

MemoryLimits ReadMemoryLimits() {
  MemoryLimits limits;
  limits.available = ProcFieldBytes(ReadText("/proc/meminfo"), "MemAvailable");
  rlimit as{};
  if (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY) {
    const std::uint64_t mapped = ProcFieldBytes(ReadText("/proc/self/status"), "VmSize");
    const std::uint64_t limit = as.rlim_cur;
    // The min keeps the unsigned subtraction from wrapping when more is mapped than the limit
    // allows; the result is then 0.
    limits.address_space_left = mapped == kUnlimitedMemory ? limit : limit - std::min(limit, mapped);
  }
  for (const std::string& file : CgroupLimitFiles(ReadText("/proc/self/cgroup"))) {
    const std::string text = ReadText(file);
    // A file that cannot be read gives empty text and is skipped. The smallest value counts, since
    // a group is also bound by the limits of those above it.
    if (!text.empty()) limits.cgroup = std::min(limits.cgroup, CgroupLimitBytes(text));
  }
  return limits;
}

}  // namespace mavu
