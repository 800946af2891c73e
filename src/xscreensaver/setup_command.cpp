/*
 * Finds the settings file under HOME, has SetUpSaver work out the new text and writes it only when
 * it differs. RunSetupCommand settles the arguments and the path, and SetUp does the work in a
 * fixed order: command and defaults first, then the lock, the read, the edit, the replacement and
 * the check. Failures before the replacement is done come up as exceptions and are reported in one
 * place.
 */
#include "xscreensaver/setup_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/storage/atomic_file.h"
#include "platform/storage/folder_lock.h"
#include "platform/storage/text_file.h"
#include "settings/program_folder.h"
#include "xscreensaver/add_saver.h"
#include "xscreensaver/saver_entry.h"

namespace mavu::xss {
namespace {

constexpr const char* kUsage =
    "Usage: mavu32-xscreensaver [--select]\n"
    "Adds Mavu32 at the end of the display modes in ~/.xscreensaver; with --select\n"
    "also makes it the one XScreenSaver runs (mode: one).\n";

// XScreenSaver's defaults, where Debian and other systems keep them.
std::vector<std::string> DefaultList() {
  // The first copy that reads and parses wins. An exception from either step moves on to the next
  // path, and with no usable copy the list is empty.
  for (const char* path :
       {"/etc/X11/app-defaults/XScreenSaver", "/usr/share/X11/app-defaults/XScreenSaver"}) {
    try {
      if (const auto text = ReadTextFile(path)) return DefaultListLines(*text);
    } catch (const std::exception&) {
      // An unreadable copy: the next, or none.
    }
  }
  return {};
}

// The folder whose lock guards the file: that of the file a link leads to.
std::string LockFolder(const std::string& file) {
  namespace fs = std::filesystem;
  // With an error code is_symlink does not throw, so a settings file that does not exist yet
  // counts as no link and its own folder is locked. canonical does throw, for instance on a link
  // that leads nowhere.
  std::error_code ec;
  fs::path real = fs::is_symlink(file, ec) ? fs::canonical(file) : fs::path(file);
  return real.parent_path().string();
}

std::string SaverPath() {
  const std::string saver = ExecutableFolder() + "mavu32";
  if (access(saver.c_str(), X_OK) != 0)
    throw std::runtime_error("there is no mavu32 command beside this one (" + saver + ")");
  return saver;
}

// The index counts from 0: an index of 4 is shown as number 5 of the list, but as selected: 4.
void Report(const std::string& file, const SaverSetup& setup, bool select) {
  if (setup.added)
    std::printf("Added Mavu32 to the display modes in %s (number %zu of the list).\n", file.c_str(),
                setup.index + 1);
  else
    std::printf("Mavu32 is already in the display modes in %s.\n", file.c_str());
  if (select)
    std::printf(
        "XScreenSaver now runs Mavu32 when it blanks the screen (mode: one, selected: %zu).\n",
        setup.index);
  std::printf("XScreenSaver reads the file again when it next blanks the screen.\n");
}

int SetUp(const std::string& file, bool select) {
  const std::string command = SaverCommand(SaverPath());
  const std::vector<std::string> defaults = DefaultList();
  FolderLock lock(LockFolder(file));
  const std::string before = ReadTextFile(file).value_or("");
  const SaverSetup setup = SetUpSaver(before, defaults, command, select);
  if (setup.text != before) {
    ReplaceFileAtomically(file, setup.text);
    std::string now;
    // Caught here because the file has already been replaced: the handler in RunSetupCommand would
    // say that it is unchanged.
    try {
      now = ReadTextFile(file).value_or("");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "mavu32-xscreensaver: %s after it was written\n", e.what());
      return 1;
    }
    if (now != setup.text) {
      std::fprintf(stderr, "mavu32-xscreensaver: %s changed while it was written; run it again\n",
                   file.c_str());
      return 1;
    }
  }
  Report(file, setup, select);
  return 0;
}

}  // namespace

int RunSetupCommand(const std::vector<std::string>& args) {
  bool select = false;
  // Help is given only when it is the sole argument; --select --help is bad usage and returns 2.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--select") {
    select = true;
  } else if (!args.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    std::fputs("mavu32-xscreensaver: HOME is not set\n", stderr);
    return 1;
  }
  std::string file = home;
  // Keeps a HOME of / from giving a path with two slashes.
  if (file.back() != '/') file += '/';
  file += ".xscreensaver";
  try {
    return SetUp(file, select);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mavu32-xscreensaver: %s; %s is unchanged\n", e.what(), file.c_str());
    return 1;
  }
}

}  // namespace mavu::xss
