// The forms' layout tables (resources/*.layout), compiled into the program,
// and the parser that turns one into a list of controls.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mavu {

extern const char* const k_frmSetOp_layout;
extern const char* const k_frmVer_layout;

// One control of a form. left/top are measured from the inside top-left
// corner of the parent; the form itself is the row whose kind is "form".
struct LayoutControl {
  std::string name;
  std::string kind;    // form, group, bevel, label, scroll, droplist, edit, button, check, updown
  std::string parent;  // "-" for the form
  int left = 0, top = 0, width = 0, height = 0;
  std::string caption;
  std::map<std::string, std::string> extra;  // "key=value;flag" pairs; a flag maps to ""

  bool Has(const std::string& key) const { return extra.count(key) != 0; }
  std::string Extra(const std::string& key, const std::string& fallback = "") const;
  int ExtraInt(const std::string& key, int fallback) const;
};

// Parses a layout table: one control per line, nine tab-separated fields
// (name, kind, parent, left, top, width, height, caption, extra); blank lines
// and lines starting with '#' are skipped. A name ending in '#' with
// "rows=R;step=S" in extra stands for R controls named 1..R, each S pixels
// below the previous; '#' in the extra values becomes the row number.
// A malformed table throws std::runtime_error naming the line.
std::vector<LayoutControl> ParseLayout(std::string_view text);

}  // namespace mavu
