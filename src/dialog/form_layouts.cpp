/*
 * Parses tab-separated layout text into a flat list of control records. ParseLayout drops blank
 * lines and those starting with '#', and ParseLine turns each other line into a record; a name
 * that ends in '#' makes it a template, which AppendRows multiplies. A wrong field count or a bad
 * place or size throws with the line number, whereas ExtraInt answers a malformed number with the
 * caller's fallback.
 */
#include "dialog/form_layouts.h"

#include <charconv>
#include <stdexcept>

namespace mavu {

namespace {

// Empty pieces are kept, so fields hold their positions: two separators in a row yield an empty
// string between them.
std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(sep, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The whole string must be a number: "-5" passes, "12px", "+5" and "" do not. `out` may be changed
// even on failure.
bool ToInt(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  const auto r = std::from_chars(s.data(), end, out);
  return !s.empty() && r.ec == std::errc() && r.ptr == end;
}

std::map<std::string, std::string> ParseExtra(const std::string& text) {
  std::map<std::string, std::string> extra;
  if (text.empty()) return extra;
  for (const std::string& item : Split(text, ';')) {
    // Cuts at the first '=', so a value may contain more of them. "min=1;bold" gives min the value
    // "1" and bold an empty one.
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos) extra[item] = "";
    else extra[item.substr(0, eq)] = item.substr(eq + 1);
  }
  return extra;
}

LayoutControl ParseLine(const std::string& line, int line_no) {
  const std::vector<std::string> f = Split(line, '\t');
  if (f.size() < 8 || f.size() > 9)
    throw std::runtime_error("layout line " + std::to_string(line_no) + ": expected 9 fields");
  LayoutControl c;
  c.name = f[0];
  c.kind = f[1];
  c.parent = f[2];
  if (!ToInt(f[3], c.left) || !ToInt(f[4], c.top) || !ToInt(f[5], c.width) ||
      !ToInt(f[6], c.height))
    throw std::runtime_error("layout line " + std::to_string(line_no) + ": bad number");
  c.caption = f[7];
  if (f.size() == 9) c.extra = ParseExtra(f[8]);
  return c;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  // Continues behind the inserted text, so a replacement that contains `from` cannot loop.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// Expands a row template into its rows.
void AppendRows(const LayoutControl& templ, std::vector<LayoutControl>& out) {
  // With rows=3, step=20 and top 10, "x#" becomes x1 at 10, x2 at 30 and x3 at 50.
  const int rows = templ.ExtraInt("rows", 1), step = templ.ExtraInt("step", 0);
  for (int n = 1; n <= rows; ++n) {
    LayoutControl c = templ;
    const std::string number = std::to_string(n);
    c.name.pop_back();  // the '#'
    c.name += number;
    c.top += step * (n - 1);
    c.extra.erase("rows");
    c.extra.erase("step");
    for (auto& [key, value] : c.extra) ReplaceAll(value, "#", number);
    out.push_back(std::move(c));
  }
}

}  // namespace

std::string LayoutControl::Extra(const std::string& key, const std::string& fallback) const {
  const auto it = extra.find(key);
  return it == extra.end() ? fallback : it->second;
}

int LayoutControl::ExtraInt(const std::string& key, int fallback) const {
  int value = 0;
  return ToInt(Extra(key), value) ? value : fallback;
}

std::vector<LayoutControl> ParseLayout(std::string_view text) {
  std::vector<LayoutControl> controls;
  int line_no = 0;
  for (std::string line : Split(text, '\n')) {
    // Skipped lines count too, so errors name the line's place in the text.
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    LayoutControl c = ParseLine(line, line_no);
    if (!c.name.empty() && c.name.back() == '#') AppendRows(c, controls);
    else controls.push_back(std::move(c));
  }
  return controls;
}

}  // namespace mavu
