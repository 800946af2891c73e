/*
 * Settings compares only the first two characters, so "/c:12" matches; "/sx" fails the whole-word
 * tests and falls through.
 */
#include "app/mode.h"

namespace mavu {

Mode ChooseMode(const std::string& first_arg) {
  const std::string head = first_arg.substr(0, 2);
  if (head == "/c" || head == "-c") return Mode::kSettings;
  if (first_arg == "/s" || first_arg == "-s") return Mode::kSaver;
  if (first_arg == "/p" || first_arg == "-p") return Mode::kExit;
  return Mode::kSaverUnlessRunning;
}

}  // namespace mavu
