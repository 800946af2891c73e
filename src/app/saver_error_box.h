// What the application-wide error handler (platform/runtime/app_errors.h) shows in
// saver mode: the error's message in the program's message box.
#pragma once

namespace mavu {

class TfrMavu;

// A box above the saver window, which takes the keyboard while it is up (the
// saver takes no input meanwhile) and goes away when the saver closes. Each
// message comes up once a run, so a handler that fails every time it runs
// (the frame timer, every second) does not bring its box back as soon as it
// is dismissed, and a key then ends the saver.
void ReportSaverErrorsInMessageBoxes(const TfrMavu& form);

}  // namespace mavu
