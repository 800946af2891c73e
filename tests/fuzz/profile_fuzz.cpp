// Feeds arbitrary bytes to the profile reader as a settings file, reads every
// key the settings use and a few odd ones, then edits the text in memory and
// checks that each written key reads back and that no other key changed.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/storage/profile.h"

namespace {

struct Key {
  std::string section, key;
};

std::vector<Key> Vocabulary() {
  std::vector<Key> keys = {{"WAV", "Path"}, {"WAV", "Kan"},    {"WAV", "AriNasi"},
                           {"wav", "kan"},  {"BMP", "Fname"},  {"BMP11", "Fname"},
                           {"X", "Y"},      {" WAV ", " Kan "}};
  for (int n = 1; n <= 10; ++n)
    for (const char* k : {"Fname", "Sp", "MvType", "Kasa"})
      keys.push_back({"BMP" + std::to_string(n), k});
  return keys;
}

// Names the same entry as another spelling of it does (case, blanks).
std::string Normal(const Key& k) {
  std::string s = k.section + '\n' + k.key;
  std::erase(s, ' ');
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A folder of its own for the input file, removed when the program ends.
struct Scratch {
  Scratch() {
    char name[] = "/tmp/mavu-profile-fuzz-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    folder = name;
    file = folder + "/mavu32.Ini";
  }
  ~Scratch() {
    std::remove(file.c_str());
    rmdir(folder.c_str());
  }
  std::string folder, file;
};

const std::string& ScratchFile() {
  static const Scratch scratch;
  return scratch.file;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "profile fuzz: %s\n", what);
    std::abort();
  }
}

std::vector<std::string> ReadAll(const mavu::ProfileFile& ini, const std::vector<Key>& keys) {
  std::vector<std::string> values;
  for (const auto& k : keys) {
    values.push_back(ini.ReadString(k.section, k.key, "\x01"));
    ini.ReadInteger(k.section, k.key, 15);
  }
  return values;
}

// Writes one key and checks it reads back and every other key is unchanged.
void WriteAndCheck(mavu::ProfileFile& ini, const std::vector<Key>& keys, std::size_t which,
                   const std::string& value) {
  std::vector<std::string> before = ReadAll(ini, keys);
  ini.WriteString(keys[which].section, keys[which].key, value);
  const std::vector<std::string> after = ReadAll(ini, keys);
  Check(after[which] == value.substr(0, mavu::kMaxProfileValue),
        "written value does not read back");
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (Normal(keys[i]) != Normal(keys[which]))
      Check(before[i] == after[i], "an unrelated key changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    // A fresh file each time: rewriting one in place makes some file systems
    // flush it to the disk on close.
    std::remove(ScratchFile().c_str());
    std::FILE* f = std::fopen(ScratchFile().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(input.data(), 1, input.size(), f);
    std::fclose(f);
  }
  static const std::vector<Key> keys = Vocabulary();
  mavu::ProfileFile ini(ScratchFile());
  ReadAll(ini, keys);

  // A value taken from the input, without line breaks, so that odd bytes,
  // blanks and quotes get written too.
  std::string value = input.substr(0, 40);
  for (char& c : value)
    if (c == '\n' || c == '\r') c = ' ';
  WriteAndCheck(ini, keys, 0, value);
  WriteAndCheck(ini, keys, 1, "30");
  WriteAndCheck(ini, keys, keys.size() - 1, "");
  WriteAndCheck(ini, keys, 6, "new section");
  Check(!ini.Text().empty(), "edited text is empty");
  return 0;
}
