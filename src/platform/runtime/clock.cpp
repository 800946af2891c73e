/*
 * Gives the time of day from a replaceable function, or from the system clock while that function
 * is empty. A reset registered at static initialisation empties it again.
 */
#include "platform/runtime/clock.h"

#include <chrono>
#include <ctime>

#include "platform/runtime/process_state.h"

namespace mavu {
namespace {

// A local static, so it exists on first use whatever the order of static initialisation.
std::function<double()>& Source() {
  static std::function<double()> source;
  return source;
}

double SystemTimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const long ms = static_cast<long>(
      duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // 06:00:00.000 gives 21600000 ms, which is 0.25 of a day.
  const long day_ms = ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 1000L + ms;
  return static_cast<double>(day_ms) / 86400000.0;
}

}  // namespace

double TimeOfDay() { return Source() ? Source()() : SystemTimeOfDay(); }

void SetTimeOfDaySource(std::function<double()> source) { Source() = std::move(source); }

namespace {
[[maybe_unused]] const bool g_clock_reset_registered = RegisterStateReset([] { SetTimeOfDaySource(nullptr); });
}  // namespace

}  // namespace mavu
