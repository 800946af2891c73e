// Mavu32's display mode for a path of any shape: quoted for the shell where
// it needs it, and read back from the settings file as the same command.
#include "xscreensaver/saver_entry.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "xscreensaver/init_file.h"

namespace mavu::xss {
namespace {

TEST(SaverEntry, QuotesThePathWhereTheShellWouldReadItOtherwise) {
  const struct {
    const char* path;
    const char* command;
  } rows[] = {
      {"/usr/bin/mavu32", "/usr/bin/mavu32 --root"},
      {"/home/u/.local/bin/mavu32", "/home/u/.local/bin/mavu32 --root"},
      {"/home/ユーザー/bin/mavu32", "/home/ユーザー/bin/mavu32 --root"},
      {"/opt/a b/bin/mavu32", "'/opt/a b/bin/mavu32' --root"},
      {"/opt/it's/mavu32", "'/opt/it'\\''s/mavu32' --root"},
      {"/opt/$HOME;rm -rf ~/`x`/mavu32", "'/opt/$HOME;rm -rf ~/`x`/mavu32' --root"},
      {"/opt/a\\b/mavu32", "'/opt/a\\b/mavu32' --root"},
      {"/opt/\"q\"/mavu32", "'/opt/\"q\"/mavu32' --root"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    const std::string command = SaverCommand(row.path);
    EXPECT_EQ(command, row.command);
    // The settings file's reading gives the same command back.
    const InitFile file = ReadInitFile("programs: " + SaverEntry(command) + " \\n\n");
    const std::vector<Hack> hacks = ParseHacks(file.Find("programs")->value);
    ASSERT_EQ(hacks.size(), 1u);
    EXPECT_EQ(hacks[0], (Hack{true, "", "Mavu32", SqueezeCommand(command)}));
    EXPECT_EQ(hacks[0].command, command);
  }
}

TEST(SaverEntry, APathWithAControlCharacterIsRefused) {
  for (const char* path : {"/opt/a\nb/mavu32", "/opt/a\tb/mavu32", "/opt/a\rb/mavu32"})
    EXPECT_THROW(SaverCommand(path), std::runtime_error) << path;
}

}  // namespace
}  // namespace mavu::xss
