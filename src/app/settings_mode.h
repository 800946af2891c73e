// Settings mode: the settings dialog as the program's one main window.
#pragma once

namespace mavu {

class DialogServices;

// Opens the display, creates and shows the settings dialog and runs the event
// loop until the dialog closes. Returns the exit code: 0, or 1 with a message
// on stderr when there is no display. `services` is for tests; nullptr means
// the desktop's choosers, help viewer and message boxes.
int RunSettingsMode(DialogServices* services = nullptr);

}  // namespace mavu
