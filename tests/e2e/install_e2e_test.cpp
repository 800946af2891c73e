// `cmake --install` as a user runs it: every file it lays down is recorded in
// install_manifest.txt (so that its list removes the install again), the
// command on the PATH leads to the program, and the desktop entries name the
// installed program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "e2e/system_user.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

namespace fs = std::filesystem;

TEST(Install, TheManifestListsEveryFileLaidDown) {
  test::TempDir stage;
  const std::string prefix = stage.path() + "p";
  ASSERT_EQ(RunCommand({"cmake", "--install", MAVU_BUILD_DIR, "--prefix", prefix}), 0);
  std::set<std::string> laid, listed;
  for (const auto& e : fs::recursive_directory_iterator(prefix))
    if (e.is_symlink() || !e.is_directory()) laid.insert(e.path().string());
  std::ifstream manifest(MAVU_BUILD_DIR "/install_manifest.txt");
  for (std::string line; std::getline(manifest, line);) listed.insert(line);
  EXPECT_EQ(laid, listed);

  EXPECT_EQ(fs::canonical(prefix + "/bin/mavu32"), fs::canonical(prefix + "/lib/mavu32/Mavu32"));
  const std::string exe = prefix + "/lib/mavu32/Mavu32";
  EXPECT_NE(test::ReadFile(prefix + "/share/applications/screensavers/mavu32.desktop")
                .find("\nExec=" + exe + " --root\n"),
            std::string::npos);
  EXPECT_NE(test::ReadFile(prefix + "/share/applications/mavu32-settings.desktop")
                .find("\nExec=" + exe + " /c\n"),
            std::string::npos);
  for (const std::string& file : listed) fs::remove(file);
  for (const auto& e : fs::recursive_directory_iterator(prefix))
    EXPECT_TRUE(e.is_directory() && !e.is_symlink()) << e.path() << " is left";
}

}  // namespace
}  // namespace mavu::e2e
