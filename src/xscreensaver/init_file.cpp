/*
 * Parses the text of a settings file into physical lines and settings, and a `programs` value into
 * its entries. ReadInitFile splits the text, JoinedLine merges continued lines, and AddSetting
 * unescapes the result and splits it at the colon, noting which physical lines it came from so
 * that callers can copy or edit them. ParseHacks cuts a value at the line breaks that unescaping
 * produced, and ParseHack takes each piece apart. Lines that yield no setting still stay in
 * InitFile::lines.
 */
#include "xscreensaver/init_file.h"

#include <cctype>
#include <climits>

namespace mavu::xss {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Strip(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// \n, \r and \t become their characters; a backslash before anything else
// stands for that character; a backslash at the very end is dropped.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) break;
    const char c = s[i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
  }
  return out;
}

// The physical lines [*i, end) that read as one: a line that ends with a
// backslash (and is longer than the backslash alone, counting its line end)
// goes on in the next. Returns their text without the joining backslashes.
std::string JoinedLine(const std::vector<std::string>& lines, bool last_has_end, std::size_t* i) {
  std::string text = lines[*i];
  for (;;) {
    // Only the last line can lack a line end; its backslash then joins nothing and stays for
    // Unescape to drop.
    const bool has_end = *i + 1 < lines.size() || last_has_end;
    if (!has_end || text.size() < 2 || text.back() != '\\') break;
    text.pop_back();
    if (*i + 1 >= lines.size()) break;
    text += lines[++*i];
  }
  ++*i;
  return text;
}

void AddSetting(InitFile& file, std::size_t first, std::size_t end, const std::string& joined) {
  const std::string text = Unescape(joined);
  const std::string_view line = Strip(text);
  // Joining came first, so a comment line that ends with a backslash takes the next line with it.
  if (line.empty() || line[0] == '#' || line[0] == '!' || line[0] == ';') return;
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return;  // XScreenSaver skips it as unreadable
  Setting s;
  s.first = first;
  s.end = end;
  s.key = std::string(line.substr(0, colon));
  // The value's blanks at its end were stripped with the line's; the raw
  // value keeps them, as they stand before the line end.
  const auto start = static_cast<std::size_t>(line.data() - text.data()) + colon + 1;
  // For "  mode: one " the stripped line starts at 2 and its colon is at 4, so start is 7:
  // raw_value is " one " and value "one".
  s.raw_value = text.substr(start);
  s.value = std::string(Strip(s.raw_value));
  file.settings.push_back(std::move(s));
}

}  // namespace

bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Searches from the back, so the last of several settings with one key wins. The pointer is into
// `settings` and is good only while this InitFile lives unchanged.
const Setting* InitFile::Find(std::string_view key) const {
  for (auto it = settings.rbegin(); it != settings.rend(); ++it)
    if (SameKey(it->key, key)) return &*it;
  return nullptr;
}

InitFile ReadInitFile(std::string_view text) {
  InitFile file;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string_view::npos) {
      file.lines.emplace_back(text.substr(start));
      break;
    }
    file.lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  const bool last_has_end = !text.empty() && text.back() == '\n';
  for (std::size_t i = 0; i < file.lines.size();) {
    const std::size_t first = i;
    const std::string joined = JoinedLine(file.lines, last_has_end, &i);
    AddSetting(file, first, i, joined);
  }
  return file;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// For `saver  -a  'x  y'  z ` the result is `saver -a 'x  y'  z`: runs of blanks shrink only up to
// the first quote or backslash, while blanks at the very end go in either case.
std::string SqueezeCommand(std::string_view command) {
  std::string out;
  for (std::size_t i = 0; i < command.size();) {
    const char c = command[i];
    if (c == '\'' || c == '"' || c == '`' || c == '\\') {
      out += command.substr(i);  // quoted text keeps its blanks
      break;
    }
    if (c == ' ' || c == '\t') {
      while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
      out += ' ';
      continue;
    }
    out += c;
    ++i;
  }
  while (!out.empty() && IsBlank(out.back())) out.pop_back();
  return out;
}

namespace {

std::string_view SkipSpace(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  return s;
}

// `- GL: "My saver"  prog  -root` gives enabled false, visual "GL", name "My saver" and command
// "prog -root"; the parts before the command may be missing.
Hack ParseHack(std::string_view line) {
  Hack h;
  line = SkipSpace(line);
  if (!line.empty() && line[0] == '-') {
    h.enabled = false;
    line = SkipSpace(line.substr(1));
  }
  // Stops at a blank or quote, so the colon in `prog host:0` belongs to the command and is not
  // taken for the end of a visual.
  std::size_t n = 0;
  while (n < line.size() && line[n] != ':' && line[n] != '"' &&
         !std::isspace(static_cast<unsigned char>(line[n])))
    ++n;
  if (n < line.size() && line[n] == ':') {
    h.visual = std::string(line.substr(0, n));
    line = SkipSpace(line.substr(n + 1));
  }
  if (!line.empty() && line[0] == '"') {
    const auto close = line.find('"', 1);
    // Without a closing quote the count is npos, so the rest of the line becomes the name and the
    // command is empty.
    h.name = std::string(line.substr(1, close == std::string_view::npos ? close : close - 1));
    line = close == std::string_view::npos ? std::string_view() : SkipSpace(line.substr(close + 1));
  }
  h.command = SqueezeCommand(line);
  return h;
}

}  // namespace

std::vector<Hack> ParseHacks(std::string_view value) {
  std::vector<Hack> hacks;
  std::size_t start = 0;
  while (start < value.size()) {
    while (start < value.size() &&
           (value[start] == ' ' || value[start] == '\t' || value[start] == '\n'))
      ++start;
    if (start >= value.size()) break;
    auto end = value.find('\n', start);
    if (end == std::string_view::npos) end = value.size();
    hacks.push_back(ParseHack(value.substr(start, end - start)));
    start = end + 1;
  }
  return hacks;
}

int ReadInteger(std::string_view value) {
  std::string_view s = SkipSpace(value);
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Once n reaches INT_MAX it takes no more digits, so long long cannot overflow; the value is cut
  // to INT_MAX below, and a negative one to -INT_MAX.
  long long n = 0;
  std::size_t digits = 0;
  for (; digits < s.size() && s[digits] >= '0' && s[digits] <= '9'; ++digits)
    n = n < INT_MAX ? n * 10 + (s[digits] - '0') : n;
  // Anything but blanks after the digits makes the whole value 0: "12x" gives 0, "12 " gives 12.
  if (digits == 0 || !SkipSpace(s.substr(digits)).empty()) return 0;
  if (n > INT_MAX) n = INT_MAX;
  return static_cast<int>(negative ? -n : n);
}

}  // namespace mavu::xss
