/*
 * Starts a private desktop for an end-to-end test: X11 on Xvfb, or sway, KWin or Mutter without a
 * screen. StartDesktop() checks that the needed programs are installed and builds the class for
 * the kind. The constructors start the buses, the display server and the optional inhibitor
 * services, and record in env_ how to reach them. Start() then runs a program through Inside(),
 * which passes env_ on. A constructor that fails throws, and StartDesktop() turns that into a null
 * result with the reason in *why.
 */
#include "e2e/desktops.h"

#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "e2e/bus_client.h"
#include "e2e/system_user.h"
#include "e2e/wayland_test_client.h"
#include "support/test_support.h"

namespace mavu::e2e {

namespace fs = std::filesystem;

const char* DesktopName(DesktopKind kind) {
  switch (kind) {
    case DesktopKind::kX11: return "X11";
    case DesktopKind::kSway: return "sway";
    case DesktopKind::kKwin: return "KWin";
    case DesktopKind::kMutter: return "Mutter";
  }
  return "?";
}

MessageBus::MessageBus(const std::string& socket, bool system) : address_("unix:path=" + socket) {
  // Handed to sh as $0 instead of being pasted into the script, so blanks in the path do no harm.
  const std::string config = socket + ".conf";
  test::WriteFile(config,
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig>\n  <type>" + std::string(system ? "system" : "session") + "</type>\n"
                  "  <listen>" + address_ + "</listen>\n  <auth>EXTERNAL</auth>\n"
                  "  <policy context=\"default\">\n    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
                  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
                  "  </policy>\n</busconfig>\n");
  // The socket must be open to the session's user whoever runs the bus.
  daemon_ = std::make_unique<Process>(std::vector<std::string>{
      "sh", "-c", "umask 0; exec dbus-daemon --nofork --nopidfile --config-file=\"$0\"", config});
  // The wait also ends when the daemon dies, so a bad start need not use up the 10 seconds. The
  // second Running() tells that case from success.
  if (!WaitUntil([&] { return access(socket.c_str(), F_OK) == 0 || !daemon_->Running(); }, 10s) ||
      !daemon_->Running())
    throw std::runtime_error("dbus-daemon did not start: " + daemon_->Output());
}

MessageBus::~MessageBus() = default;

// The throwaway user exists only when the test runs as root; otherwise the desktop runs as the
// test's own user in a temporary folder. folder_ ends in a slash either way, and later code relies
// on that when it appends file names.
Desktop::Desktop(DesktopKind kind, bool as_throwaway_user) : kind_(kind) {
  if (as_throwaway_user && geteuid() == 0) {
    user_ = std::make_unique<ThrowawayUser>("mavu-desk-" + std::to_string(getpid()));
    folder_ = user_->home() + "/run/";
  } else {
    std::string tmpl = (fs::temp_directory_path() / "mavu-desktop-XXXXXX").string();
    // mkdtemp() replaces the X's inside tmpl itself, so tmpl holds the real path afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = tmpl + "/";
  }
  fs::create_directories(folder_);
  chmod(folder_.c_str(), 0700);
  Own(folder_);
  // The variable gets the folder without its final slash: /tmp/mavu-desktop-a1b2c3/ becomes
  // /tmp/mavu-desktop-a1b2c3.
  env_["XDG_RUNTIME_DIR"] = folder_.substr(0, folder_.size() - 1);
}

// Services end in the reverse order of their start, which a vector's own destructor does not
// promise, and before the buses they talk to. The folder goes after the programs using it, and the
// user last. Members of the derived classes, such as an input connection, are already gone when
// this runs.
Desktop::~Desktop() {
  while (!services_.empty()) services_.pop_back();
  system_bus_.reset();
  session_bus_.reset();
  if (!user_) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  user_.reset();
}

// Does nothing without a throwaway user. The -1 leaves the group alone, and only this one path
// changes hands, so a folder and the files in it each need a call.
void Desktop::Own(const std::string& path) const {
  if (user_ && chown(path.c_str(), user_->uid(), static_cast<gid_t>(-1)) != 0)
    throw std::runtime_error("chown " + path + " failed");
}

void Desktop::StartBuses(bool system) {
  // The buses run as the test's user, in a folder every user may pass
  // through: the session's own folder is closed to others.
  const std::string dir = user_ ? user_->home() + "/buses/" : folder_ + "buses/";
  fs::create_directories(dir);
  chmod(dir.c_str(), 0755);
  // From 0700 to 0711: other users may now pass through to buses/ but still cannot list the
  // folder.
  if (!user_) chmod(folder_.c_str(), 0711);
  session_bus_ = std::make_unique<MessageBus>(dir + "session");
  env_["DBUS_SESSION_BUS_ADDRESS"] = session_bus_->address();
  if (system) {
    system_bus_ = std::make_unique<MessageBus>(dir + "system", true);
    env_["DBUS_SYSTEM_BUS_ADDRESS"] = system_bus_->address();
  }
}

// Clients look for the socket in XDG_RUNTIME_DIR, which is folder_, so the name wayland-0 gives
// folder_ + "wayland-0". Empty while no Wayland display is recorded.
std::string Desktop::WaylandSocket() const {
  const auto w = env_.find("WAYLAND_DISPLAY");
  return w == env_.end() ? "" : folder_ + w->second;
}

std::string Desktop::XDisplay() const {
  const auto d = env_.find("DISPLAY");
  return d == env_.end() ? "" : d->second;
}

std::vector<std::string> Desktop::Inside(const std::vector<std::string>& argv,
                                         const std::map<std::string, std::string>& env) const {
  // Later layers win: first the desktop's variables, then the sanitizer options of the test
  // process, then what the caller passes.
  std::map<std::string, std::string> all = env_;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(name)) all[name] = v;
  for (const auto& [k, v] : env) all[k] = v;
  if (user_) return user_->As(argv, all);
  // env -i drops the rest of the test's environment; otherwise a DISPLAY or bus address of the
  // machine running the test could lead the program to the wrong desktop.
  std::vector<std::string> out{"env", "-i", "HOME=" + folder_, "PATH=/usr/local/bin:/usr/bin:/bin"};
  for (const auto& [k, v] : all) out.push_back(k + "=" + v);
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}

std::unique_ptr<Process> Desktop::Start(const std::vector<std::string>& argv,
                                        const std::map<std::string, std::string>& env) const {
  return std::make_unique<Process>(Inside(argv, env));
}

std::string Desktop::InstallForUser(const std::string& exe) const {
  // A folder of its own for each copy: an earlier one may still run.
  static int copies = 0;
  // The count is shared by the desktops of the whole process, giving bin1/, bin2/ and so on.
  const std::string dir = folder_ + "bin" + std::to_string(++copies) + "/";
  fs::create_directories(dir);
  Own(dir);
  const std::string copy = InstallMavu(dir, exe);
  // The copy is made by the test's user, so like its folder it has to be handed over.
  Own(copy);
  return copy;
}

namespace {

// Output sizes as numbers.
struct Size {
  int w = 0, h = 0;
};
// atoi() stops at the first character that is no digit, so "1280x720" gives 1280 and, read from
// behind the x, 720. Without an x both stay 0, and "1280x" leaves the height 0; either way the
// size is refused.
Size ParseSize(const std::string& text) {
  Size s;
  const auto x = text.find('x');
  if (x != std::string::npos) s = {std::atoi(text.c_str()), std::atoi(text.c_str() + x + 1)};
  if (s.w <= 0 || s.h <= 0) throw std::runtime_error("bad output size " + text);
  return s;
}

}  // namespace
}  // namespace mavu::e2e

namespace mavu::e2e {
namespace {

// Full paths, as these programs are not expected in PATH. Missing() tells them from plain names by
// the leading slash.
const char* const kPowerDevil = "/usr/lib/x86_64-linux-gnu/libexec/org_kde_powerdevil";
const char* const kGnomeSession = "/usr/libexec/gnome-session-binary";
const char* const kScreenSaverProxy = "/usr/libexec/gsd-screensaver-proxy";

// Xvfb with a session bus. Input through XTest on the test's connection.
class X11Desktop : public Desktop {
 public:
  explicit X11Desktop(const DesktopOptions& options) : Desktop(DesktopKind::kX11, false) {
    // This desktop has one screen, so just the first output counts; at() throws when the list is
    // empty.
    const Size s = ParseSize(options.outputs.at(0));
    xvfb_ = std::make_unique<Xvfb>(std::to_string(s.w) + "x" + std::to_string(s.h) + "x24");
    env_["DISPLAY"] = xvfb_->name();
    StartBuses(options.inhibitor_services);
  }
  // Shift counts as keyboard input but types nothing.
  void Key() override { xvfb_->FakeKey(XK_Shift_L); }
  bool Motion(double dx, double dy) override {
    // The "--" keeps a negative offset from being read as an option. Offsets lose their fraction,
    // so 0.9 moves nothing.
    xvfb_->Xdotool({"mousemove_relative", "--", std::to_string(static_cast<int>(dx)),
                    std::to_string(static_cast<int>(dy))});
    return true;
  }
  Xvfb& xvfb() { return *xvfb_; }

 private:
  std::unique_ptr<Xvfb> xvfb_;
};

// sway refuses to run as root: as root, the desktop belongs to a throwaway
// user. Keys through wtype (a few: a new virtual keyboard's first key may be
// taken as held down already). A headless sway has no keyboard of its own,
// so one is held for the desktop's life: were each wtype's keyboard the
// only one, the seat would gain a keyboard only for that key, and a client
// slower to take it than wtype to press it would never see the key.
class SwayDesktop : public Desktop {
 public:
  explicit SwayDesktop(const DesktopOptions& options) : Desktop(DesktopKind::kSway, true) {
    StartBuses(options.inhibitor_services);
    std::string config;
    int x = 0;
    // The outputs stand side by side, each starting where the widths before it end: two of
    // 1280x720 get the positions 0 and 1280. The names HEADLESS-1, HEADLESS-2 match the number of
    // outputs asked for in WLR_HEADLESS_OUTPUTS below.
    for (std::size_t i = 0; i < options.outputs.size(); ++i) {
      config += "output HEADLESS-" + std::to_string(i + 1) + " mode " + options.outputs[i] + " position " +
                std::to_string(x) + " 0\n";
      x += ParseSize(options.outputs[i]).w;
    }
    config += options.xwayland ? "xwayland enable\n" : "xwayland disable\n";
    const std::string env_file = folder_ + "sway-env";
    // sway picks its socket names itself, so a shell it starts writes them to a file. With DISPLAY
    // unset or empty the shell writes "-", so that there are three words in either case and the
    // reader below can tell "no Xwayland" from "not written yet".
    config += "exec /bin/sh -c 'echo \"$WAYLAND_DISPLAY $SWAYSOCK ${DISPLAY:--}\" > " + env_file + "'\n";
    test::WriteFile(folder_ + "sway.conf", config);
    Own(folder_ + "sway.conf");
    services_.push_back(Start({"sway", "-c", folder_ + "sway.conf"},
                              {{"WLR_BACKENDS", "headless"},
                               {"WLR_HEADLESS_OUTPUTS", std::to_string(options.outputs.size())},
                               {"WLR_LIBINPUT_NO_DEVICES", "1"},
                               {"WLR_RENDERER", "pixman"}}));
    std::string wayland, swaysock, display;
    // Each try opens the file afresh. The display is the last word, so once it is there the two
    // before it have been read too; still empty after the wait means that sway ended or took too
    // long.
    if (!WaitUntil([&] {
          std::ifstream in(env_file);
          in >> wayland >> swaysock >> display;
          return !display.empty() || !services_.back()->Running();
        }, 15s) || display.empty())
      throw std::runtime_error("sway did not start: " + services_.back()->Output());
    env_["WAYLAND_DISPLAY"] = wayland;
    env_["SWAYSOCK"] = swaysock;
    if (display != "-") env_["DISPLAY"] = display;
    // Sleeps for 86400000 ms, which is 24 hours, and holds its keyboard meanwhile. It can start
    // only now, because it finds sway through the WAYLAND_DISPLAY set above.
    services_.push_back(Start({"wtype", "-s", "86400000"}));
  }
  void Key() override {
    for (int i = 0; i < 3; ++i) RunCommand(Inside({"wtype", "-k", "Shift_L"}));
  }
  // False tells the caller that the pointer was not moved on this desktop.
  bool Motion(double, double) override { return false; }
};

// KWin from a copy of its binary: the installed one carries file
// capabilities, which a container refuses. Its screen locker stays in: it
// serves org.freedesktop.ScreenSaver, as on a real KDE desktop (its own
// locking waits minutes). Input through fake input.
class KwinDesktop : public Desktop {
 public:
  explicit KwinDesktop(const DesktopOptions& options) : Desktop(DesktopKind::kKwin, false) {
    StartBuses(options.inhibitor_services);
    fs::copy_file("/usr/bin/kwin_wayland", folder_ + "kwin_wayland");
    const Size s = ParseSize(options.outputs.at(0));
    // The name is chosen here and passed with --socket, so Connect() knows where to look before
    // KWin is up.
    env_["WAYLAND_DISPLAY"] = "wayland-0";
    std::map<std::string, std::string> env{{"KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1"}};
    if (!options.screenshots) env["KWIN_COMPOSE"] = "Q";
    services_.push_back(Start({folder_ + "kwin_wayland", "--virtual", "--width", std::to_string(s.w), "--height",
                               std::to_string(s.h), "--output-count", std::to_string(options.outputs.size()),
                               "--socket", "wayland-0", "--no-global-shortcuts", "--no-kactivities"},
                              env));
    // Connect() sets client_ when it succeeds, so a null client_ after the wait covers both a KWin
    // that ended and one that never became ready.
    if (!WaitUntil([&] { return Connect() || !services_.back()->Running(); }, 20s) || !client_)
      throw std::runtime_error("KWin did not start: " + services_.back()->Output());
    // Comes after the connection is made, since PowerDevil is started as a Wayland client and
    // needs a compositor that answers.
    if (options.inhibitor_services) StartPowerDevil();
  }
  void Key() override { client_->Key(); }
  bool Motion(double dx, double dy) override { return client_->Motion(dx, dy); }

 private:
  // One try, repeated by the constructor's wait. The socket file can exist before KWin serves it,
  // so a failed connection means "not yet" and not an error. The client is kept only if fake input
  // is on offer, as Key() and Motion() depend on it.
  bool Connect() {
    if (access(WaylandSocket().c_str(), F_OK) != 0) return false;
    try {
      auto c = std::make_unique<WaylandTestClient>(WaylandSocket());
      if (!c->Offers("org_kde_kwin_fake_input")) return false;
      client_ = std::move(c);
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }
  // PowerDevil keeps the session's inhibitors, which KWin's
  // org.freedesktop.ScreenSaver hands it.
  void StartPowerDevil() {
    services_.push_back(
        Start({kPowerDevil}, {{"QT_QPA_PLATFORM", "wayland"}}));
    // This connection serves the wait alone and closes when the function returns.
    BusClient bus(SessionBus());
    if (!WaitUntil([&] { return bus.NameHasOwner("org.freedesktop.PowerManagement"); }, 20s))
      throw std::runtime_error("PowerDevil did not start: " + services_.back()->Output());
  }
  std::unique_ptr<WaylandTestClient> client_;
};

// Mutter without X11. Input through its RemoteDesktop service, whose
// session lasts as long as the connection that made it.
class MutterDesktop : public Desktop {
 public:
  explicit MutterDesktop(const DesktopOptions& options) : Desktop(DesktopKind::kMutter, false) {
    StartBuses(options.inhibitor_services);
    env_["WAYLAND_DISPLAY"] = "wayland-0";
    std::vector<std::string> argv{"mutter", "--headless", "--wayland", "--no-x11", "--wayland-display=wayland-0"};
    // Each output becomes one virtual monitor, with its size passed on as written.
    for (const auto& o : options.outputs) argv.insert(argv.end(), {"--virtual-monitor", o});
    services_.push_back(Start(argv));
    bus_ = std::make_unique<BusClient>(SessionBus());
    if (!WaitUntil([&] { return bus_->NameHasOwner("org.gnome.Mutter.RemoteDesktop") &&
                                bus_->NameHasOwner("org.gnome.Mutter.IdleMonitor"); }, 20s))
      throw std::runtime_error("Mutter did not start: " + services_.back()->Output());
    const auto made = bus_->Call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                 "org.gnome.Mutter.RemoteDesktop", "CreateSession");
    // The reply is the object path of the new session. RemoteDesktop() sends its calls to that
    // path, so it must be stored before "Start", and the session must be started before it takes
    // input.
    session_ = made.text;
    if (!made.ok() || !RemoteDesktop("Start").ok())
      throw std::runtime_error("Mutter's remote desktop session failed: " + made.error);
    if (options.inhibitor_services) StartSessionManager();
  }
  void Key() override {
    // Presses with 1 and releases with 0; without the release Shift would stay held down.
    for (int pressed : {1, 0}) RemoteDesktop("NotifyKeyboardKeysym", "ub", XK_Shift_L, pressed);
  }
  bool Motion(double dx, double dy) override {
    return RemoteDesktop("NotifyPointerMotionRelative", "dd", dx, dy).ok();
  }

 private:
  // The arguments end up in a C variable argument list, which checks nothing: they must fit the
  // signature in number and type, an int for "b" and a double for "d".
  template <typename... A>
  BusClient::Reply RemoteDesktop(const char* method, const char* signature = nullptr, A... args) {
    return bus_->Call("org.gnome.Mutter.RemoteDesktop", session_, "org.gnome.Mutter.RemoteDesktop.Session",
                      method, signature, args...);
  }
  // gnome-session with an empty session of its own keeps the inhibitors;
  // gsd-screensaver-proxy hands it those of org.freedesktop.ScreenSaver.
  void StartSessionManager() {
    // The path follows from XDG_CONFIG_HOME below: gnome-session looks there for
    // gnome-session/sessions/mavu-test.session. The empty list of required components keeps it
    // from demanding parts of a full GNOME desktop.
    const std::string sessions = folder_ + "config/gnome-session/sessions/";
    fs::create_directories(sessions);
    test::WriteFile(sessions + "mavu-test.session", "[GNOME Session]\nName=Mavu32 test\nRequiredComponents=\n");
    services_.push_back(Start({kGnomeSession, "--builtin", "--session=mavu-test"},
                              {{"XDG_CONFIG_HOME", folder_ + "config"}}));
    // The proxy passes its inhibitors to the session manager, so it is started only once that name
    // is owned.
    if (!WaitUntil([&] { return bus_->NameHasOwner("org.gnome.SessionManager"); }, 20s))
      throw std::runtime_error("gnome-session did not start: " + services_.back()->Output());
    services_.push_back(Start({kScreenSaverProxy}));
    if (!WaitUntil([&] { return bus_->NameHasOwner("org.freedesktop.ScreenSaver"); }, 20s))
      throw std::runtime_error("gsd-screensaver-proxy did not start: " + services_.back()->Output());
  }
  std::unique_ptr<BusClient> bus_;
  std::string session_;
};

// The programs a desktop needs, and whether each is here.
std::string Missing(DesktopKind kind, const DesktopOptions& options) {
  // Answers with the first program that is absent, or an empty string when nothing is. The
  // inhibitor programs count only if the options ask for those services.
  std::vector<std::string> needed{"dbus-daemon"};
  switch (kind) {
    case DesktopKind::kX11: needed.insert(needed.end(), {"Xvfb", "xdotool"}); break;
    case DesktopKind::kSway:
      needed.insert(needed.end(), {"sway", "wtype"});
      if (options.xwayland) needed.push_back("Xwayland");
      break;
    case DesktopKind::kKwin: needed.push_back("kwin_wayland"); break;
    case DesktopKind::kMutter:
      needed.push_back("mutter");
      break;
  }
  if (kind == DesktopKind::kKwin && options.inhibitor_services) needed.push_back(kPowerDevil);
  if (kind == DesktopKind::kMutter && options.inhibitor_services)
    needed.insert(needed.end(), {kGnomeSession, kScreenSaverProxy});
  // A full path must be executable at that place; a plain name is searched for in PATH.
  for (const auto& n : needed)
    if (n[0] == '/' ? access(n.c_str(), X_OK) != 0 : !InPath(n)) return n + " is not installed";
  return "";
}

}  // namespace

// `why` must not be null, as it is written in every case. It is empty after success, and a null
// result comes with a reason, so a test can tell its reader why the desktop is not there.
std::unique_ptr<Desktop> StartDesktop(DesktopKind kind, const DesktopOptions& options, std::string* why) {
  *why = Missing(kind, options);
  if (!why->empty()) return nullptr;
  // When a constructor throws, the finished Desktop base is still destroyed, which ends the
  // services and buses already started and clears up the folder. The exception's text was put
  // together before that, with the failed program's output in it.
  try {
    switch (kind) {
      case DesktopKind::kX11: return std::make_unique<X11Desktop>(options);
      case DesktopKind::kSway: return std::make_unique<SwayDesktop>(options);
      case DesktopKind::kKwin: return std::make_unique<KwinDesktop>(options);
      case DesktopKind::kMutter: return std::make_unique<MutterDesktop>(options);
    }
  } catch (const std::exception& e) {
    *why = std::string(DesktopName(kind)) + " cannot start: " + e.what();
  }
  return nullptr;
}

}  // namespace mavu::e2e
