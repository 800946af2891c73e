// The saver under the real XScreenSaver daemon: its only display mode, started
// in the daemon's window when the screen blanks, and gone at once when a key
// unblanks the screen. The daemon runs display modes only for an ordinary
// user, so the test makes one of its own.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "e2e/harness.h"
#include "e2e/system_user.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

constexpr Color kSpriteColour = 0x20B060;

// Time from blanking to the first picture: the daemon's start-up of its
// display-mode helper, ours, and our first one-second frame (the test
// records it), with room for a machine busy with other work. Sanitized builds
// start more slowly.
#ifdef MAVU_SANITIZED
constexpr auto kPictureBudget = std::chrono::seconds(15);
#else
constexpr auto kPictureBudget = std::chrono::seconds(10);
#endif

constexpr int kSpriteW = 40, kSpriteH = 30;

// A 24-bit uncompressed BMP of one colour; rows are stored bottom-up and
// padded to four bytes.
std::string SolidBmp(int w, int h, Color c) {
  const int row = (w * 3 + 3) / 4 * 4;
  const int size = 54 + row * h;
  std::string b(static_cast<std::size_t>(size), '\0');
  auto put = [&](int at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
      b[static_cast<std::size_t>(at + i)] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(2, static_cast<std::uint32_t>(size), 4), put(10, 54, 4), put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(w), 4), put(22, static_cast<std::uint32_t>(h), 4);
  put(26, 1, 2), put(28, 24, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(54 + y * row + x * 3, c, 3);  // little-endian: B, G, R
  return b;
}

int CountNotBlack(const Bitmap& screen) {
  int n = 0;
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x) n += screen.Pixel(x, y) != kBlack;
  return n;
}

int CountColour(const Bitmap& screen, Color c) {
  int n = 0;
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x) n += screen.Pixel(x, y) == c;
  return n;
}

// The daemon's helper that runs display modes leaves without waiting for
// them, so a display mode ends as an orphan. Marking the test as a subreaper
// brings such orphans back to it, which lets it read their exit status.
class ChildSubreaper {
 public:
  ChildSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~ChildSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// The exit code of `pid` once it has been handed to us, or nullopt.
std::optional<int> ReapOrphan(pid_t pid, std::chrono::milliseconds timeout) {
  std::optional<int> code;
  WaitUntil([&] {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }, timeout);
  return code;
}

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Since(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t);
}

std::chrono::milliseconds Left(Clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

// The real daemon on a private X server, run as a throwaway user.
class DaemonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to create a throwaway user for the daemon";
    if (!InPath("xscreensaver") || !InPath("xscreensaver-command"))
      GTEST_SKIP() << "XScreenSaver is not installed (apt-get install xscreensaver)";
    x = std::make_unique<Xvfb>("640x480x24", std::vector<std::string>{"-ac"});
    user = std::make_unique<ThrowawayUser>("mavu-xss-" + std::to_string(getpid()));
  }

  // Sanitizer settings reach the saver through the daemon's environment.
  std::map<std::string, std::string> DaemonEnv() const {
    std::map<std::string, std::string> env{{"DISPLAY", x->name()}};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* v = std::getenv(name)) env[name] = v;
    return env;
  }

  std::optional<int> Command(const std::string& what) {
    return RunCommand({"xscreensaver-command", "-display", x->name(), what});
  }

  // Started as the user, ready once it answers a query.
  void StartDaemon() {
    daemon = std::make_unique<Process>(
        user->As({"xscreensaver", "-no-splash", "-verbose"}, DaemonEnv()));
    ASSERT_TRUE(WaitUntil([&] { return Command("-time") == 0; }, 5s)) << daemon->Output();
  }

  // Our executable, once its arguments are in place (/proc shows the new
  // executable a moment before the exec has set them up).
  pid_t WaitForSaver(std::chrono::milliseconds timeout = 5s) {
    pid_t pid = 0;
    WaitUntil([&] {
      const auto found = ProcessesRunning(exe);
      if (!found.empty() && !ArgumentsOf(found.front()).empty()) pid = found.front();
      return pid != 0;
    }, timeout);
    return pid;
  }

  bool IsAncestor(pid_t ancestor, pid_t pid) {
    for (int depth = 0; depth < 4 && pid > 1; ++depth)
      if ((pid = ParentOf(pid)) == ancestor) return true;
    return false;
  }

  std::unique_ptr<Xvfb> x;
  ChildSubreaper reaper;
  std::unique_ptr<ThrowawayUser> user;
  std::string exe;
  std::unique_ptr<Process> daemon;
};

class XScreenSaverTest : public DaemonTest {
 protected:
  void SetUp() override {
    DaemonTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(InstallSaver());
    WriteDaemonSettings();
    ASSERT_NO_FATAL_FAILURE(StartDaemon());
  }

  // The saver in a folder of its own that the user may read, with a settings
  // file naming one opaque picture that stands still.
  void InstallSaver() {
    folder = std::make_unique<test::TempDir>();
    chmod(folder->path().c_str(), 0755);
    exe = InstallMavu(folder->path());
    test::WriteFile(folder->File("sprite.bmp"), SolidBmp(kSpriteW, kSpriteH, kSpriteColour));
    test::WriteFile(folder->File("mavu32.Ini"),
                    "[WAV]\nPath=\nKan=15\nAriNasi=0\n\n[BMP1]\nFname=" +
                        folder->File("sprite.bmp") + "\nSp=0\nMvType=8\nKasa=0\n");
    for (const char* f : {"sprite.bmp", "mavu32.Ini"}) chmod(folder->File(f).c_str(), 0644);
    ASSERT_TRUE(user->Passes("-x", exe) && user->Passes("-r", folder->File("mavu32.Ini")))
        << folder->path() << " is out of the user's reach; point TMPDIR at a public folder";
  }

  // Blank only when told, straight into our saver: no splash, fading or lock.
  void WriteDaemonSettings() {
    user->WriteOwnFile(user->home() + "/.xscreensaver",
                       "timeout: 8:00:00\ncycle: 0:00:00\nlock: False\nlockTimeout: 0:00:00\n"
                       "fade: False\nunfade: False\nsplash: False\ndpmsEnabled: False\n"
                       "memoryLimit: 0\nmode: one\nselected: 0\n"
                       "programs: \"Mavu32\" " + exe + " --root \\n\\\n\n");
  }

  bool PictureShown() {
    return CountColour(x->Capture(), kSpriteColour) >= kSpriteW * kSpriteH / 2;
  }

  std::unique_ptr<test::TempDir> folder;
};

TEST_F(XScreenSaverTest, RunsTheSaverInItsWindowAndEndsItOnAKey) {
  const std::time_t asked = std::time(nullptr);
  const auto activated = Clock::now();
  ASSERT_EQ(Command("-activate"), 0) << daemon->Output();

  const pid_t saver = WaitForSaver();
  ASSERT_NE(saver, 0) << "the daemon did not start the saver\n" << daemon->Output();
  EXPECT_EQ(OwnerOf(saver), user->uid());
  EXPECT_TRUE(IsAncestor(daemon->pid(), saver)) << "not started by the daemon";
  EXPECT_EQ(ArgumentsOf(saver), (std::vector<std::string>{exe, "--root"}));
  const std::string window = EnvironmentOf(saver)["XSCREENSAVER_WINDOW"];
  ASSERT_FALSE(window.empty()) << "the daemon names no window";
  EXPECT_GT(x->GeometryOf(static_cast<Window>(std::strtoul(window.c_str(), nullptr, 0))).width, 0)
      << "XSCREENSAVER_WINDOW=" << window << " is no window";

  const bool drawn = WaitUntil([&] { return PictureShown(); }, Left(activated + kPictureBudget));
  EXPECT_TRUE(drawn) << "no picture " << Since(activated).count() << " ms after blanking\n"
                     << daemon->Output();
  RecordProperty("blank_to_picture_ms", static_cast<int>(Since(activated).count()));

  // The daemon ignores input for two whole seconds after the second in which
  // it blanked, and that may be the second after the one we asked in.
  WaitUntil([&] { return std::time(nullptr) >= asked + 3; }, 4s);
  const auto pressed = Clock::now();
  x->Xdotool({"key", "shift"});
  const bool ended = WaitUntil([&] { return ProcessEnded(saver); }, 5s);
  const auto took = Since(pressed);
  ASSERT_TRUE(ended) << "the saver still runs " << took.count() << " ms after the key\n"
                     << daemon->Output();
  RecordProperty("key_to_end_ms", static_cast<int>(took.count()));
  // Its exit code, when the orphan reached us rather than init.
  EXPECT_EQ(ReapOrphan(saver, 2s).value_or(0), 0) << daemon->Output();
}

// A new account, following the README: a per-user install, the command that
// adds the saver to a ~/.xscreensaver that does not exist yet, the daemon
// with its own defaults for everything else, and blanking shows our pictures.
class XScreenSaverFreshAccountTest : public DaemonTest {};

TEST_F(XScreenSaverFreshAccountTest, ReadmeStepsFromAnEmptyHomeShowOurPictures) {
  const std::string home = user->home();
  ASSERT_TRUE(std::filesystem::is_empty(home));
  // cmake --install writes its manifest into the build folder, which is not
  // the user's: root installs, then hands the files over.
  ASSERT_EQ(RunCommand({"cmake", "--install", MAVU_BUILD_DIR, "--prefix", home + "/.local"}), 0);
  ASSERT_EQ(RunCommand({"chown", "-R", user->name() + ":" + user->name(), home + "/.local"}), 0);

  const std::string add = home + "/.local/bin/mavu32-xscreensaver";
  ASSERT_EQ(RunCommand(user->As({add, "--select"})), 0);
  const std::string settings = test::ReadFile(home + "/.xscreensaver");
  ASSERT_EQ(RunCommand(user->As({add, "--select"})), 0);
  EXPECT_EQ(test::ReadFile(home + "/.xscreensaver"), settings) << "a second run changes nothing";
  std::size_t modes = 0;
  for (auto at = settings.find("\\n"); at != std::string::npos; at = settings.find("\\n", at + 2))
    ++modes;
  EXPECT_GT(modes, 10u) << "XScreenSaver's own display modes are lost:\n" << settings;

  exe = home + "/.local/lib/mavu32/Mavu32";
  ASSERT_NO_FATAL_FAILURE(StartDaemon());
  ASSERT_EQ(Command("-activate"), 0) << daemon->Output();
  // The daemon's defaults fade the screen out before the saver starts.
  const pid_t saver = WaitForSaver(15s);
  ASSERT_NE(saver, 0) << "the daemon did not start the saver\n" << settings << daemon->Output();
  EXPECT_TRUE(IsAncestor(daemon->pid(), saver)) << "not started by the daemon";
  EXPECT_EQ(ArgumentsOf(saver), (std::vector<std::string>{home + "/.local/bin/mavu32", "--root"}));
  // The installed demo pictures cover thousands of pixels of the black screen.
  EXPECT_TRUE(WaitUntil([&] { return CountNotBlack(x->Capture()) > 2000; }, 10s))
      << "no pictures on the blanked screen\n" << daemon->Output();
}

// XScreenSaver 6 reads descriptions only from its own folder: the
// description has an install part of its own that puts it there, and an
// ordinary install under another prefix leaves that folder alone.
TEST(XScreenSaverInstall, DescriptionGoesToXScreenSaversFolderOnlyWhenAsked) {
  const std::string folder = "/usr/share/xscreensaver/config/";
  test::TempDir stage, plain;
  ASSERT_EQ(RunCommand({"cmake", "--install", MAVU_BUILD_DIR, "--component", "xscreensaver"},
                       {{"DESTDIR", stage.path()}}), 0);
  EXPECT_EQ(test::ReadFile(stage.path() + folder + "mavu32.xml"),
            test::ReadFile(MAVU_RESOURCES "/install/mavu32.xml"));
  ASSERT_EQ(RunCommand({"cmake", "--install", MAVU_BUILD_DIR, "--prefix", "/opt/mavu32"},
                       {{"DESTDIR", plain.path()}}), 0);
  EXPECT_TRUE(std::filesystem::exists(plain.path() + "opt/mavu32/bin/mavu32-xscreensaver"));
  EXPECT_FALSE(std::filesystem::exists(plain.path() + folder));
}

// What mavu32-xscreensaver makes of a ~/.xscreensaver that exists: our entry
// at the head of the list, `mode:` and `selected:` set in place when asked,
// every other line as it was, and nothing more on a second run.
TEST(XScreenSaverCommand, AddsOurEntryAndChangesNoOtherLine) {
  test::TempDir stage;
  ASSERT_EQ(RunCommand({"cmake", "--install", MAVU_BUILD_DIR, "--prefix", "/opt/mavu32"},
                       {{"DESTDIR", stage.path()}}), 0);
  const std::string add = stage.path() + "opt/mavu32/bin/mavu32-xscreensaver";
  const std::string ours = "  \"Mavu32\"  /opt/mavu32/bin/mavu32 --root \\n";
  const std::string head = "programs:\t\t\t\t\t\t\t\t      \\\n";
  struct Row {
    const char* what;
    std::string before;
    bool select;
    std::string after;
  };
  const Row rows[] = {
      {"as XScreenSaver writes it",
       "timeout:\t0:10:00\nprograms:\t\t\\\n\t\tmaze --root\t\\n\\\n-\t\tpyro --root\t\\n\n\n"
       "mode:\t\trandom\nselected:\t5\n",
       true,
       "timeout:\t0:10:00\nprograms:\t\t\\\n" + ours + "\\\n\t\tmaze --root\t\\n\\\n-\t\tpyro --root\t\\n\n\n"
       "mode:\t\tone\nselected:\t\t0\n"},
      {"first entry on the key's line", "programs: \"X\" x --root \\n\\\n\nlock: False\n", false,
       head + ours + "\\\n\t\t\"X\" x --root \\n\\\n\nlock: False\n"},
      {"empty list", "lock: False\nprograms:\n", true,
       "lock: False\n" + head + ours + "\nmode:\t\tone\nselected:\t\t0\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test::TempDir home;
    test::WriteFile(home.File(".xscreensaver"), row.before);
    std::vector<std::string> argv{add};
    if (row.select) argv.push_back("--select");
    ASSERT_EQ(RunCommand(argv, {{"HOME", home.path()}}), 0);
    EXPECT_EQ(test::ReadFile(home.File(".xscreensaver")), row.after);
    ASSERT_EQ(RunCommand(argv, {{"HOME", home.path()}}), 0);
    EXPECT_EQ(test::ReadFile(home.File(".xscreensaver")), row.after) << "changed by a second run";
  }
}

}  // namespace
}  // namespace mavu::e2e
