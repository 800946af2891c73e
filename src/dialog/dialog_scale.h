// The scale the dialogs are built at: every layout length and font size is
// multiplied by it and rounded once. 1 (the layouts' own pixels) until
// settings mode sets the desktop's factor.
#pragma once

namespace mavu {

double DialogScale();
void SetDialogScale(double scale);

// `pixels` at the dialogs' scale, rounded to the nearest whole pixel.
int Scaled(int pixels);

}  // namespace mavu
