// The application-wide error handler in the real program: an error in a
// handler shows its message in a box and the program goes on. And single
// instance: of many savers started at once, one comes up.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "e2e/harness.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

using test::TempDir;
using test::WriteFile;

constexpr const char* kBox = "Mavu32Message";

// How often the faults program's handler `name` has failed so far.
int Failures(const Process& p, const std::string& name) {
  const std::string output = p.Output(), line = "Mavu32Faults: failing " + name + "\n";
  int n = 0;
  for (auto at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) ++n;
  return n;
}

// Waits until the handler `name` (none: nothing to wait for) has failed once
// more than it had when called; `again` makes it run again where it does not
// by itself.
void ExpectAnotherFailure(const Process& p, const char* name, const std::function<void()>& again) {
  if (!name) return;
  const int before = Failures(p, name);
  if (again) again();
  EXPECT_TRUE(WaitUntil([&] { return Failures(p, name) > before; }, 10s)) << p.Output();
}

struct SaverRow {
  const char* fail;  // the probe's argument
  const char* mode;
  const char* message;
  enum { kNothing, kResize } trigger;
  const char* repeats;  // the handler that goes on failing; none: it runs once
};

// The error box is up above `window`, alone, and the message is logged. The
// failing handler then fails again behind the box (frames and sounds go on,
// a resize is done again), and still there is one box.
void ExpectOneBoxAbove(Xvfb& x, Window window, Process& p, const std::string& message,
                       const char* repeats = nullptr, const std::function<void()>& again = {}) {
  const Window box = x.WaitForClass(kBox);
  ASSERT_NE(box, 0u) << p.Output();
  EXPECT_TRUE(x.StackedAbove(box, window));
  EXPECT_TRUE(WaitUntil([&] { return p.Output().find(message) != std::string::npos; }, 5s))
      << p.Output();
  ExpectAnotherFailure(p, repeats, again);
  ASSERT_TRUE(x.WaitUntilHandled(window)) << p.Output();
  EXPECT_EQ(x.CountClass(kBox), 1);
}

class SaverErrors : public ::testing::Test {
 protected:
  // One picture (that need not load: the frame timer runs all the same) and
  // a sound folder with one file, played every second.
  SaverErrors() {
    std::filesystem::create_directory(dir.File("sounds"));
    WriteFile(dir.File("sounds/a.wav"), "not really a sound");
    WriteFile(dir.File("mavu32.Ini"), "[WAV]\nPath=" + dir.File("sounds") +
                                          "\nKan=1\nAriNasi=1\n[BMP1]\nFname=missing.bmp\n");
  }
  Xvfb x;
  TempDir dir;
  std::string exe = InstallMavu(dir.path(), MavuFaultsExe());
};

// Each kind of handler fails every time it runs: its message comes up once,
// above the saver; the saver goes on, takes keys again once the box is
// dismissed, and a key then ends it.
TEST_F(SaverErrors, AnErrorInAnyHandlerShowsItsMessageAndTheSaverGoesOn) {
  const SaverRow rows[] = {
      {"--fail=FormCreate", "/s", "injected fault in FormCreate", SaverRow::kNothing, nullptr},
      {"--fail=FormShow", "/s", "injected fault in FormShow", SaverRow::kNothing, nullptr},
      {"--fail=Timer1", "/s", "injected fault in Timer1", SaverRow::kNothing, "Timer1"},
      {"--fail-alloc=Timer1", "/s", "メモリが足りません", SaverRow::kNothing, "Timer1"},
      {"--fail=Timer2", "/s", "injected fault in Timer2", SaverRow::kNothing, "Timer2"},
      {"--fail=OnResize", "--window", "injected fault in OnResize", SaverRow::kResize, "OnResize"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fail);
    auto p = x.Start({exe, row.fail, row.mode}, {{"SDL_AUDIODRIVER", "dummy"}});
    const Window saver = x.WaitForClass("TfrMavu");
    ASSERT_NE(saver, 0u) << p->Output();
    int size = 500;
    const auto resize = [&] {
      if (row.trigger != SaverRow::kResize) return;
      x.Xdotool({"windowsize", std::to_string(saver), std::to_string(size), "400"});
      size -= 20;
    };
    resize();
    ExpectOneBoxAbove(x, saver, *p, row.message, row.repeats, resize);
    x.Xdotool({"key", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return !x.HasClass(kBox); }, 3s)) << "the box takes the keyboard";
    // The same failure once more brings no second box.
    ExpectAnotherFailure(*p, row.repeats, resize);
    ASSERT_TRUE(x.WaitUntilHandled(saver)) << p->Output();
    EXPECT_FALSE(x.HasClass(kBox));
    x.Xdotool({"key", "a"});
    EXPECT_EQ(p->Wait(3s), 0) << p->Output();
    ASSERT_TRUE(WaitUntil([&] { return !x.HasClass("TfrMavu"); }));
  }
}

// While the box is up the saver takes no input: moving the mouse to the box
// does not end it. SIGTERM still ends it, box and all.
TEST_F(SaverErrors, TheBoxKeepsInputFromTheSaverAndSigtermStillEndsIt) {
  auto p = x.Start({exe, "--fail=FormShow", "/s"});
  const Window saver = x.WaitForClass("TfrMavu");
  ASSERT_NE(saver, 0u) << p->Output();
  ASSERT_NE(x.WaitForClass(kBox), 0u) << p->Output();
  for (int i = 0; i < 15; ++i) x.FakeMotion(100 + 20 * i, 100);
  x.FakeClick(380, 100);
  ASSERT_TRUE(x.WaitUntilHandled(saver)) << p->Output();
  EXPECT_TRUE(p->Running());
  p->Signal(SIGTERM);
  EXPECT_EQ(p->Wait(3s), 0);
  EXPECT_FALSE(x.HasClass(kBox));
}

// Resizing the saver's window to 12000 x 12000 with its address space
// limited to less than an image of that size: the saver holds none, so it
// takes the new size without an error and goes on, and a key ends it.
TEST_F(SaverErrors, AHugeResizeNeedsNoImageOfTheScreen) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
  TempDir plain;  // the real program, with no settings
  const std::string real = InstallMavu(plain.path());
  auto p = x.Start({"sh", "-c", "ulimit -v 400000 && exec \"$0\" --window", real},
                   {{"SDL_AUDIODRIVER", "dummy"}});
  const Window saver = x.WaitForClass("TfrMavu");
  ASSERT_NE(saver, 0u) << p->Output();
  x.Xdotool({"windowsize", "--sync", std::to_string(saver), "12000", "12000"});
  x.Xdotool({"key", "a"});  // a box would take this key
  EXPECT_EQ(p->Wait(5s), 0) << p->Output();
  EXPECT_EQ(p->Output().find("bad_alloc"), std::string::npos) << p->Output();
  EXPECT_FALSE(x.HasClass(kBox));
}

// A dialog button whose handler fails: the message comes up each time, the
// dialog stays, and Cancel still ends the program.
TEST(SettingsErrors, AnErrorInAButtonsHandlerShowsItsMessageAndTheDialogGoesOn) {
  Xvfb x;
  TempDir dir;
  auto p = x.Start({InstallMavu(dir.path(), MavuFaultsExe()), "--fail=btVerClick", "/c"});
  const Window dialog = x.WaitForClass("TfrSetOp");
  ASSERT_NE(dialog, 0u) << p->Output();
  const std::string id = std::to_string(dialog);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    x.Xdotool({"mousemove", "--window", id, "732", "148", "click", "1"});  // btVer
    const Window box = x.WaitForClass(kBox);
    ASSERT_NE(box, 0u) << p->Output();
    EXPECT_TRUE(x.StackedAbove(box, dialog));
    const auto g = x.GeometryOf(box);
    x.Xdotool({"mousemove", std::to_string(g.x + g.width / 2), std::to_string(g.y + g.height - 28),
               "click", "1"});  // its OK button
    ASSERT_TRUE(WaitUntil([&] { return !x.HasClass(kBox); }, 3s));
    EXPECT_TRUE(x.WaitUntilHandled(dialog)) << p->Output();
    EXPECT_TRUE(p->Running());
  }
  EXPECT_NE(p->Output().find("injected fault in btVerClick"), std::string::npos) << p->Output();
  x.Xdotool({"mousemove", "--window", id, "732", "68", "click", "1"});  // btCan
  EXPECT_EQ(p->Wait(3s), 0) << p->Output();
}

// Twenty savers started at once without a switch: one comes up, and the
// others end at once with 0.
TEST(SingleInstance, TwentyStartedAtOnceGiveOneSaver) {
  Xvfb x;
  TempDir dir;
  const std::string exe = InstallMavu(dir.path());
  std::vector<std::unique_ptr<Process>> savers;
  for (int i = 0; i < 20; ++i) savers.push_back(x.Start({exe}));
  ASSERT_NE(x.WaitForClass("TfrMavu", 15s), 0u);
  std::vector<Process*> running;
  ASSERT_TRUE(WaitUntil([&] {
    running.clear();
    for (auto& p : savers)
      if (p->Running()) running.push_back(p.get());
    return running.size() <= 1;
  }, 15s)) << running.size() << " still running";
  ASSERT_EQ(running.size(), 1u);
  for (auto& p : savers) {
    if (p.get() != running[0]) {
      EXPECT_EQ(p->Wait(0ms), 0) << p->Output();
    }
  }
  EXPECT_EQ(x.CountClass("TfrMavu"), 1);
  x.Xdotool({"key", "a"});
  EXPECT_EQ(running[0]->Wait(3s), 0);
}

}  // namespace
}  // namespace mavu::e2e
