#include "platform/runtime/app_errors.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace mavu {

namespace {

struct ErrorState {
  ErrorReporter reporter;
  HandlerProbe probe = nullptr;
  bool reporting = false;  // the reporter is showing a message now
  bool held = false;
  std::vector<std::string> kept;  // messages that came in while held
  std::string last_written;
};

ErrorState& Errors() {
  static ErrorState state;
  return state;
}

void WriteToStandardError(const char* message) noexcept {
  ErrorState& s = Errors();
  // A handler that fails the same way every time it runs (a frame timer,
  // every second) leaves one line, not one a second.
  if (s.last_written == message) return;
  std::fprintf(stderr, "Mavu32: %s\n", message);
  try {
    s.last_written = message;
  } catch (...) {
    s.last_written.clear();
  }
}

void Show(const char* message) noexcept {
  ErrorState& s = Errors();
  if (!s.reporter || s.reporting) return;
  s.reporting = true;
  try {
    s.reporter(message);
  } catch (...) {
    // The message is on standard error already.
  }
  s.reporting = false;
}

}  // namespace

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
  std::swap(Errors().reporter, reporter);
  return reporter;
}

void ReportError(const char* message) noexcept {
  WriteToStandardError(message);
  ErrorState& s = Errors();
  if (!s.held) {
    Show(message);
    return;
  }
  try {
    s.kept.emplace_back(message);
  } catch (...) {
    // Out of memory: the message stays on standard error only.
  }
}

void HoldErrorReports() { Errors().held = true; }

void ReleaseErrorReports() noexcept {
  ErrorState& s = Errors();
  s.held = false;
  std::vector<std::string> kept;
  kept.swap(s.kept);
  for (const std::string& message : kept) Show(message.c_str());
}

void SetHandlerProbe(HandlerProbe probe) { Errors().probe = probe; }

namespace detail {

void Probe(const char* name) {
  if (const HandlerProbe probe = Errors().probe; probe && name) probe(name);
}

void CopyMessage(char (&to)[kMessageSize], const char* from) noexcept {
  if (!from) from = "";
  std::size_t n = strnlen(from, kMessageSize - 1);
  // A long message is cut before the UTF-8 character that does not fit whole.
  if (from[n] != '\0')
    while (n > 0 && (static_cast<unsigned char>(from[n]) & 0xC0) == 0x80) --n;
  std::memcpy(to, from, n);
  to[n] = '\0';
}

}  // namespace detail

}  // namespace mavu
