// The memory the system lets the process have: what it has available, the
// address space the process may still map, and the memory limit of its
// control groups, for a program to keep its memory within them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mavu {

inline constexpr std::uint64_t kUnlimitedMemory = UINT64_MAX;

// Each in bytes; kUnlimitedMemory where the system sets no limit.
struct MemoryLimits {
  std::uint64_t available = kUnlimitedMemory;           // MemAvailable
  std::uint64_t address_space_left = kUnlimitedMemory;  // RLIMIT_AS less what is mapped now
  std::uint64_t cgroup = kUnlimitedMemory;              // the tightest control group limit
};

// Reads the limits from /proc and /sys/fs/cgroup.
MemoryLimits ReadMemoryLimits();

// A field of /proc/meminfo or /proc/self/status ("MemAvailable", "VmSize"),
// given in kB there, in bytes; kUnlimitedMemory when the field is missing.
std::uint64_t ProcFieldBytes(std::string_view text, std::string_view field);

// The value of memory.max (v2, "max" for none) or memory.limit_in_bytes (v1).
std::uint64_t CgroupLimitBytes(std::string_view text);

// The files that hold the memory limits of the control groups named in
// /proc/self/cgroup, the process's own and every one above it, under `root`.
std::vector<std::string> CgroupLimitFiles(std::string_view proc_self_cgroup,
                                          const std::string& root = "/sys/fs/cgroup");

}  // namespace mavu
