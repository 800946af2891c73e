/*
 * Runs the watcher as one poll() loop around a Watcher that makes the decisions. RunWatch claims
 * the session, opens an idle source, connects the inhibitors and then repeats Turn until it
 * returns false, after which EndSaver ends a saver that still runs. Callbacks from the source, the
 * service and the probes reach the Watcher as calls stamped with Now(), and the Watcher drives the
 * process through ChildSaver. Session holds what the loop waits on, and the Watcher's next
 * deadline helps to bound each wait.
 */
#include "watcher/watch_run.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/idle/bus.h"
#include "platform/idle/bus_inhibitors.h"
#include "platform/idle/mutter_idle.h"
#include "platform/idle/saver_child.h"
#include "platform/idle/screensaver_service.h"
#include "platform/idle/session_lock.h"
#include "platform/idle/wayland_idle.h"
#include "platform/idle/x11_idle.h"
#include "watcher/inhibit_cookies.h"
#include "watcher/watcher.h"

namespace mavu::watch {

namespace {

// The bus name that makes one watcher per session.
constexpr const char* kWatcherName = "org.mavu32.Watcher";

// A steady clock, since the Watcher adds spans to these times and compares them; a change of the
// wall clock must not move its deadlines.
Millis Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class ChildSaver : public SaverControl {
 public:
  explicit ChildSaver(std::string exe) : exe_(std::move(exe)) {
    // The child is named by the executable's real path, as `ps` shows it.
    std::error_code ec;
    name_ = std::filesystem::read_symlink(exe_, ec).string();
    // read_symlink also fails when the path is no symbolic link; the path itself then serves as
    // the name.
    if (ec) name_ = exe_;
  }
  bool Start() override { return child_.Start(exe_, {name_, "/s"}); }
  void Stop() override { child_.Signal(SIGTERM); }
  void Kill() override { child_.Signal(SIGKILL); }
  idle::SaverChild& child() { return child_; }

 private:
  std::string exe_, name_;
  idle::SaverChild child_;
};

// Everything the loop waits on.
struct Session {
  // Members are destroyed in reverse order, so the source, the service and the probes, which may
  // have been opened on the buses, go before them.
  std::unique_ptr<idle::Bus> session_bus, system_bus;
  std::unique_ptr<idle::SessionLock> lock;
  std::unique_ptr<idle::IdleSource> source;
  std::unique_ptr<idle::ScreenSaverService> service;
  std::vector<std::unique_ptr<idle::InhibitorProbe>> probes;
  InhibitCookies cookies;
};

// The desktop's idle source, in order of preference.
std::unique_ptr<idle::IdleSource> OpenSource(Session& s, std::uint32_t ms, Watcher& w) {
  idle::IdleEvents events{[&w] { w.OnIdle(Now()); }, [&w] { w.OnActive(Now()); }};
  std::unique_ptr<idle::IdleSource> source;
  if (s.session_bus) source = idle::OpenMutterIdle(*s.session_bus, ms, events);
  if (!source) source = idle::OpenWaylandIdle(ms, events);
  if (!source) source = idle::OpenX11Idle(ms, events);
  return source;
}

void ServeScreenSaver(Session& s, Watcher& w) {
  idle::ScreenSaverCalls calls;
  // Reports whether any cookie is left after the change, not the change itself, so one program's
  // release does not lift the block while another still holds a cookie.
  auto update = [&s, &w] { w.OnInhibitor(Inhibitor::kBusService, s.cookies.Held(), Now()); };
  calls.inhibit = [&s, update](const std::string& sender) {
    const auto cookie = s.cookies.Add(sender);
    update();
    return cookie;
  };
  calls.uninhibit = [&s, update](const std::string& sender, std::uint32_t cookie) {
    const bool ok = s.cookies.Remove(sender, cookie);
    update();
    return ok;
  };
  calls.sender_left = [&s, update](const std::string& sender) {
    if (s.cookies.DropSender(sender)) update();
  };
  calls.name_lost = [&s, update] {
    s.cookies.Clear();
    update();
  };
  calls.active = [&w] { return w.SaverShown(); };
  calls.simulate_activity = [&w] { w.OnSimulatedActivity(Now()); };
  s.service = idle::ServeScreenSaver(*s.session_bus, std::move(calls));
}

void WatchInhibitors(Session& s, Watcher& w) {
  // Each probe gets a callback bound to its own Inhibitor bit, so one probe's release cannot clear
  // what another reports.
  auto report = [&w](Inhibitor which) { return [&w, which](bool held) { w.OnInhibitor(which, held, Now()); }; };
  if (s.system_bus) s.probes.push_back(idle::WatchLogindIdleBlock(*s.system_bus, report(Inhibitor::kLogind)));
  if (s.session_bus) {
    ServeScreenSaver(s, w);
    s.probes.push_back(idle::WatchPowerDevil(*s.session_bus, report(Inhibitor::kPowerDevil)));
    s.probes.push_back(idle::WatchGnomeSession(*s.session_bus, report(Inhibitor::kSessionManager)));
  }
}

// One watcher per session: the session bus's name where there is a bus,
// else a lock in the session's runtime folder. False when another watcher
// has it.
bool ClaimSession(Session& s) {
  if (s.session_bus) return s.session_bus->RequestName(kWatcherName, false) != idle::Bus::NameResult::kTaken;
  s.lock = idle::SessionLock::Take();
  return s.lock != nullptr;
}

// Takes the earliest of the buses' timeouts and the Watcher's deadline, in milliseconds; -1 lets
// poll wait without end. With a bus timeout of 500 and a deadline 3000 ahead the result is 500; an
// overdue deadline gives 0. The cap of 60,000 keeps the cast to int in range, and waking early
// costs only a turn because Turn tests the deadline itself.
int TimeoutFor(const Session& s, const Watcher& w, Millis now) {
  int timeout = -1;
  auto earlier = [&timeout](int t) {
    if (t >= 0 && (timeout < 0 || t < timeout)) timeout = t;
  };
  for (const auto* bus : {s.session_bus.get(), s.system_bus.get()})
    if (bus) earlier(bus->TimeoutMs());
  if (const auto deadline = w.NextDeadline())
    earlier(static_cast<int>(std::clamp<Millis>(*deadline - now, 0, 60'000)));
  return timeout;
}

// One turn of the loop; false when the watcher is to end.
bool Turn(Session& s, Watcher& w, ChildSaver& saver, idle::SignalInbox& inbox) {
  // The order matters: fds[0] and fds[1] are read by index below. A missing bus keeps its slot
  // with -1, which poll ignores.
  std::vector<pollfd> fds{{inbox.Fd(), POLLIN, 0}};
  const int source_fd = s.source->Prepare();
  fds.push_back({source_fd, POLLIN, 0});
  for (const auto* bus : {s.session_bus.get(), s.system_bus.get()})
    fds.push_back({bus ? bus->Fd() : -1, bus ? bus->Events() : short{0}, 0});
  poll(fds.data(), fds.size(), TimeoutFor(s, w, Now()));
  bool go_on = s.source->Dispatch(fds[1].revents);
  if (s.session_bus && !s.session_bus->Process()) go_on = false;  // the session has ended
  if (s.system_bus) s.system_bus->Process();
  if (s.source->Ended()) go_on = false;
  if (fds[0].revents && inbox.ReadEnding()) go_on = false;
  // Reaped before the timer is tested: OnSaverEnded clears the kill deadline, so a saver that has
  // just ended is not sent SIGKILL.
  if (saver.child().Reap()) w.OnSaverEnded(Now());
  const Millis now = Now();
  if (const auto deadline = w.NextDeadline(); deadline && now >= *deadline) w.OnTimer(now);
  // Held back only while no saver shows: on X11 a suspend would end it.
  s.source->Hold(w.Inhibited() && !w.SaverRunning());
  return go_on;
}

// Ends the saver before the watcher ends: asked first, killed if it does
// not end within two seconds.
void EndSaver(Watcher& w, ChildSaver& saver, idle::SignalInbox& inbox) {
  if (!w.Shutdown(Now())) return;
  const Millis until = Now() + 2000;
  while (!saver.child().Reap() && Now() < until) {
    pollfd fd{inbox.Fd(), POLLIN, 0};
    // At least 1 ms: the clock may pass `until` after the loop's test, and a negative timeout
    // would make poll wait without end.
    poll(&fd, 1, static_cast<int>(std::max<Millis>(until - Now(), 1)));
    inbox.ReadEnding();
  }
  if (saver.child().Running()) {
    saver.Kill();
    while (!saver.child().Reap()) poll(nullptr, 0, 10);
  }
}

}  // namespace

int RunWatch(std::uint32_t seconds, const std::string& saver_exe) {
  idle::SignalInbox inbox;
  Session s;
  s.session_bus = idle::Bus::Session();
  if (!ClaimSession(s)) {
    std::fprintf(stderr, "Mavu32: a watcher already runs in this session\n");
    return 0;
  }
  ChildSaver saver(saver_exe);
  Watcher w(static_cast<Millis>(seconds) * 1000, saver);
  // The product fits 32 bits: kMaxSeconds gives 32,767,000 ms.
  s.source = OpenSource(s, seconds * 1000, w);
  if (!s.source) {
    std::fprintf(stderr,
                 "Mavu32: no idle source: neither GNOME's idle monitor, a Wayland compositor with "
                 "ext-idle-notify or org_kde_kwin_idle, nor an X server with MIT-SCREEN-SAVER\n");
    return 1;
  }
  s.system_bus = idle::Bus::System();
  WatchInhibitors(s, w);
  std::fprintf(stderr, "Mavu32: watching for %u s of idleness through %s\n", seconds, s.source->Name());
  while (Turn(s, w, saver, inbox)) {
  }
  EndSaver(w, saver, inbox);
  return 0;
}

}  // namespace mavu::watch
