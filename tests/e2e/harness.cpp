/*
 * Runs programs for the end-to-end tests and gives them X servers to run on. Each program is a
 * forked child whose output goes to a log file, and its end is noticed by polling, not by a
 * signal. An X server is itself such a child: it reports its display number through a pipe, and
 * the test then opens its own connection to it. Over that connection the test finds windows by
 * class, sends input, reads properties and captures the screen. Programs draw and react in their
 * own time, so lookups are polled until they succeed or a timeout passes.
 */
#include "e2e/harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace mavu::e2e {

namespace {

// Xlib's default handler ends the process on an error. Windows of the program under test can
// vanish between being listed and being asked about, so errors are dropped here and the failed
// call shows it in its return value.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::string MavuExe() { return MAVU_EXE; }
std::string MavuFaultsExe() { return MAVU_FAULTS_EXE; }

// The tests write mavu32.Ini into the same folder, which must exist already. A copy from an
// earlier call is overwritten.
std::string InstallMavu(const std::string& folder, const std::string& exe) {
  const auto target = std::filesystem::path(folder) / "Mavu32";
  std::filesystem::copy_file(exe, target, std::filesystem::copy_options::overwrite_existing);
  return target.string();
}

// Returns as soon as the child is forked. A program that cannot be started therefore raises
// nothing here: it shows as exit code 127, or 126 when `cwd` cannot be entered.
Process::Process(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& env, const std::string& cwd) {
  // mkstemp writes the real name over the X's, so this has to be a writable array.
  char log_template[] = "/tmp/mavu-e2e-log-XXXXXX";
  const int log_fd = mkstemp(log_template);
  if (log_fd < 0) throw std::runtime_error("cannot create a log file");
  log_ = log_template;
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // In a process group of its own, the child does not get a Ctrl-C typed at the terminal of the
    // tests.
    setpgid(0, 0);
    // Both streams share one open file and so one write position: errors and normal output land in
    // the order written, neither overwriting the other.
    dup2(log_fd, 1);
    dup2(log_fd, 2);
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) dup2(null_fd, 0);
    // A program runs on the display its test gives it, not on the Wayland
    // desktop the tests may have been started from.
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("WAYLAND_SOCKET");
    // Comes after the two removals, so a test that passes WAYLAND_DISPLAY in `env` still gets it.
    // Everything else in the test's environment is inherited.
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit skips the exit handlers and the buffered output that
    // the child copied from the test process, which would otherwise run or be written twice.
    _exit(127);
  }
  close(log_fd);
}

Process::~Process() {
  Kill();
  std::remove(log_.c_str());
}

// Also collects the exit status. waitpid hands that out just once, so it is kept in `status_` and
// later calls answer from there. If waitpid fails, the process counts as ended but `status_` stays
// empty.
bool Process::Running() {
  if (status_ || pid_ <= 0) return false;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    // A death by signal is told as a shell tells it: SIGTERM is 15, so the result is 143.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return r == 0;
}

// Empty when the process is still running at the timeout.
std::optional<int> Process::Wait(std::chrono::milliseconds timeout) {
  WaitUntil([&] { return !Running(); }, timeout);
  return status_;
}

// Until Running() has collected the child, its pid cannot be given to another process, so the
// signal cannot hit a stranger.
void Process::Signal(int sig) {
  if (Running()) kill(pid_, sig);
}

void Process::Kill() {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  // Tests whether there is a status at all, not its value: an exit code of 0 also counts as ended.
  // Only a process that outlasts the two seconds is killed outright.
  if (!Wait(2s)) {
    kill(pid_, SIGKILL);
    Wait(2s);
  }
}

// Reads the whole log afresh on each call, so it also works while the program is running.
std::string Process::Output() const {
  std::ifstream in(log_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// With -noreset the server keeps its state when its last client leaves, so programs can come and
// go within one test.
Xvfb::Xvfb(const std::string& screen, const std::vector<std::string>& extra_args) {
  std::vector<std::string> argv{"Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  argv.insert(argv.end(), extra_args.begin(), extra_args.end());
  Launch(argv, {});
}

// The outer server's environment makes Xephyr open its windows there. Each entry of `heads`
// becomes a screen of its own: {"800x600", "640x480"} gives two -screen options.
std::unique_ptr<Xvfb> Xvfb::Nested(const Xvfb& host, const std::vector<std::string>& heads) {
  std::vector<std::string> argv{"Xephyr", "+xinerama", "-nolisten", "tcp", "-noreset", "-ac"};
  for (const std::string& head : heads) argv.insert(argv.end(), {"-screen", head});
  std::unique_ptr<Xvfb> x(new Xvfb(Unstarted{}));
  x->Launch(argv, host.Env());
  return x;
}

// Blocks until the server has written its number, which it does once it is ready for clients;
// "99\n" gives the name ":99".
void Xvfb::Launch(std::vector<std::string> argv, const std::map<std::string, std::string>& env) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // The server picks a free display number itself and writes it to the pipe.
  argv.insert(argv.begin() + 1, {"-displayfd", std::to_string(fds[1])});
  server_ = std::make_unique<Process>(argv, env);
  // The child has its own copy of the write end. Were this one left open, the read below would
  // never see the end of the pipe if the server died without writing a number.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) throw std::runtime_error(argv[0] + " did not start: " + server_->Output());
  name_ = ":" + number;
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) throw std::runtime_error("cannot connect to " + name_);
  XSetErrorHandler(IgnoreXErrors);
}

// The connection is closed first: when a server goes away under an open connection, Xlib's next
// use of it ends the whole test process.
Xvfb::~Xvfb() {
  if (display_) XCloseDisplay(display_);
  server_.reset();
}

int Xvfb::width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
int Xvfb::height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

std::unique_ptr<Process> Xvfb::Start(const std::vector<std::string>& argv,
                                     std::map<std::string, std::string> env,
                                     const std::string& cwd) {
  // Replaces any DISPLAY the caller passed.
  env["DISPLAY"] = name_;
  return std::make_unique<Process>(argv, env, cwd);
}

// Openbox is ready when it puts a frame around a new window, so a small probe window is mapped and
// its parent watched: while that is the root, nobody has framed it. On a timeout the exception
// destroys `wm`, which stops openbox.
std::unique_ptr<Process> Xvfb::StartWindowManager(std::chrono::milliseconds timeout) {
  auto wm = Start({"openbox", "--sm-disable"});
  const Window root = DefaultRootWindow(display_);
  const Window probe = XCreateSimpleWindow(display_, root, 0, 0, 10, 10, 0, 0, 0);
  XMapWindow(display_, probe);
  const bool framed = WaitUntil([&] {
    XSync(display_, False);
    Window probe_root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display_, probe, &probe_root, &parent, &children, &n)) return false;
    if (children) XFree(children);
    // Unframed and unmapped, a window mapped too early stays so: ask again.
    if (parent == root) XMapWindow(display_, probe);
    return parent != root;
  }, timeout);
  XDestroyWindow(display_, probe);
  XSync(display_, False);
  if (!framed) throw std::runtime_error("openbox did not start: " + wm->Output());
  return wm;
}

void Xvfb::Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  Process p(argv, Env());
  // A timeout gives an empty result, which also differs from 0 and so throws as well.
  if (p.Wait(10s) != 0) throw std::runtime_error("xdotool failed: " + p.Output());
}

// XSync returns when the server has processed the events, not when the program has. A test that
// needs the latter calls WaitUntilHandled afterwards.
void Xvfb::FakeClick(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XSync(display_, False);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
}

// Presses no modifier, so XK_A and XK_a type the same character.
void Xvfb::FakeKey(KeySym keysym) {
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XSync(display_, False);
}

void Xvfb::FakeMotion(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XSync(display_, False);
}

// Asks the window a drag-and-drop question and waits for the reply. The program takes its events
// in order, so a reply means it has dealt with those sent before. This needs a toolkit that
// answers XdndPosition; otherwise the result is false after the timeout. The window receiving the
// replies is made once, is never mapped and is reused.
bool Xvfb::WaitUntilHandled(Window w, std::chrono::milliseconds timeout) {
  if (!answers_)
    answers_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  const Atom status = XInternAtom(display_, "XdndStatus", False);
  XEvent e{};
  XSync(display_, False);
  while (XCheckTypedWindowEvent(display_, answers_, ClientMessage, &e)) {
    // An answer to an earlier question that came too late: not this one's.
  }
  e = XEvent{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display_, "XdndPosition", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(answers_);
  e.xclient.data.l[3] = CurrentTime;
  e.xclient.data.l[4] = static_cast<long>(XInternAtom(display_, "XdndActionCopy", False));
  // With an empty event mask, the message goes to the client that created the window, whatever
  // events it selected.
  XSendEvent(display_, w, False, NoEventMask, &e);
  XSync(display_, False);
  bool answered = WaitUntil([&] {
    XEvent r;
    XPending(display_);
    while (XCheckTypedWindowEvent(display_, answers_, ClientMessage, &r))
      if (r.xclient.message_type == status && static_cast<Window>(r.xclient.data.l[0]) == w) return true;
    return false;
  }, timeout);
  // The drag leaves again, so the toolkit forgets it.
  e.xclient.message_type = XInternAtom(display_, "XdndLeave", False);
  e.xclient.data.l[3] = e.xclient.data.l[4] = 0;
  XSendEvent(display_, w, False, NoEventMask, &e);
  XSync(display_, False);
  return answered;
}

namespace {

// Compares the class part of WM_CLASS, not the instance name. A window without the property, or
// one already gone, does not match.
bool WindowHasClass(Display* d, Window w, const std::string& wm_class) {
  XClassHint hint{};
  if (!XGetClassHint(d, w, &hint)) return false;
  const bool match = hint.res_class && wm_class == hint.res_class;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

// The mapped windows with that class, under `w`.
void CollectClass(Display* d, Window w, const std::string& wm_class, std::vector<Window>& found) {
  // IsViewable also requires every ancestor to be mapped, so a window inside a hidden parent is
  // not counted. The search goes on below a match.
  XWindowAttributes a;
  if (WindowHasClass(d, w, wm_class) && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable)
    found.push_back(w);
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return;
  for (unsigned i = 0; i < n; ++i) CollectClass(d, children[i], wm_class, found);
  if (children) XFree(children);
}

// The child of the root that holds `w` (its window manager's frame, if any).
Window TopLevelOf(Display* d, Window w) {
  // Climbs one parent at a time: for a client inside a frame, the frame is returned. Gives 0 when
  // a window on the way no longer exists.
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    if (parent == root) return w;
    w = parent;
  }
}

// Depth first, stopping at the first viewable match; a match that is not viewable still has its
// children searched.
Window FindClass(Display* d, Window w, const std::string& wm_class) {
  if (WindowHasClass(d, w, wm_class)) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = FindClass(d, children[i], wm_class);
  if (children) XFree(children);
  return found;
}

}  // namespace

bool Xvfb::HasClass(const std::string& wm_class) {
  XSync(display_, False);
  return FindClass(display_, DefaultRootWindow(display_), wm_class) != 0;
}

int Xvfb::CountClass(const std::string& wm_class) {
  XSync(display_, False);
  std::vector<Window> found;
  CollectClass(display_, DefaultRootWindow(display_), wm_class, found);
  return static_cast<int>(found.size());
}

// Only siblings have a stacking order, so the windows are compared through their top-level
// ancestors. Two windows within the same one give equal positions and thus false.
bool Xvfb::StackedAbove(Window upper, Window lower) {
  const Window a = TopLevelOf(display_, upper), b = TopLevelOf(display_, lower);
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!a || !b || !XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n))
    return false;
  int ia = -1, ib = -1;  // children come bottom to top
  for (unsigned i = 0; i < n; ++i) {
    if (children[i] == a) ia = static_cast<int>(i);
    if (children[i] == b) ib = static_cast<int>(i);
  }
  if (children) XFree(children);
  return ia >= 0 && ib >= 0 && ia > ib;
}

// Gives 0 when no such window became viewable in time.
Window Xvfb::WaitForClass(const std::string& wm_class, std::chrono::milliseconds timeout) {
  Window w = 0;
  WaitUntil([&] {
    XSync(display_, False);
    w = FindClass(display_, DefaultRootWindow(display_), wm_class);
    return w != 0;
  }, timeout);
  return w;
}

std::vector<std::string> Xvfb::AtomProperty(Window w, const std::string& property) {
  std::vector<std::string> names;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, w, XInternAtom(display_, property.c_str(), False), 0, 64, False,
                         XA_ATOM, &type, &format, &count, &after, &data) != Success || !data)
    return names;
  // Xlib returns 32-bit property items as an array of longs, even where a long has 64 bits, so
  // they can be read as Atoms directly.
  const auto* atoms = reinterpret_cast<const Atom*>(data);
  for (unsigned long i = 0; i < count; ++i) {
    char* name = XGetAtomName(display_, atoms[i]);
    if (name) names.emplace_back(name), XFree(name);
  }
  XFree(data);
  return names;
}

std::string Xvfb::TextProperty(Window w, const std::string& property) {
  XTextProperty text{};
  if (!XGetTextProperty(display_, w, &text, XInternAtom(display_, property.c_str(), False)))
    return "";
  char** list = nullptr;
  int count = 0;
  std::string result;
  // A positive result counts characters that could not be converted; such text is given as "". Of
  // several strings only the first is returned.
  if (Xutf8TextPropertyToTextList(display_, &text, &list, &count) == Success && count > 0)
    result = list[0];
  if (list) XFreeStringList(list);
  XFree(text.value);
  return result;
}

// Replaces all resources on the root window. Xlib reads them when a program connects, so they must
// be set before it starts.
void Xvfb::SetResources(const std::string& resources) {
  XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  XSync(display_, False);
}

Xvfb::Geometry Xvfb::GeometryOf(Window w) {
  XWindowAttributes a{};
  XGetWindowAttributes(display_, w, &a);
  int x = 0, y = 0;
  Window child;
  // The attributes give a position relative to the parent, which may be a frame; this turns it
  // into screen coordinates.
  XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x, y, a.width, a.height};
}

Bitmap Xvfb::Capture() {
  XSync(display_, False);
  const int w = width(), h = height();
  Window root = DefaultRootWindow(display_);
  XImage* img = XGetImage(display_, root, 0, 0, static_cast<unsigned>(w),
                          static_cast<unsigned>(h), AllPlanes, ZPixmap);
  Bitmap out;
  out.SetSize(w, h);
  if (!img) return out;
  const bool indexed = img->depth == 8;
  std::vector<XColor> colors;
  if (indexed) {
    // The colormap on the screen is the one installed, not the default one.
    int n = 0;
    Colormap* installed = XListInstalledColormaps(display_, root, &n);
    const Colormap cmap = n > 0 ? installed[0] : DefaultColormap(display_, DefaultScreen(display_));
    if (installed) XFree(installed);
    colors.resize(256);
    // XQueryColors looks up each entry by its `pixel`, so entry i must ask for index i.
    for (int i = 0; i < 256; ++i) colors[static_cast<std::size_t>(i)].pixel = static_cast<unsigned long>(i);
    XQueryColors(display_, cmap, colors.data(), 256);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long v = XGetPixel(img, x, y);
      Color c;
      if (indexed) {
        const XColor& xc = colors[v & 0xFF];
        // X gives 16 bits per channel and the upper 8 are kept: red 0xC0C0 with green and blue
        // 0x2020 becomes 0xC02020.
        c = static_cast<Color>((xc.red >> 8) << 16 | (xc.green >> 8) << 8 | (xc.blue >> 8));
      } else {
        // Takes the pixel itself as 0xRRGGBB, so the server's visual must have that layout; the
        // bits above carry no colour.
        c = static_cast<Color>(v & 0xFFFFFF);
      }
      out.SetRawPixel(x, y, c);
    }
  XDestroyImage(img);
  return out;
}

}  // namespace mavu::e2e
