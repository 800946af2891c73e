// mavu32-xscreensaver as users run it: on the ~/.xscreensaver files they
// have, with XScreenSaver itself reading the result; at the same time as
// other runs; killed at any instant; on a full disk; through a link.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <thread>

#include "e2e/harness.h"
#include "e2e/system_user.h"
#include "e2e/xscreensaver_daemon.h"
#include "support/test_support.h"
#include "support/xscreensaver_files.h"

namespace mavu::e2e {
namespace {

namespace fs = std::filesystem;

const std::string& kWritten = test::kXScreenSaverFile;

// The command and the saver beside it in `bin`, as an install lays them down.
std::string InstallCommand(const std::string& bin) {
  fs::create_directories(bin);
  const auto copy = [&](const std::string& from, const char* name) {
    fs::copy_file(from, bin + "/" + name, fs::copy_options::overwrite_existing);
    fs::permissions(bin + "/" + name, fs::perms(0755));
  };
  copy(MavuExe(), "mavu32");
  copy(MAVU_SETUP_EXE, "mavu32-xscreensaver");
  return bin + "/mavu32-xscreensaver";
}

class XScreenSaverSetupDaemonTest : public DaemonTest {
 protected:
  // The display mode the daemon starts when it blanks the screen next, as
  // its log names it (once our saver runs, when it is ours); the screen is
  // unblanked again.
  std::string WhatRunsOnBlanking(const std::string& ours) {
    const std::size_t from = daemon->Output().size();
    EXPECT_EQ(Command("-activate"), 0);
    std::string command;
    WaitUntil([&] {
      const std::string log = daemon->Output().substr(from);
      for (auto at = log.find("forked \""); at != std::string::npos;
           at = log.find("forked \"", at + 1)) {
        const auto end = log.find("\" in pid", at);
        const std::string forked = log.substr(at + 8, end - at - 8);
        if (end != std::string::npos && forked != "xscreensaver-gl-visual") command = forked;
      }
      return !command.empty();
    }, 10s);
    if (command == ours) {
      EXPECT_NE(WaitForSaver(), 0) << "the command does not start the saver";
    }
    EXPECT_EQ(Command("-deactivate"), 0);
    WaitUntil([&] { return daemon->Output().find("unblanking", from) != std::string::npos; }, 5s);
    return command;
  }
};

// Each file as a user may have it, the command run on it (with the install
// under a folder whose name needs quoting), and the display mode the daemon
// then runs: the one `selected:` named before, or Mavu32 with --select.
TEST_F(XScreenSaverSetupDaemonTest, TheDaemonRunsWhatTheEditedFilesOfRealUsersSay) {
  const std::string home = user->home();
  const std::string bin = home + "/a b'c/bin";
  const std::string add = InstallCommand(bin);
  ASSERT_EQ(RunCommand({"chown", "-R", user->name() + ":" + user->name(), home}), 0);
  exe = bin + "/mavu32";
  const std::string ours = "'" + home + "/a b'\\''c/bin/mavu32' --root";
  const std::string base = "lock: False\nfade: False\n";
  const struct {
    const char* what;
    std::string file;
    bool select, linked;
    std::string runs;
  } rows[] = {
      {"as XScreenSaver writes it", kWritten, false, false, "attraction --root"},
      {"as XScreenSaver writes it, selected", kWritten, true, false, ours},
      {"a resource pattern only: the daemon's own list",
       base + "*programs: x --root\nmode: one\nselected: 2\n", false, false, "attraction --root"},
      {"two lists", base + "programs: a --root\nprograms: b --root \\n\\\n\n", true, false, ours},
      {"indented, on one line",
       base + "  programs: \"Xeyes\" xeyes --root \\n \"Pyro\" pyro --root\n"
              "mode: one\nselected: 1\n",
       false, false, "pyro --root"},
      {"through a link", kWritten, true, true, ours},
  };
  ASSERT_NO_FATAL_FAILURE(StartDaemon());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string file = row.linked ? home + "/dots/xscreensaver" : home + "/.xscreensaver";
    fs::remove(home + "/.xscreensaver");
    if (row.linked) {
      fs::create_directories(home + "/dots");
      ASSERT_EQ(RunCommand({"chown", user->name(), home + "/dots"}), 0);
      fs::create_symlink("dots/xscreensaver", home + "/.xscreensaver");
    }
    user->WriteOwnFile(file, row.file);
    chmod(file.c_str(), 0600);
    std::vector<std::string> argv{add};
    if (row.select) argv.push_back("--select");
    Process run(user->As(argv));
    ASSERT_EQ(run.Wait(10s), 0) << run.Output();
    EXPECT_EQ(WhatRunsOnBlanking(ours), row.runs) << test::ReadFile(file) << daemon->Output();
    EXPECT_EQ(fs::is_symlink(home + "/.xscreensaver"), row.linked);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));
  }
}

// Runs that are not the daemon's: no root needed.
class XScreenSaverSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    add = InstallCommand(prefix.path() + "bin");
    // What one run alone makes of the file.
    test::WriteFile(home.File(".xscreensaver"), kWritten);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run({"--select"}), 0);
    run_time = std::chrono::steady_clock::now() - start;
    added = test::ReadFile(home.File(".xscreensaver"));
    ASSERT_NE(added, kWritten);
  }
  std::optional<int> Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{add};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv, {{"HOME", home.path()}});
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(home.path())) names.push_back(e.path().filename());
    return names;
  }

  test::TempDir prefix, home;
  std::string add, added;
  std::chrono::duration<double> run_time{};
};

TEST_F(XScreenSaverSetupTest, RunsAtTheSameTimeAddTheSaverOnce) {
  for (int round = 0; round < 4; ++round) {
    test::WriteFile(home.File(".xscreensaver"), kWritten);
    std::vector<std::unique_ptr<Process>> runs;
    for (int i = 0; i < 8; ++i)
      runs.push_back(
          std::make_unique<Process>(std::vector<std::string>{add, "--select"},
                                    std::map<std::string, std::string>{{"HOME", home.path()}}));
    for (auto& run : runs) EXPECT_EQ(run->Wait(10s), 0) << run->Output();
    EXPECT_EQ(test::ReadFile(home.File(".xscreensaver")), added) << "round " << round;
  }
}

// Killed at any instant, a run leaves the old file or the new one, and
// nothing beside it. The kills are spread over the time a whole run takes,
// until both outcomes have been seen a few times.
TEST_F(XScreenSaverSetupTest, AKillAtAnyInstantLeavesTheOldFileOrTheNew) {
  std::mt19937 random(7);
  int old_seen = 0, new_seen = 0, trials = 0;
  for (; trials < 300 && (old_seen < 10 || new_seen < 10); ++trials) {
    test::WriteFile(home.File(".xscreensaver"), kWritten);
    Process run({add, "--select"}, {{"HOME", home.path()}});
    std::this_thread::sleep_for(run_time * std::uniform_real_distribution<double>(0, 1.5)(random));
    run.Signal(SIGKILL);
    run.Wait(5s);
    const std::string now = test::ReadFile(home.File(".xscreensaver"));
    ASSERT_TRUE(now == kWritten || now == added) << "trial " << trials << ":\n" << now;
    old_seen += now == kWritten;
    new_seen += now == added;
    ASSERT_EQ(Entries(), std::vector<std::string>{".xscreensaver"});
  }
  EXPECT_GE(old_seen, 10);
  EXPECT_GE(new_seen, 10);
  RecordProperty("trials", trials);
}

// A disk that fills up while the new content is written (here: a limit on
// the size of the files the run may write): the run says so and fails, and
// the old file stays whole.
TEST_F(XScreenSaverSetupTest, AFullDiskLeavesTheOldFileAndSaysSo) {
  const std::string no_list = "mode: one\nselected: 2\n";  // gets XScreenSaver's whole list
  test::WriteFile(home.File(".xscreensaver"), no_list);
  Process run({"sh", "-c", "trap '' XFSZ; ulimit -f 4; exec \"$0\" --select", add},
              {{"HOME", home.path()}});
  EXPECT_EQ(run.Wait(10s), 1);
  EXPECT_NE(run.Output().find(home.File(".xscreensaver") + " is unchanged"), std::string::npos)
      << run.Output();
  EXPECT_EQ(test::ReadFile(home.File(".xscreensaver")), no_list);
  EXPECT_EQ(Entries(), std::vector<std::string>{".xscreensaver"});
}

// The file a link leads to is replaced, the link stays, and so do the file's
// permissions.
TEST_F(XScreenSaverSetupTest, ALinkStaysALinkAndTheFileKeepsItsPermissions) {
  fs::remove(home.File(".xscreensaver"));
  fs::create_directory(home.File("dots"));
  test::WriteFile(home.File("dots/xscreensaver"), kWritten);
  chmod(home.File("dots/xscreensaver").c_str(), 0640);
  fs::create_symlink("dots/xscreensaver", home.File(".xscreensaver"));
  ASSERT_EQ(Run({"--select"}), 0);
  EXPECT_TRUE(fs::is_symlink(home.File(".xscreensaver")));
  EXPECT_EQ(test::ReadFile(home.File("dots/xscreensaver")), added);
  EXPECT_EQ(fs::status(home.File("dots/xscreensaver")).permissions(), fs::perms(0640));
}

}  // namespace
}  // namespace mavu::e2e
