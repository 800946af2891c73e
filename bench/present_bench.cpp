// Cost of presenting one whole 1920x1080 frame through the X presenter
// (MIT-SHM where the display has it), against the floor of one memcpy of the
// frame's bytes, both timed in the same iteration. The frame is one opaque
// picture of its size, drawn from its draw into the presenter's staging image
// in bands of rows (a whole frame is more than the image holds), each put
// before the next is drawn. Presenting is shared with the X
// server (it copies the image into its own frame buffer before XSync
// returns), so both are timed in wall-clock time; on a busy machine that
// includes waiting for the server to be scheduled. With MAVU_XSERVER_PID
// set to the server's process id, the CPU time of both sides is counted as
// well (the server's from /proc, in clock ticks: run long enough, e.g.
// --benchmark_min_time=2). Needs $DISPLAY, e.g.
//   Xvfb :77 -screen 0 1920x1080x24 & MAVU_XSERVER_PID=$! DISPLAY=:77 present_bench
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/raster/bitmap.h"
#include "platform/raster/frame.h"
#include "platform/x11/x11_presenter.h"

namespace mavu {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;

double ThreadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// User plus system CPU time of process `pid`, or 0 when it cannot be read.
double ProcessCpuSeconds(const char* pid) {
  std::ifstream f(std::string("/proc/") + pid + "/stat");
  std::string line;
  std::getline(f, line);
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string skip;
  for (int i = 3; i < 14; ++i) fields >> skip;  // state .. cmajflt
  double utime = 0, stime = 0;
  fields >> utime >> stime;
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The display, a window and its presenter, made once for all runs.
struct Session {
  Display* display = XOpenDisplay(nullptr);
  Window window = 0;
  std::unique_ptr<X11Presenter> presenter;
  Session() {
    if (!display) return;
    const int screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    presenter = std::make_unique<X11Presenter>(display, window, DefaultVisual(display, screen),
                                               DefaultDepth(display, screen));
  }
};

void BM_Present(benchmark::State& state) {
  static Session session;
  if (!session.presenter) {
    state.SkipWithError("no X display: set DISPLAY (e.g. to an Xvfb server)");
    for (auto _ : state) {
    }
    return;
  }
  X11Presenter& presenter = *session.presenter;
  Bitmap picture;
  picture.SetSize(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      picture.Row32(y)[x] = static_cast<std::uint32_t>(x * 7 ^ y * 13) & 0xFFFFFF;
  Frame frame{{kWidth, kHeight}, PixelFormat::k32Bit, {}, {}};
  frame.draws.Add({{0, 0, kWidth, kHeight}, nullptr, &picture});
  frame = WholeFrame(frame);
  std::vector<std::uint8_t> copy(picture.ByteSize());
  presenter.Present(frame);  // the staging image is made on the first frame
  const char* server = std::getenv("MAVU_XSERVER_PID");
  const double server0 = server ? ProcessCpuSeconds(server) : 0;
  double present = 0, floor = 0, present_cpu = 0, floor_cpu = 0;
  for (auto _ : state) {
    const double t0 = Seconds(), c0 = ThreadCpuSeconds();
    presenter.Present(frame);
    const double t1 = Seconds(), c1 = ThreadCpuSeconds();
    std::memcpy(copy.data(), picture.Bits(), picture.ByteSize());
    benchmark::DoNotOptimize(copy.data());
    const double t2 = Seconds(), c2 = ThreadCpuSeconds();
    present += t1 - t0, floor += t2 - t1;
    present_cpu += c1 - c0, floor_cpu += c2 - c1;
    state.SetIterationTime(t1 - t0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["present_ms"] = 1e3 * present / n;
  state.counters["floor_ms"] = 1e3 * floor / n;
  state.counters["ratio"] = present / floor;
  if (server) {
    // Our side and the server's side of presenting, against the floor's CPU time.
    const double server_cpu = ProcessCpuSeconds(server) - server0;
    state.counters["present_cpu_ms"] = 1e3 * (present_cpu + server_cpu) / n;
    state.counters["client_cpu_ms"] = 1e3 * present_cpu / n;
    state.counters["floor_cpu_ms"] = 1e3 * floor_cpu / n;
    state.counters["cpu_ratio"] = (present_cpu + server_cpu) / floor_cpu;
  }
  state.counters["shm"] = presenter.UsesSharedMemory() ? 1 : 0;
}
BENCHMARK(BM_Present)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mavu
