// Where the settings of the user who runs the program are read and written:
// beside the program when the user may write its folder, else in the user's
// configuration folder.
#include "settings/settings_place.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "settings/program_folder.h"
#include "settings/settings_file.h"
#include "support/clean_state.h"
#include "support/restricted_child.h"
#include "support/test_support.h"

namespace mavu {
namespace {

using test::kOrdinaryGid;
using test::kOrdinaryUid;

// Sets environment variables (nullopt: unsets them) for the length of a test.
class Environment {
 public:
  explicit Environment(const std::map<std::string, std::optional<std::string>>& vars) {
    for (const auto& [name, value] : vars) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      Set(name, value);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) Set(name, value);
  }

 private:
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(UserConfigFolder, IsXdgConfigHomeWhenAbsoluteElseTheHomesConfigFolder) {
  const passwd* me = getpwuid(getuid());
  ASSERT_NE(me, nullptr);
  const std::string own_home = me->pw_dir;
  const struct {
    std::optional<std::string> xdg, home;
    std::string folder;
  } cases[] = {
      {"/x/conf", "/h", "/x/conf/"},
      {"/x/conf/", "/h", "/x/conf/"},
      {"relative/conf", "/h/", "/h/.config/"},
      {"", "/h", "/h/.config/"},
      {std::nullopt, "/h", "/h/.config/"},
      {std::nullopt, std::nullopt, own_home + (own_home.back() == '/' ? "" : "/") + ".config/"},
      {std::nullopt, "not/absolute", own_home + (own_home.back() == '/' ? "" : "/") + ".config/"},
  };
  for (const auto& c : cases) {
    const Environment env({{"XDG_CONFIG_HOME", c.xdg}, {"HOME", c.home}});
    EXPECT_EQ(UserConfigFolder(), c.folder)
        << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

// Each case lays out a program folder and a configuration folder as the
// superuser, then asks as an ordinary user.
TEST(SettingsPlace, BesideTheProgramWhereTheUserMayWriteElseTheUsersOwnFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to set owners and switch users";
  const struct {
    const char* name;
    mode_t program_mode;   // the program folder, the superuser's
    bool own_file;         // the user's own settings file is there
    mode_t own_folder_mode;  // the folder of the user's own file, the superuser's when not 0
    bool no_config;        // the user has no configuration folder
    bool read_beside, write_beside;
  } cases[] = {
      {"program folder open to all", 0777, true, 0, false, true, true},
      {"program folder closed, no own file yet", 0755, false, 0, false, true, false},
      {"program folder closed, own file there", 0755, true, 0, false, false, false},
      {"own file that cannot even be looked at", 0755, false, 0700, false, false, false},
      {"no configuration folder at all", 0755, false, 0, true, true, true},
  };
  for (const auto& c : cases) {
    test::TempDir program, config;
    ASSERT_EQ(chmod(program.path().c_str(), c.program_mode), 0);
    ASSERT_EQ(chown(config.path().c_str(), kOrdinaryUid, kOrdinaryGid), 0);
    const std::string own = config.File("mavu32/mavu32.Ini");
    if (c.own_file || c.own_folder_mode) {
      ASSERT_EQ(mkdir(config.File("mavu32").c_str(), 0755), 0);
    }
    if (c.own_folder_mode) {
      ASSERT_EQ(chmod(config.File("mavu32").c_str(), c.own_folder_mode), 0);
    }
    if (c.own_file) test::WriteFile(own, "");
    const std::string beside = program.File("mavu32.Ini");
    const SettingsPlace expected{c.read_beside ? beside : own, c.write_beside ? beside : own};
    const std::string config_folder = c.no_config ? "" : config.path();
    const int code = test::RunAsOrdinaryUser(
        [&] { return FindSettingsPlace(program.path(), config_folder) == expected ? 0 : 1; });
    EXPECT_EQ(code, 0) << c.name;
  }
}

// A system-wide install: the program folder and its settings file belong to
// the superuser, and the file is even writable for all. The user's first
// save starts the user's own file; from then on the user's settings are
// read from there, and the file beside the program stays as it was.
class UserSettings : public test::CleanState {};

TEST_F(UserSettings, BeginBesideTheProgramAndAreSavedInTheUsersOwnFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to set owners and switch users";
  test::TempDir program, home;
  ASSERT_EQ(chmod(program.path().c_str(), 0755), 0);
  ASSERT_EQ(chown(home.path().c_str(), kOrdinaryUid, kOrdinaryGid), 0);
  const std::string shared = "[WAV]\nKan=30\n[BMP1]\nFname=/usr/share/pics/a.jpg\n";
  test::WriteFile(program.File("mavu32.Ini"), shared);
  ASSERT_EQ(chmod(program.File("mavu32.Ini").c_str(), 0666), 0);
  OverrideExecutableFolder(program.path());
  const Environment env({{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", home.path()}});
  const int code = test::RunAsOrdinaryUser([&] {
    Settings s = LoadSettings(SettingsPlaceOfThisUser().read);
    if (s.SaveDat.SoundInterval != 30 || s.SpriteTable[0].Fname != "/usr/share/pics/a.jpg") return 1;
    s.SaveDat.SoundInterval = 45;
    s.SpriteTable[1].Fname = "/home/me/b.bmp";
    SaveSettings(s, SettingsPlaceOfThisUser().write);
    const SettingsPlace after = SettingsPlaceOfThisUser();
    if (after.read != home.File(".config/mavu32/mavu32.Ini") || after.write != after.read) return 2;
    return LoadSettings(after.read) == s ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(test::ReadFile(program.File("mavu32.Ini")), shared);
  struct stat st {};
  ASSERT_EQ(stat(home.File(".config/mavu32/mavu32.Ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOrdinaryUid);
}

}  // namespace
}  // namespace mavu
