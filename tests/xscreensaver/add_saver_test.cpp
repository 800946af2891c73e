// Adding Mavu32 to XScreenSaver's settings file: the lines the edit writes,
// for the shapes of file users have, and what XScreenSaver then reads: the
// old display modes with Mavu32 at the end, `selected:` naming the same one
// as before (or Mavu32 when asked), every other line as it was.
#include "xscreensaver/add_saver.h"

#include <gtest/gtest.h>

#include "support/xscreensaver_files.h"
#include "xscreensaver/init_file.h"
#include "xscreensaver/saver_entry.h"

namespace mavu::xss {
namespace {

const std::string kCommand = "/usr/bin/mavu32 --root";
// The entry without the ` \n` that ends it in the list; each expected text adds that, and a
// backslash where the list goes on to another line.
const std::string kOurs = "  \"Mavu32\"  /usr/bin/mavu32 --root";

// XScreenSaver's app-defaults list, cut short.
const std::string kAppDefaults =
    "*mode:\t\t\trandom\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\n"
    "*pointerHysteresis:\t10\n";

const std::string& kWritten = test::kXScreenSaverFile;

std::vector<std::string> Defaults() { return DefaultListLines(kAppDefaults); }

// XScreenSaver's reading: the commands of the list, `mode:` and `selected:`.
struct Seen {
  std::vector<std::string> commands;
  std::string mode;
  int selected;
};

// Stands in for XScreenSaver: a file without a `programs` setting gets the default list, a missing
// `mode` reads as empty and a missing `selected` as 0. The edit is thus judged by the resulting
// meaning as well as by its text.
Seen Read(const std::string& text) {
  const InitFile file = ReadInitFile(text);
  const InitFile own = ReadInitFile(JoinLines(Defaults()));
  const Setting* list = file.Find("programs");
  if (!list) list = own.Find("programs");
  Seen seen{{}, file.Find("mode") ? file.Find("mode")->value : "", 0};
  if (const Setting* s = file.Find("selected")) seen.selected = ReadInteger(s->value);
  for (const Hack& h : ParseHacks(list->value)) seen.commands.push_back(h.command);
  return seen;
}

// Changes the first match only. A missing `from` fails the test but returns the text as it was,
// since replace() at npos would throw.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

struct Row {
  const char* what;
  std::string before;
  bool select;
  std::string after;  // the file written
  std::string mode;   // as XScreenSaver then reads it
  int selected;
};

TEST(SetUpSaver, AddsAtTheEndOfTheListAndChangesNothingElse) {
  const std::string old_list = "programs: \"X\" xeyes --root \\n \"Y\" /usr/bin/y";
  // Display modes count from 0, switched-off ones included: kWritten has maze 0, superquadrics 1,
  // attraction 2 and blitspin 3, so Mavu32 comes in as 4. Its line has to go before the blank
  // line, because that is where the continued list ends. In the empty-list row Mavu32 becomes
  // number 0, which `selected: 0` would then name by accident; -1 keeps it naming none.
  const Row rows[] = {
      {"as XScreenSaver writes it", kWritten, false,
       Replace(kWritten, "\n\n\npointer", "\n" + kOurs + " \\n\\\n\n\npointer"), "one", 2},
      {"as XScreenSaver writes it, selected", kWritten, true,
       Replace(Replace(kWritten, "selected:\t2", "selected:\t\t4"), "\n\n\npointer",
               "\n" + kOurs + " \\n\\\n\n\npointer"),
       "one", 4},
      {"indented, on one line, last mode without a line break",
       "  " + old_list + "\nmode: one\nselected: 1\n", false,
       "  " + old_list + " \\n\\\n" + kOurs + " \\n\nmode: one\nselected: 1\n", "one", 1},
      {"a resource pattern is no list: XScreenSaver's own is begun anew",
       "*programs: \"X\" xeyes --root\nmode: one\nselected: 2\n", false,
       "*programs: \"X\" xeyes --root\nmode: one\nselected: 2\n\n"
       "programs:\t\t\t\t\t\t\t\t      \\\n"
       "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
       "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
       "\t\t\t\tattraction --root\t\t\t    \\n\\\n" +
           kOurs + " \\n\n",
       "one", 2},
      {"two lists: the last one counts", "programs: a --root\nprograms: b --root \\n\\\n\n", true,
       "programs: a --root\nprograms: b --root \\n\\\n" + kOurs +
           " \\n\\\n\nmode:\t\tone\nselected:\t\t1\n",
       "one", 1},
      {"keys in other cases", "PROGRAMS: a --root\nMode: random\nSELECTED: 0\n", true,
       "PROGRAMS: a --root \\n\\\n" + kOurs + " \\n\nMode:\t\tone\nSELECTED:\t\t1\n", "one", 1},
      {"an empty list, selected naming none", "selected: 0\nprograms:\n", false,
       "selected:\t\t-1\nprograms:\\\n" + kOurs + " \\n\n", "", -1},
      {"already there: only the selection changes",
       "programs: a --root \\n\\\n" + kOurs + " \\n\\\n b --root\nmode: random\n", true,
       "programs: a --root \\n\\\n" + kOurs + " \\n\\\n b --root\nmode:\t\tone\nselected:\t\t1\n",
       "one", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const SaverSetup s = SetUpSaver(row.before, Defaults(), kCommand, row.select);
    EXPECT_EQ(s.text, row.after);
    const Seen before = Read(row.before), after = Read(s.text);
    // The list before the edit is read with the same fallback, so a file with no list of its own
    // is expected to end up with the three default modes plus ours. When the entry is already
    // there, `added` is false and the commands must stay the same.
    std::vector<std::string> want = before.commands;
    if (s.added) want.push_back(kCommand);
    EXPECT_EQ(after.commands, want);
    EXPECT_EQ(after.mode, row.mode);
    EXPECT_EQ(after.selected, row.selected);
    // Running the edit on its own result must change nothing: no second entry, no extra blank
    // lines, no renumbering.
    EXPECT_EQ(SetUpSaver(s.text, Defaults(), kCommand, row.select).text, s.text) << "a second run";
  }
}

}  // namespace
}  // namespace mavu::xss
