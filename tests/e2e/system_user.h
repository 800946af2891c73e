// Running programs as another local user, and looking at processes through
// /proc. Screen-saver daemons refuse to run display modes as root, so tests
// that use a real daemon create a user of their own for the length of a test.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mavu::e2e {

// Runs a command, waits for it, and gives its exit code (nullopt when it has
// not ended within 10 seconds; it is then killed).
std::optional<int> RunCommand(const std::vector<std::string>& argv,
                              const std::map<std::string, std::string>& env = {});

// Whether `name` is an executable in one of the PATH folders.
bool InPath(const std::string& name);

// A local user made for one test: a fresh name, a home folder of its own
// under the temporary folder, and its own group. The destructor ends every
// process still running under the user's id (all of them were started by the
// test), deletes the user with its home, and reaps what it can.
class ThrowawayUser {
 public:
  explicit ThrowawayUser(const std::string& name);  // throws when useradd fails
  ~ThrowawayUser();
  ThrowawayUser(const ThrowawayUser&) = delete;
  ThrowawayUser& operator=(const ThrowawayUser&) = delete;

  const std::string& name() const { return name_; }
  const std::string& home() const { return home_; }  // no trailing '/'
  uid_t uid() const { return uid_; }

  // An argv that runs `argv` as this user with nothing in its environment
  // but HOME, USER, LOGNAME, a plain PATH and `env`.
  std::vector<std::string> As(const std::vector<std::string>& argv,
                              const std::map<std::string, std::string>& env = {}) const;
  // Writes a file that belongs to the user.
  void WriteOwnFile(const std::string& path, const std::string& content) const;
  // Whether the user passes `test <flag> <path>` (e.g. "-r", "-x").
  bool Passes(const std::string& flag, const std::string& path) const;

 private:
  void EndProcesses() const;

  std::string name_;
  std::string home_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// What /proc tells about a process. A process that has ended but was not yet
// reaped is a zombie, state 'Z'; a pid no longer listed has state '\0'.
char ProcessState(pid_t pid);
bool ProcessEnded(pid_t pid);
pid_t ParentOf(pid_t pid);
uid_t OwnerOf(pid_t pid);
std::vector<pid_t> ProcessesRunning(const std::string& executable);
std::vector<pid_t> ProcessesOf(uid_t uid);
std::vector<std::string> ArgumentsOf(pid_t pid);
std::map<std::string, std::string> EnvironmentOf(pid_t pid);

}  // namespace mavu::e2e
