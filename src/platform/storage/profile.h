// Profile (INI) files: sections opened by a "[name]" line, each holding
// "key=value" lines.
//
// Reading is forgiving: section and key names match without regard to ASCII
// case, blanks (spaces and tabs) around names and values are dropped, one
// pair of matching quotes ('...' or "...") around a value is removed, the
// first of several equal keys (and the first of several equal sections)
// counts, lines starting with ';' or '#' and lines that are neither a section
// nor a key are skipped. A "[" line without "]" names the section up to the
// line's end. CRLF and LF line ends and a UTF-8 byte order mark are accepted.
// A missing or unreadable file, section or key gives the caller's default;
// reading never fails and never creates the file. Only the first
// kMaxProfileBytes of a file are looked at.
//
// Writing edits the text in memory and leaves every byte it does not need to
// change as it was: comments, unknown keys, other sections, the spacing of
// other lines, the byte order mark and the line-end style. Commit() then
// replaces the file in one step (see atomic_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mavu {

// Longer files are read as their first kMaxProfileBytes and never rewritten.
inline constexpr std::size_t kMaxProfileBytes = 1 << 20;
// A value read back is cut to this many bytes.
inline constexpr std::size_t kMaxProfileValue = 1023;

// Converts a value's text to a signed 32-bit number, or gives `fallback`:
// "0x"/"0X" at the start of a text longer than two characters counts as "$";
// leading spaces are skipped; "$" and hexadecimal digits give a 32-bit
// pattern ("$FFFFFFFF" is -1); otherwise an optional sign and decimal digits
// within the signed 32-bit range. Anything else, a trailing space included,
// gives `fallback`.
std::int32_t ParseProfileInteger(std::string_view text, std::int32_t fallback);

class ProfileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ProfileFile {
 public:
  // Loads the file at `path`; a missing or unreadable file reads as empty.
  explicit ProfileFile(std::string path);

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t fallback) const;
  bool HasSection(std::string_view section) const;

  // Sets the key's value in memory: an existing key gets the new value in
  // place, a new key goes after the last key of its section, a new section
  // goes at the end. Values that reading would alter (blanks at either end,
  // matching quotes around them) are written in double quotes so that they
  // read back unchanged. Throws std::invalid_argument for a line break in any
  // argument, an empty name, a section name with "]", or a key name with "="
  // or starting with "[", ";" or "#".
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);

  // The whole text as it would be written now.
  const std::string& Text() const { return text_; }
  const std::string& Path() const { return path_; }

  // Replaces the file with Text() in one step. Throws ProfileWriteError if the
  // file could not be read completely when it was loaded (unreadable, too
  // large, not a regular file), since rewriting it would lose what was not
  // read, and on any failure of the write itself; the file is then untouched.
  void Commit() const;

 private:
  enum class Source { kMissing, kRead, kPartial };
  void Load();
  void CompleteLastLine();

  std::string path_;
  std::string text_;
  std::size_t body_ = 0;    // start of the text after a byte order mark
  std::string eol_ = "\n";  // the file's line end, used for new lines
  Source source_ = Source::kMissing;
};

}  // namespace mavu
