// Reading XScreenSaver's settings file as XScreenSaver 6 reads it.
#include "xscreensaver/init_file.h"

#include <gtest/gtest.h>

namespace mavu::xss {
namespace {

// The value XScreenSaver takes for `key`, or "(none)".
std::string ValueOf(const std::string& text, const char* key) {
  const InitFile file = ReadInitFile(text);
  const Setting* s = file.Find(key);
  return s ? s->value : "(none)";
}

// The escapes row holds `\o\ne\\x` in the file: `\o` loses its backslash, `\n` becomes a line
// break and the doubled backslash becomes one. In the continued row `o\` and `ne` join with
// nothing between them, giving `one`.
TEST(InitFile, ReadsKeysAsXScreenSaverDoes) {
  const struct {
    const char* what;
    std::string text;
    std::string value;  // of "mode"
  } rows[] = {
      {"plain", "mode:\t\tone\n", "one"},
      {"indented", "   mode: one\n", "one"},
      {"other case", "MODE: one\n", "one"},
      {"the last of two counts", "mode: one\nmode: random\n", "random"},
      {"a blank before the colon makes another key", "mode : one\n", "(none)"},
      {"a resource pattern is no key", "*mode: one\n", "(none)"},
      {"comment", "# mode: one\n! mode: two\n; mode: three\n", "(none)"},
      {"a comment that ends with a backslash swallows the next line", "# x \\\nmode: one\n",
       "(none)"},
      {"continued", "mode: o\\\nne\n", "one"},
      {"a lone backslash line does not continue", "\\\nmode: one\n", "one"},
      {"escapes", "mode: \\o\\ne\\\\x\n", "o\ne\\x"},
      {"no line end at the end", "mode: one", "one"},
      {"no colon: skipped", "mode one\nmode: two\n", "two"},
  };
  for (const auto& row : rows) EXPECT_EQ(ValueOf(row.text, "mode"), row.value) << row.what;
}

TEST(InitFile, SettingsKnowTheirPhysicalLines) {
  const InitFile file = ReadInitFile("a: 1\nprograms: \\\n  x \\n\\\n\n# c\nb: 2");
  ASSERT_EQ(file.lines.size(), 6u);
  const Setting* list = file.Find("programs");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->first, 1u);
  EXPECT_EQ(list->end, 4u);
  EXPECT_EQ(list->raw_value, "   x \n");
  EXPECT_EQ(file.Find("b")->first, 5u);
}

// Blank lines yield no entry, and a last line without a line break still does. Runs of blanks
// shrink to one except inside quotes, so `'a  b'  c` becomes `'a  b' c`.
TEST(InitFile, ParsesDisplayModesAsXScreenSaverDoes) {
  const std::vector<Hack> hacks = ParseHacks(
      "\t\tmaze --root\n"
      "- GL: \t\tsuperquadrics   --root\n"
      "\n   \n"
      "  \"Qix (solid)\" \tqix -root -solid\n"
      "- mono: \"Qix (xor)\" qix  -root 'a  b'  c  \n"
      "\"Mavu32\"  '/home/a b/mavu32' --root");
  const std::vector<Hack> want = {
      {true, "", "", "maze --root"},
      {false, "GL", "", "superquadrics --root"},
      {true, "", "Qix (solid)", "qix -root -solid"},
      {false, "mono", "Qix (xor)", "qix -root 'a  b'  c"},
      {true, "", "Mavu32", "'/home/a b/mavu32' --root"},
  };
  EXPECT_EQ(hacks, want);
}

// Text that is not wholly a number reads as 0, not as its leading digits: `2x` gives 0, not 2.
TEST(InitFile, ReadsIntegersAsXScreenSaverDoes) {
  const struct {
    const char* text;
    int value;
  } rows[] = {{"3", 3}, {" 12 ", 12}, {"-1", -1},  {"+4", 4},
              {"", 0},  {"2x", 0},    {"0x10", 0}, {"two", 0}};
  for (const auto& row : rows)
    EXPECT_EQ(ReadInteger(row.text), row.value) << '"' << row.text << '"';
}

}  // namespace
}  // namespace mavu::xss
