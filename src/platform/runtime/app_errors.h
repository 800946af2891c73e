// The application-wide error handler. Every entry from the event loop (timers,
// window events, file-descriptor callbacks, dialog buttons) and the saver's
// creation and show run inside it: an exception that escapes a handler is
// caught here, its message is reported (a message box in the program), the
// rest of that handler is skipped, and the program goes on.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace mavu {

// Shows one error message. It may run a nested event loop (a modal box), in
// which other handlers run and may fail in turn.
using ErrorReporter = std::function<void(const std::string& message)>;

// Installs the reporter and returns the one it replaces. The program starts
// with none: messages then only go to standard error.
ErrorReporter SetErrorReporter(ErrorReporter reporter);

// Writes the message to standard error (not again when it repeats the one
// written last) and hands it to the reporter, one message at a time: a
// message that arrives while the reporter still shows one goes to standard
// error only, so failures in the meantime never stack up boxes. While reports
// are held (below) the reporter is not called and the messages are kept.
// Never throws: a reporter that fails leaves the message on standard error.
void ReportError(const char* message) noexcept;

// Holds the reporter back until ReleaseErrorReports, which reports what came
// in meanwhile. The saver holds the errors of its creation until its window
// is up, so that their box comes up above it.
void HoldErrorReports();
void ReleaseErrorReports() noexcept;

// A test seam: called with the entry's name right before each handler runs,
// inside the error handler, so what it throws is handled as the handler's
// own error. The program never sets one.
using HandlerProbe = void (*)(const char* name);
void SetHandlerProbe(HandlerProbe probe);

namespace detail {
inline constexpr std::size_t kMessageSize = 1024;
void Probe(const char* name);
void CopyMessage(char (&to)[kMessageSize], const char* from) noexcept;
}  // namespace detail

// Runs `handler` inside the error handler. `name` names the entry (a form's
// handler, such as "Timer1Timer", or a component's event). Returns true when
// the handler ran to its end, false when an error ended it early. Takes no
// memory unless an error is reported.
template <typename F>
bool RunHandler(const char* name, F&& handler) noexcept {
  // The message is copied out so the exception is gone before the report
  // runs: a box's event loop may take a while.
  char message[detail::kMessageSize];
  try {
    detail::Probe(name);
    std::forward<F>(handler)();
    return true;
  } catch (const std::exception& e) {
    detail::CopyMessage(message, e.what());
  } catch (...) {
    detail::CopyMessage(message, "unknown error");
  }
  ReportError(message);
  return false;
}

}  // namespace mavu
