/*
 * Edits the text of an XScreenSaver settings file and checks the edit by reading it back. Read
 * turns a text into a Reading; SetUpSaver takes one of the old text, changes only the lines that
 * need it, takes another of the new text and lets Verify compare the two, so a result that reads
 * differently from what was intended ends in an exception instead of a SaverSetup.
 * DefaultListLines extracts a default list in the form that Read falls back on and WithEntry
 * begins a new list with.
 */
#include "xscreensaver/add_saver.h"

#include <map>
#include <stdexcept>

#include "xscreensaver/init_file.h"
#include "xscreensaver/list_edit.h"
#include "xscreensaver/saver_entry.h"

namespace mavu::xss {
namespace {

constexpr const char* kNewFileHeader =
    "# Begun by mavu32-xscreensaver: XScreenSaver's own display modes with\n"
    "# Mavu32 added. Every other setting keeps XScreenSaver's default until it\n"
    "# is changed in xscreensaver-settings.\n";

// What XScreenSaver reads from a file: its list (the default one while the
// file has none), `mode:`, `selected:` and every other setting's last value.
struct Reading {
  std::vector<Hack> hacks;
  std::string mode;
  int selected = 0;
  std::map<std::string, std::string> others;  // lower-case key to value
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

Reading Read(std::string_view text, const std::vector<std::string>& defaults) {
  const InitFile file = ReadInitFile(text);
  const InitFile own = ReadInitFile(JoinLines(defaults));
  Reading r;
  const Setting* list = file.Find("programs");
  if (!list) list = own.Find("programs");
  if (list) r.hacks = ParseHacks(list->value);
  // Lower case, so a file that says "One" already counts as "one" and its line is left alone.
  if (const Setting* m = file.Find("mode")) r.mode = Lower(m->value);
  if (const Setting* s = file.Find("selected")) r.selected = ReadInteger(s->value);
  for (const Setting& s : file.settings) {
    const std::string key = Lower(s.key);
    // Settings come in file order, so a repeated key ends up with its last value.
    if (key != "programs" && key != "mode" && key != "selected") r.others[key] = s.value;
  }
  return r;
}

std::ptrdiff_t IndexOf(const std::vector<Hack>& hacks, const std::string& command) {
  // ParseHacks stores commands squeezed, so the one sought must be squeezed too; otherwise a
  // difference in blanks alone would add a second entry. An entry that is disabled in the list
  // matches as well.
  const std::string squeezed = SqueezeCommand(command);
  for (std::size_t i = 0; i < hacks.size(); ++i)
    if (hacks[i].command == squeezed) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// The text with the entry at the end of its list; a file without a list
// gets one, begun with XScreenSaver's own.
std::string WithEntry(std::string_view before, const std::vector<std::string>& defaults,
                      const std::string& command) {
  std::string text(before);
  if (text.empty()) text = kNewFileHeader;
  if (!ReadInitFile(text).Find("programs"))
    text = AppendLines(text, defaults.empty() ? std::vector<std::string>{"programs:"} : defaults);
  // Read again because the list may just have been appended. Find's pointer is into the temporary
  // InitFile, which lives until AppendToList has returned.
  return AppendToList(text, *ReadInitFile(text).Find("programs"), SaverEntry(command));
}

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("the edited file would not read as intended: " + what);
}

void Verify(const Reading& old, const Reading& now, const SaverSetup& setup,
            const std::string& command, bool select) {
  std::vector<Hack> want = old.hacks;
  if (setup.added) want.push_back(Hack{true, "", kSaverName, SqueezeCommand(command)});
  Check(now.hacks == want, "its display modes would not be the old ones with Mavu32 at the end");
  Check(IndexOf(now.hacks, command) == static_cast<std::ptrdiff_t>(setup.index), "Mavu32's place");
  Check(now.others == old.others, "another setting would change");
  if (select) {
    Check(now.mode == "one" && now.selected == static_cast<int>(setup.index),
          "mode and selected would not name Mavu32");
    return;
  }
  Check(now.mode == old.mode, "mode would change");
  // A selection that named no display mode (one past the end) names none still.
  const bool past_end = setup.added && old.selected == static_cast<int>(setup.index);
  Check(now.selected == (past_end ? -1 : old.selected), "selected would name another display mode");
}

}  // namespace

SaverSetup SetUpSaver(std::string_view before, const std::vector<std::string>& defaults,
                      const std::string& command, bool select) {
  const Reading old = Read(before, defaults);
  SaverSetup setup;
  setup.text = std::string(before);
  const std::ptrdiff_t found = IndexOf(old.hacks, command);
  setup.added = found < 0;
  setup.index = setup.added ? old.hacks.size() : static_cast<std::size_t>(found);
  if (setup.added) setup.text = WithEntry(before, defaults, command);
  // Lines that already say what is wanted stay as they are.
  if (select && old.mode != "one") setup.text = SetValue(setup.text, "mode", "one");
  if (select && old.selected != static_cast<int>(setup.index))
    setup.text = SetValue(setup.text, "selected", std::to_string(setup.index));
  // With five modes, 0 to 4, a `selected` of 5 named none; the new entry takes index 5 and would
  // become the selected one, so the value becomes -1. Verify expects the same.
  if (!select && setup.added && old.selected == static_cast<int>(setup.index))
    setup.text = SetValue(setup.text, "selected", "-1");
  // The new text is parsed afresh, so a mistake made by the edit helpers shows up here too.
  Verify(old, Read(setup.text, defaults), setup, command, select);
  return setup;
}

std::vector<std::string> DefaultListLines(std::string_view app_defaults) {
  const InitFile file = ReadInitFile(app_defaults);
  for (const Setting& s : file.settings) {
    if (s.key != "*programs") continue;
    std::vector<std::string> lines(file.lines.begin() + static_cast<std::ptrdiff_t>(s.first),
                                   file.lines.begin() + static_cast<std::ptrdiff_t>(s.end));
    const auto key = lines[0].find("*programs");
    // Only the nine characters of the key change; continuation lines and their backslashes stay,
    // so the lines can go into a file as they are.
    lines[0].replace(key, 9, "programs");
    return lines;
  }
  return {};
}

}  // namespace mavu::xss
