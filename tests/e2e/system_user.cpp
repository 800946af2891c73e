/*
 * Runs helper commands, manages a temporary system account for tests, and inspects processes
 * through /proc. The ThrowawayUser constructor makes a home directory and then the account; As()
 * wraps a command line to run under that account's ids, and the destructor ends the account's
 * processes before deleting it. The process queries cache nothing, so an answer is a snapshot and
 * a process may be gone by the next call. Creating the account and switching ids need root
 * privileges.
 */
#include "e2e/system_user.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "e2e/harness.h"

namespace mavu::e2e {

namespace fs = std::filesystem;

// An empty result compares unequal to 0, so callers testing against 0 treat a command without an
// exit code as failed.
std::optional<int> RunCommand(const std::vector<std::string>& argv,
                              const std::map<std::string, std::string>& env) {
  Process p(argv, env);
  return p.Wait(10s);
}

bool InPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

ThrowawayUser::ThrowawayUser(const std::string& name) : name_(name) {
  // mkdtemp replaces the six X's in place, so tmpl must be writable and afterwards holds the real
  // path.
  std::string tmpl = (fs::temp_directory_path() / (name + "-home-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  home_ = tmpl;
  if (RunCommand({"useradd", "-M", "-d", home_, "-s", "/usr/sbin/nologin", "-U", name_}) != 0) {
    fs::remove_all(home_);
    throw std::runtime_error("useradd " + name_ + " failed");
  }
  const passwd* pw = getpwnam(name_.c_str());
  if (pw) uid_ = pw->pw_uid, gid_ = pw->pw_gid;
  // A throwing constructor never reaches the destructor, so the account and home are removed here.
  if (!pw || chown(home_.c_str(), uid_, gid_) != 0) {
    RunCommand({"userdel", "-r", "-f", name_});
    fs::remove_all(home_);
    throw std::runtime_error("cannot set up the home of " + name_);
  }
}

ThrowawayUser::~ThrowawayUser() {
  EndProcesses();
  // -f: a zombie that init has not reaped yet still counts as the user's.
  RunCommand({"userdel", "-r", "-f", name_});
  std::error_code ec;
  fs::remove_all(home_, ec);
}

void ThrowawayUser::EndProcesses() const {
  // Repeated because a process can fork between the listing and its kill; only a pass that finds
  // nothing but zombies, or nothing at all, succeeds.
  WaitUntil([&] {
    bool running = false;
    for (pid_t pid : ProcessesOf(uid_)) {
      if (ProcessState(pid) == 'Z') {
        waitpid(pid, nullptr, WNOHANG);  // ours when it was orphaned to us
      } else {
        kill(pid, SIGKILL);
        running = true;
      }
    }
    return !running;
  }, 3s);
}

std::vector<std::string> ThrowawayUser::As(const std::vector<std::string>& argv,
                                           const std::map<std::string, std::string>& env) const {
  // env -i drops the inherited environment. The entries of env come after the defaults, so a
  // caller's HOME or PATH wins.
  std::vector<std::string> out{"setpriv",          "--reuid=" + std::to_string(uid_),
                               "--regid=" + std::to_string(gid_), "--clear-groups",
                               "env",              "-i",
                               "HOME=" + home_,    "USER=" + name_,
                               "LOGNAME=" + name_, "PATH=/usr/local/bin:/usr/bin:/bin"};
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}

void ThrowawayUser::WriteOwnFile(const std::string& path, const std::string& content) const {
  // The temporary stream closes at the end of this statement, so the content is written before the
  // owner changes.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  if (chown(path.c_str(), uid_, gid_) != 0) throw std::runtime_error("chown " + path + " failed");
}

// Running test as the user makes the kernel apply that user's permissions, not the caller's.
bool ThrowawayUser::Passes(const std::string& flag, const std::string& path) const {
  return RunCommand(As({"test", flag, path})) == 0;
}

namespace {

std::string ProcFile(pid_t pid, const char* entry) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + entry, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fields of /proc/PID/stat after the command name, which may itself hold
// spaces and parentheses: state, parent, ...
std::vector<std::string> StatFields(pid_t pid) {
  const std::string stat = ProcFile(pid, "stat");
  // Searching from the end copes with odd names: "42 (a) b) S 7" yields "S", "7".
  const auto close = stat.rfind(')');
  std::vector<std::string> fields;
  if (close == std::string::npos) return fields;
  std::stringstream rest(stat.substr(close + 1));
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;
}

// Empty parts between NULs are kept, but a final NUL adds none: "a\0\0b\0" gives "a", "", "b".
std::vector<std::string> SplitNul(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream s(text);
  for (std::string part; std::getline(s, part, '\0');) parts.push_back(part);
  return parts;
}

std::vector<pid_t> AllPids() {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string n = entry.path().filename().string();
    if (n.find_first_not_of("0123456789") == std::string::npos) pids.push_back(std::stoi(n));
  }
  return pids;
}

}  // namespace

char ProcessState(pid_t pid) {
  const auto f = StatFields(pid);
  return f.empty() || f[0].empty() ? '\0' : f[0][0];
}

// A zombie counts as ended although its /proc entry remains until it is reaped.
bool ProcessEnded(pid_t pid) {
  const char s = ProcessState(pid);
  return s == '\0' || s == 'Z' || s == 'X';
}

pid_t ParentOf(pid_t pid) {
  const auto f = StatFields(pid);
  return f.size() > 1 ? std::stoi(f[1]) : 0;
}

uid_t OwnerOf(pid_t pid) {
  struct stat st {};
  if (stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) return static_cast<uid_t>(-1);
  return st.st_uid;
}

std::vector<pid_t> ProcessesRunning(const std::string& executable) {
  std::vector<pid_t> found;
  for (pid_t pid : AllPids()) {
    std::error_code ec;
    // The link holds the resolved path, so an executable given through a symlink does not match.
    // Unreadable links are skipped.
    const auto exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (!ec && exe == executable) found.push_back(pid);
  }
  return found;
}

std::vector<pid_t> ProcessesOf(uid_t uid) {
  std::vector<pid_t> found;
  for (pid_t pid : AllPids())
    if (OwnerOf(pid) == uid) found.push_back(pid);
  return found;
}

std::vector<std::string> ArgumentsOf(pid_t pid) { return SplitNul(ProcFile(pid, "cmdline")); }

std::map<std::string, std::string> EnvironmentOf(pid_t pid) {
  std::map<std::string, std::string> env;
  for (const auto& entry : SplitNul(ProcFile(pid, "environ"))) {
    // Splits at the first '=' only: "A=b=c" maps A to "b=c".
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return env;
}

}  // namespace mavu::e2e
