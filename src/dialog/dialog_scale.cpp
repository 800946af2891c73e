#include "dialog/dialog_scale.h"

#include <cmath>

namespace mavu {

namespace {
double g_scale = 1.0;
}  // namespace

double DialogScale() { return g_scale; }

void SetDialogScale(double scale) { g_scale = scale; }

int Scaled(int pixels) { return static_cast<int>(std::lround(pixels * g_scale)); }

}  // namespace mavu
