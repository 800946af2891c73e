#include "platform/storage/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "platform/storage/atomic_file.h"

namespace mavu {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::size_t npos = std::string_view::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool IsQuoted(std::string_view v) {
  return v.size() >= 2 && v.front() == v.back() && IsQuote(v.front());
}

// One line of the text: its content [begin, end) without the line end, and
// the start of the next line. A '\r' that ends a line belongs to its line end.
struct Line {
  std::size_t begin, end, next;
};

bool NextLine(std::string_view text, std::size_t& pos, Line& line) {
  if (pos >= text.size()) return false;
  const std::size_t nl = text.find('\n', pos);
  const std::size_t stop = nl == npos ? text.size() : nl;
  const std::size_t end = (stop > pos && text[stop - 1] == '\r') ? stop - 1 : stop;
  line = {pos, end, nl == npos ? text.size() : nl + 1};
  pos = line.next;
  return true;
}

enum class Kind { kOther, kSection, kKey };

// What a line says. For a key, [raw_begin, raw_end) is the part of the text
// that holds its value (quotes included) and is what a new value replaces.
struct Parsed {
  Kind kind = Kind::kOther;
  std::string_view name;
  std::string_view value;
  std::size_t raw_begin = 0, raw_end = 0;
};

Parsed ParseLine(std::string_view text, const Line& line) {
  const std::string_view content = text.substr(line.begin, line.end - line.begin);
  const std::string_view body = Trim(content);
  Parsed p;
  if (body.empty() || body.front() == ';' || body.front() == '#') return p;
  if (body.front() == '[') {
    p.kind = Kind::kSection;
    const std::size_t close = body.find(']');
    p.name = Trim(body.substr(1, close == npos ? npos : close - 1));
    return p;
  }
  const std::size_t eq = content.find('=');
  if (eq == npos) return p;
  p.name = Trim(content.substr(0, eq));
  if (p.name.empty()) return p;
  p.kind = Kind::kKey;
  const std::string_view raw = Trim(content.substr(eq + 1));
  p.value = IsQuoted(raw) ? raw.substr(1, raw.size() - 2) : raw;
  // An empty value is replaced together with any blanks after the "=".
  const std::size_t raw_offset =
      raw.empty() ? eq + 1 : static_cast<std::size_t>(raw.data() - content.data());
  p.raw_begin = line.begin + raw_offset;
  p.raw_end = raw.empty() ? line.end : p.raw_begin + raw.size();
  return p;
}

// Where a key is, or where it would go.
struct Location {
  bool section_found = false;
  bool key_found = false;
  std::size_t insert_at = 0;  // start of the line after the section's last key or its header
  Parsed key;
};

Location Locate(std::string_view text, std::size_t from, std::string_view section,
                std::string_view key) {
  Location loc;
  bool inside = false;
  std::size_t pos = from;
  Line line{};
  while (NextLine(text, pos, line)) {
    const Parsed p = ParseLine(text, line);
    if (p.kind == Kind::kSection) {
      if (inside) break;  // only the first section of that name counts
      inside = SameName(p.name, section);
      if (inside) loc.section_found = true, loc.insert_at = line.next;
    } else if (p.kind == Kind::kKey && inside) {
      loc.insert_at = line.next;
      if (SameName(p.name, key)) {
        loc.key_found = true;
        loc.key = p;
        return loc;
      }
    }
  }
  return loc;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != npos; }

void CheckNames(std::string_view section, std::string_view key, std::string_view value) {
  if (section.empty() || key.empty()) throw std::invalid_argument("empty profile name");
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
    throw std::invalid_argument("line break in a profile entry");
  if (section.find(']') != npos || key.find('=') != npos || key.front() == '[' ||
      key.front() == ';' || key.front() == '#')
    throw std::invalid_argument("profile name that would not read back");
}

std::string ValueText(std::string_view value) {
  const bool alters =
      !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || IsQuoted(value));
  if (!alters) return std::string(value);
  // Built by appending: GCC 12 at -O2 in large units warns falsely (-Wrestrict)
  // about "\"" + std::string(value).
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted += '"';
  quoted.append(value);
  quoted += '"';
  return quoted;
}

}  // namespace

std::int32_t ParseProfileInteger(std::string_view text, std::int32_t fallback) {
  std::string s(text);
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.replace(0, 2, "$");
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return fallback;
  if (s[i] == '$') {
    if (++i == s.size()) return fallback;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
      const char c = Lower(s[i]);
      const int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) return fallback;
      v = v * 16 + static_cast<std::uint64_t>(d);
      if (v > 0xFFFFFFFFu) return fallback;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  }
  const bool negative = s[i] == '-';
  if (s[i] == '+' || s[i] == '-') ++i;
  if (i == s.size()) return fallback;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return fallback;
    v = v * 10 + (s[i] - '0');
    if (v > 2147483648LL) return fallback;
  }
  if (negative) v = -v;
  return (v > INT32_MAX) ? fallback : static_cast<std::int32_t>(v);
}

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {
  Load();
  if (text_.compare(0, kBom.size(), kBom) == 0) body_ = kBom.size();
  const std::size_t nl = text_.find('\n', body_);
  if (nl != std::string::npos && nl > body_ && text_[nl - 1] == '\r') eol_ = "\r\n";
}

// Opened without blocking and read only if it is a regular file, so that a
// pipe or device under the settings name cannot stall the program.
void ProfileFile::Load() {
  const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    source_ = (errno == ENOENT || errno == ENOTDIR) ? Source::kMissing : Source::kPartial;
    if (source_ == Source::kPartial) read_problem_ = std::strerror(errno);
    return;
  }
  struct stat st {};
  source_ = Source::kPartial;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    read_problem_ = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
  else
    ReadAll(fd);
  close(fd);
}

void ProfileFile::ReadAll(int fd) {
  // Reading on past the limit tells a file that is too large.
  char chunk[64 * 1024];
  while (text_.size() <= kMaxProfileBytes) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      text_.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      read_problem_ = std::strerror(errno);
      text_.clear();
      return;
    }
  }
  if (text_.size() <= kMaxProfileBytes) {
    source_ = Source::kRead;
    return;
  }
  text_.resize(kMaxProfileBytes);
  read_problem_ = "longer than " + std::to_string(kMaxProfileBytes) + " bytes; only those were read";
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view fallback) const {
  const Location loc = Locate(text_, body_, Trim(section), Trim(key));
  const std::string_view value = loc.key_found ? loc.key.value : fallback;
  return std::string(value.substr(0, kMaxProfileValue));
}

std::int32_t ProfileFile::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t fallback) const {
  return ParseProfileInteger(ReadString(section, key, ""), fallback);
}

// Gives the last line a line end before anything is added after it. A lone
// '\r' at the end already ends the line and only needs its '\n'.
void ProfileFile::CompleteLastLine() {
  if (text_.size() == body_ || text_.back() == '\n') return;
  text_ += text_.back() == '\r' ? "\n" : eol_;
}

void ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  CheckNames(section, key, value);
  const std::string value_text = ValueText(value);
  const Location loc = Locate(text_, body_, section, key);
  if (loc.key_found) {
    text_.replace(loc.key.raw_begin, loc.key.raw_end - loc.key.raw_begin, value_text);
    return;
  }
  const std::string key_line = std::string(key) + "=" + value_text + eol_;
  if (loc.section_found && loc.insert_at < text_.size()) {
    text_.insert(loc.insert_at, key_line);
    return;
  }
  CompleteLastLine();
  if (loc.section_found) {  // the section runs to the end of the text
    text_ += key_line;
    return;
  }
  text_.append("[").append(section).append("]").append(eol_).append(key_line);
}

void ProfileFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void ProfileFile::Commit() const {
  if (source_ == Source::kPartial)
    throw ProfileWriteError(path_ + " could not be read completely; not rewriting it");
  try {
    ReplaceFileAtomically(path_, text_);
  } catch (const std::system_error& e) {
    throw ProfileWriteError(e.what(), e.code());
  } catch (const std::exception& e) {
    throw ProfileWriteError(e.what());
  }
}

}  // namespace mavu
