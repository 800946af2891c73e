// The watcher's decisions, apart from the world: when the user has been idle
// long enough and nothing holds the saver back, start it; when the user is
// active again, end it; then wait for the next idle spell. Time comes in as
// milliseconds of a monotonic clock; what the watcher does goes out through
// SaverControl. Nothing here needs a display.
#pragma once

#include <cstdint>
#include <optional>

namespace mavu::watch {

using Millis = std::int64_t;

// The saver process, as the watcher drives it.
class SaverControl {
 public:
  virtual ~SaverControl() = default;
  // Starts the saver; false when it could not be started.
  virtual bool Start() = 0;
  // Asks the running saver to end (SIGTERM).
  virtual void Stop() = 0;
  // Ends a saver that did not end when asked (SIGKILL).
  virtual void Kill() = 0;
};

// What holds the saver back; each reports on its own.
enum class Inhibitor : unsigned {
  kBusService = 1u << 0,      // our org.freedesktop.ScreenSaver's cookies
  kLogind = 1u << 1,          // systemd-logind's idle block
  kPowerDevil = 1u << 2,      // KDE's power manager
  kSessionManager = 1u << 3,  // GNOME's session manager
};

class Watcher {
 public:
  // How long a saver that was asked to end may take before it is killed.
  static constexpr Millis kKillAfter = 3000;

  Watcher(Millis threshold, SaverControl& saver) : threshold_(threshold), saver_(saver) {}

  // The idle source: the user has now been idle for the threshold; the user
  // is active again.
  void OnIdle(Millis now);
  void OnActive(Millis now);
  // A program asked for activity (SimulateUserActivity): as a user's input,
  // and idleness counts from now.
  void OnSimulatedActivity(Millis now);
  void OnInhibitor(Inhibitor which, bool held, Millis now);
  // The saver process has ended (for whatever reason).
  void OnSaverEnded(Millis now);
  // Time has come for the deadline NextDeadline() gave.
  void OnTimer(Millis now);
  // When OnTimer wants to be called next, if at all.
  std::optional<Millis> NextDeadline() const;
  // The watcher is ending: asks a running saver to end. True while a saver
  // still runs (its end comes through OnSaverEnded).
  bool Shutdown(Millis now);

  bool SaverRunning() const { return saver_state_ != SaverState::kNone; }
  // Whether the saver runs and was not asked to end.
  bool SaverShown() const { return saver_state_ == SaverState::kRunning; }
  bool Inhibited() const { return inhibitors_ != 0; }

 private:
  enum class SaverState { kNone, kRunning, kStopping };

  void Consider(Millis now);
  void StopSaver(Millis now);

  const Millis threshold_;
  SaverControl& saver_;
  SaverState saver_state_ = SaverState::kNone;
  bool idle_ = false;
  // The saver ended during this idle spell: the next one waits for activity.
  bool spent_ = false;
  bool shutting_down_ = false;
  unsigned inhibitors_ = 0;
  // When the last inhibitor was let go (or activity was simulated): the
  // saver waits a whole threshold from then.
  std::optional<Millis> released_at_;
  std::optional<Millis> start_at_;
  std::optional<Millis> kill_at_;
};

}  // namespace mavu::watch
