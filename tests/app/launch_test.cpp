/*
 * Checks how a command line and the daemon's environment value become a launch, from the small
 * parsers up to the whole. ChooseMode maps a single argument to a mode, ParseWindowId reads a
 * window number, and ParseLaunch is tested for the order in which arguments and environment count.
 * Each test is a table of rows, and a failing row prints its argument.
 */
#include <gtest/gtest.h>

#include "app/launch.h"

namespace mavu {
namespace {

// /c and -c match as prefixes, so "/c:1234" still opens the settings, while /s and /p must be the
// whole argument: "/s " and "/p:1" fall through to the default. Case counts as well, so "/S" is
// not "/s".
TEST(ModeTable, FirstArgumentDecides) {
  const struct { const char* arg; Mode mode; } rows[] = {
      {"/c", Mode::kSettings},   {"-c", Mode::kSettings},   {"/c:1234", Mode::kSettings},
      {"-cfoo", Mode::kSettings}, {"/s", Mode::kSaver},      {"-s", Mode::kSaver},
      {"/p", Mode::kExit},       {"-p", Mode::kExit},
      {"", Mode::kSaverUnlessRunning},   {"/S", Mode::kSaverUnlessRunning},
      {"/C", Mode::kSaverUnlessRunning}, {"/P", Mode::kSaverUnlessRunning},
      {"/a", Mode::kSaverUnlessRunning}, {"/", Mode::kSaverUnlessRunning},
      {"/s ", Mode::kSaverUnlessRunning}, {"/p:1", Mode::kSaverUnlessRunning},
      {"c", Mode::kSaverUnlessRunning},
  };
  for (const auto& row : rows) EXPECT_EQ(ChooseMode(row.arg), row.mode) << '"' << row.arg << '"';
}

// The whole text must be the number, with no sign or blanks, and the value must lie between 1 and
// 0xffffffff. 0x100000000 is the first value too large; the 23-digit number must be refused too,
// not wrapped round to some valid id.
TEST(WindowId, Forms) {
  const struct { const char* text; std::optional<unsigned long> id; } rows[] = {
      {"0x400008", 0x400008},   {"0X400008", 0x400008}, {"0xABCdef", 0xABCDEF},
      {"4194312", 4194312},     {"0xffffffff", 0xFFFFFFFFul},
      {"", std::nullopt},       {"0x", std::nullopt},   {"0", std::nullopt},
      {"abc", std::nullopt},    {"12ab", std::nullopt}, {"0x12g", std::nullopt},
      {"-5", std::nullopt},     {" 12", std::nullopt},  {"12 ", std::nullopt},
      {"0x100000000", std::nullopt}, {"99999999999999999999999", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(ParseWindowId(row.text), row.id) << '"' << row.text << '"';
}

// A window in the environment turns -root into that window, and an empty value counts as unset. A
// value that is no window id is bad usage, not a reason to start without one.
TEST(Launch, DaemonArgumentsAndEnvironment) {
  using K = Launch::Kind;
  const struct {
    std::vector<std::string> args;
    const char* env;
    K kind;
    unsigned long id;
  } rows[] = {
      {{"-root"}, nullptr, K::kRoot, 0},
      {{"--root"}, nullptr, K::kRoot, 0},
      {{"-root"}, "0x400008", K::kWindowId, 0x400008},
      {{"--root"}, "", K::kRoot, 0},
      {{"-window-id", "0x1c00003"}, nullptr, K::kWindowId, 0x1c00003},
      {{"--window-id", "29360131"}, nullptr, K::kWindowId, 29360131},
      {{"-window-id"}, nullptr, K::kBadUsage, 0},
      {{"-window-id", "nope"}, nullptr, K::kBadUsage, 0},
      {{}, "0x400008", K::kWindowId, 0x400008},
      {{}, "4194312", K::kWindowId, 4194312},
      {{}, "garbage", K::kBadUsage, 0},
      {{"-window"}, nullptr, K::kWindowed, 0},
      {{"--window"}, nullptr, K::kWindowed, 0},
      // The switches of the mode table win over the environment.
      {{"/c"}, "0x400008", K::kTable, 0},
      {{"/s"}, "0x400008", K::kTable, 0},
      {{"/p"}, "0x400008", K::kTable, 0},
      {{"/a"}, nullptr, K::kTable, 0},
      // Usage and version, whatever the environment says.
      {{"--help"}, "0x400008", K::kHelp, 0},
      {{"-h"}, nullptr, K::kHelp, 0},
      {{"--version"}, "0x400008", K::kVersion, 0},
      {{"-help"}, nullptr, K::kTable, 0},
      {{"--HELP"}, nullptr, K::kTable, 0},
  };
  for (const auto& row : rows) {
    const Launch l = ParseLaunch(row.args, row.env);
    EXPECT_EQ(l.kind, row.kind) << (row.args.empty() ? "" : row.args[0]);
    // The id is compared only for launches that carry one; in the other rows the 0 is a filler.
    if (row.kind == K::kWindowId) {
      EXPECT_EQ(l.window_id, row.id);
    }
    // Ties the message to the kind in both directions: bad usage must explain itself, and no other
    // kind may leave an error behind.
    EXPECT_EQ(l.error.empty(), row.kind != K::kBadUsage);
  }
}

}  // namespace
}  // namespace mavu
