// The memory limits, read from /proc and the control groups.
#include "platform/runtime/memory_limits.h"

#include <gtest/gtest.h>

namespace mavu {
namespace {

constexpr std::uint64_t kNone = kUnlimitedMemory;

TEST(MemoryLimits, ReadsProcFieldsInKilobytes) {
  const std::string meminfo =
      "MemTotal:       24682496 kB\nMemFree:        20480000 kB\nMemAvailable:   21766144 kB\n";
  EXPECT_EQ(ProcFieldBytes(meminfo, "MemAvailable"), std::uint64_t{21766144} * 1024);
  EXPECT_EQ(ProcFieldBytes(meminfo, "MemTotal"), std::uint64_t{24682496} * 1024);
  // A field name has to match in full: "Mem" begins all three lines but names none of them, so it
  // counts as no limit.
  EXPECT_EQ(ProcFieldBytes(meminfo, "Mem"), kNone);
  EXPECT_EQ(ProcFieldBytes("VmPeak:\t  1000 kB\nVmSize:\t   812 kB\n", "VmSize"), 812u * 1024);
  EXPECT_EQ(ProcFieldBytes("MemAvailable: lots\n", "MemAvailable"), kNone);
  EXPECT_EQ(ProcFieldBytes("", "MemAvailable"), kNone);
}

TEST(MemoryLimits, ReadsCgroupLimits) {
  EXPECT_EQ(CgroupLimitBytes("max\n"), kNone);
  EXPECT_EQ(CgroupLimitBytes("1073741824\n"), 1073741824u);
  // This is 2^63 - 4096, and it comes back as the plain number, not as kNone; only "max" and empty
  // text give kNone here.
  EXPECT_EQ(CgroupLimitBytes("9223372036854771712\n"), 9223372036854771712u);  // v1's "none"
  EXPECT_EQ(CgroupLimitBytes(""), kNone);
}

// The process's own group and every one above it: a parent's limit holds too.
TEST(MemoryLimits, FindsEveryGroupsLimitFile) {
  struct Case {
    const char* cgroup;
    // The expected order runs from the process's own group up to the root.
    std::vector<std::string> files;
  } cases[] = {
      {"0::/user.slice/app.scope\n",
       {"R/user.slice/app.scope/memory.max", "R/user.slice/memory.max", "R/memory.max"}},
      {"0::/\n", {"R/memory.max"}},
      {"5:cpu,cpuacct:/a\n4:memory:/box/job\n1:name=systemd:/x\n",
       {"R/memory/box/job/memory.limit_in_bytes", "R/memory/box/memory.limit_in_bytes",
        "R/memory/memory.limit_in_bytes"}},
      {"3:memory,pids:/j\n0::/k", {"R/memory/j/memory.limit_in_bytes", "R/memory/memory.limit_in_bytes",
                                  "R/k/memory.max", "R/memory.max"}},
      {"garbage\n", {}},
  };
  // "R" takes the place of the mount point. A "0::" line gives memory.max files directly below it;
  // a line listing the memory controller gives memory.limit_in_bytes files below R/memory. Other
  // controllers add nothing, and with both kinds present the files follow the order of the lines.
  for (const Case& c : cases) EXPECT_EQ(CgroupLimitFiles(c.cgroup, "R"), c.files) << c.cgroup;
}

}  // namespace
}  // namespace mavu
