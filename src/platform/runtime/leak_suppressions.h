// Memory that system libraries keep until the process ends, which
// LeakSanitizer would otherwise report at every exit of a sanitizer build:
// fontconfig's configuration and caches (freed only by FcFini(), which cannot
// run while Xft still holds fonts) and D-Bus's connection data, which SDL's
// audio start-up creates. They are the libraries', not ours. Also what
// libwayland-client 1.21 allocates while it reads events and leaves behind
// when an event reaches an object the program has already let go of, which
// happens when a compositor takes an output away as the program goes. The
// library is built without frame pointers, so the stack recorded for such an
// allocation often ends in the library's own unnamed function (as a stack
// through its wl_display_read_events only sometimes does): it is known by
// the library's name.
// Include this header in exactly one file of each program.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:libwayland-client.so\n";
}
#endif
