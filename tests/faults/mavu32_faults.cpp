// Mavu32 with failures on demand, for the end-to-end tests of the
// application-wide error handler. Leading arguments choose the handlers that
// fail, every time they run; the rest are the program's own:
//   --fail=NAME        NAME throws std::runtime_error("injected fault in NAME")
//   --fail-alloc=NAME  NAME throws std::bad_alloc
// NAME is an entry as the error handler names it: FormCreate, FormShow,
// Timer1, Timer2, OnResize, btVerClick, ... Each failure also leaves the line
// "Mavu32Faults: failing NAME" on standard error, so that a test can tell how
// often a handler has run (the program's own message is written once).
#include <cstdio>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/runtime/app_errors.h"
#include "platform/runtime/leak_suppressions.h"

namespace {

std::set<std::string> g_fail, g_fail_alloc;

void Probe(const char* name) {
  const bool alloc = g_fail_alloc.count(name) > 0;
  if (!alloc && !g_fail.count(name)) return;
  std::fprintf(stderr, "Mavu32Faults: failing %s\n", name);
  if (alloc) throw std::bad_alloc();
  throw std::runtime_error(std::string("injected fault in ") + name);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::size_t used = 0;
  for (; used < args.size(); ++used) {
    const std::string& a = args[used];
    if (a.rfind("--fail=", 0) == 0) g_fail.insert(a.substr(7));
    else if (a.rfind("--fail-alloc=", 0) == 0) g_fail_alloc.insert(a.substr(13));
    else break;
  }
  args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(used));
  mavu::SetHandlerProbe(Probe);
  return mavu::RunProgram(args);
}
