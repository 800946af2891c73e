// A system-wide install, used by an ordinary user who may not write the
// program's folder: the settings dialog saves to the user's own settings file,
// the saver reads that one, and a settings file that cannot be read is told on
// standard error. Run as a throwaway user, since root may write any folder.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dialog/form_layouts.h"
#include "e2e/harness.h"
#include "e2e/system_user.h"
#include "support/picture_support.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

constexpr Color kSharedColour = 0xC03020, kOwnColour = 0x2060D0;
constexpr int kPictureW = 60, kPictureH = 40;

class UserSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to create a throwaway user";
    x = std::make_unique<Xvfb>("1024x768x24", std::vector<std::string>{"-ac"});
    user = std::make_unique<ThrowawayUser>("mavu-set-" + std::to_string(getpid()));
    // The superuser's folder, open to read, with settings writable for all:
    // the file is, but the folder is not, the user's to write.
    chmod(folder.path().c_str(), 0755);
    exe = InstallMavu(folder.path());
    for (const auto& [name, colour] : {std::pair{"shared.bmp", kSharedColour}, {"own.bmp", kOwnColour}})
      test::WriteFile(folder.File(name), test::Bmp24(kPictureW, kPictureH,
                                                     std::vector<Color>(kPictureW * kPictureH, colour)));
    test::WriteFile(beside, Settings("shared.bmp"));
    chmod(beside.c_str(), 0666);
    ASSERT_TRUE(user->Passes("-x", exe) && user->Passes("-r", folder.File("own.bmp")))
        << folder.path() << " is out of the user's reach; point TMPDIR at a public folder";
  }

  // One picture that stands still, opaque, and no sound.
  std::string Settings(const std::string& picture) const {
    return "[WAV]\nAriNasi=0\n[BMP1]\nFname=" + folder.File(picture) + "\nMvType=8\nKasa=0\n";
  }
  std::unique_ptr<Process> StartAsUser(const std::string& mode) {
    return std::make_unique<Process>(user->As({exe, mode}, x->Env()));
  }
  int Count(Color colour) {
    const Bitmap screen = x->Capture();
    int n = 0;
    for (int y = 0; y < screen.Height(); ++y)
      for (int xx = 0; xx < screen.Width(); ++xx) n += screen.Pixel(xx, y) == colour;
    return n;
  }

  std::unique_ptr<Xvfb> x;
  std::unique_ptr<ThrowawayUser> user;
  test::TempDir folder;
  std::string exe;
  std::string beside = folder.File("mavu32.Ini");
};

TEST_F(UserSettingsTest, TheDialogSavesToTheUsersOwnFileAndTheSaverReadsIt) {
  const std::string own = user->home() + "/.config/mavu32/mavu32.Ini";
  auto dialog = StartAsUser("/c");
  const Window w = x->WaitForClass("TfrSetOp");
  ASSERT_NE(w, 0u) << dialog->Output();
  // O.K, from the layout: the dialog shows what it read beside the program.
  const auto g = x->GeometryOf(w);
  for (const LayoutControl& c : ParseLayout(k_frmSetOp_layout))
    if (c.name == "btOk")
      x->Xdotool({"mousemove", std::to_string(g.x + c.left + c.width / 2),
                  std::to_string(g.y + c.top + c.height / 2), "click", "1"});
  ASSERT_EQ(dialog->Wait(5s), 0) << dialog->Output();
  EXPECT_EQ(test::ReadFile(beside), Settings("shared.bmp")) << "the installed settings stay";
  ASSERT_TRUE(user->Passes("-O", own)) << "no settings file of the user's own\n" << dialog->Output();
  EXPECT_NE(test::ReadFile(own).find("Fname=" + folder.File("shared.bmp")), std::string::npos)
      << test::ReadFile(own);
  struct stat st {};
  ASSERT_EQ(stat((user->home() + "/.config/mavu32").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  // From now on the user's settings are that file's.
  user->WriteOwnFile(own, Settings("own.bmp"));
  auto saver = StartAsUser("/s");
  EXPECT_TRUE(WaitUntil([&] { return Count(kOwnColour) == kPictureW * kPictureH; }, 10s))
      << saver->Output();
  EXPECT_EQ(Count(kSharedColour), 0);
  x->FakeKey(XK_Shift_L);
  EXPECT_EQ(saver->Wait(5s), 0) << saver->Output();
}

// The saver goes on as without settings, and standard error says which file
// could not be read and why.
TEST_F(UserSettingsTest, ASettingsFileThatCannotBeReadIsToldOnStandardError) {
  const std::string own = user->home() + "/.config/mavu32/mavu32.Ini";
  ASSERT_EQ(RunCommand(user->As({"mkdir", "-p", user->home() + "/.config/mavu32"})), 0);
  user->WriteOwnFile(own, Settings("own.bmp"));
  chmod(own.c_str(), 0200);
  auto saver = StartAsUser("/s");
  const std::string told = "Mavu32: cannot read the settings file " + own + ": Permission denied\n";
  EXPECT_TRUE(WaitUntil([&] { return saver->Output().find(told) != std::string::npos; }, 10s))
      << saver->Output();
  // It goes on, with no settings: a key ends it as usual.
  ASSERT_NE(x->WaitForClass("TfrMavu"), 0u) << saver->Output();
  x->FakeKey(XK_Shift_L);
  EXPECT_EQ(saver->Wait(5s), 0) << saver->Output();
}

}  // namespace
}  // namespace mavu::e2e
