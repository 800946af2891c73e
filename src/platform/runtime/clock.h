// The local time of day, as a fraction of a day, to the millisecond. The
// source can be replaced so tests can move time without waiting.
#pragma once

#include <functional>

namespace mavu {

double TimeOfDay();
// Replaces the clock (an empty function restores the system clock).
void SetTimeOfDaySource(std::function<double()> source);

}  // namespace mavu
