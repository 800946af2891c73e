/*
 * Holds one process-wide factor and rounds each length after multiplying: 5 pixels at 1.5 give 7.5
 * and become 8.
 */
#include "dialog/dialog_scale.h"

#include <cmath>

#include "platform/runtime/process_state.h"

namespace mavu {

namespace {
double g_scale = 1.0;
[[maybe_unused]] const bool g_scale_reset_registered = RegisterStateReset([] { g_scale = 1.0; });
}  // namespace

double DialogScale() { return g_scale; }

void SetDialogScale(double scale) { g_scale = scale; }

int Scaled(int pixels) { return static_cast<int>(std::lround(pixels * g_scale)); }

}  // namespace mavu
