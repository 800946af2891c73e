// Start-up to the first frame, against libjpeg-turbo's own decoding of the
// same pictures, measured in the same run:
//   BM_StartupToFirstFrame   the saver window's work before its first frame is
//                            on screen, in this process: FormCreate (settings,
//                            sound folder, ten pictures decoded and masked,
//                            the 1920 x 1080 surface), FormShow and one
//                            Timer1Timer. The designed one-second wait before
//                            the first frame is not counted.
//   BM_ProcessStart          the executable started with /p, which ends at
//                            once: what starting any process of ours costs.
//   BM_FloorTjDecompress2/0  tjDecompress2 of the ten files, one after
//                            another, each into a fresh BGRX buffer (the file
//                            bytes already in memory): the floor.
//   BM_FloorTjDecompress2/1  the same into buffers that ask for huge pages,
//                            as the program's pictures do: a stricter floor.
//   BM_PreparePictures/N     the picture preparation alone on N threads
//                            (0: one per processor).
//   BM_ExecToWindowMapped    cross-check on the real binary (needs DISPLAY,
//                            e.g. Xvfb at 1920 x 1080): from spawning
//                            `Mavu32 /s` beside the ten pictures' settings to
//                            its window being mapped, which happens after the
//                            pictures are prepared and before the first frame.
// Child processes' CPU time is given as the counter child_cpu_ms.
// The ratios printed at the end are medians over the repetitions (the
// cross-check, whose runs take seconds each, is a mean of three).
//
// `startup_bench --write-set=DIR [--bmp|--bmp200]` only writes a picture set
// (800 x 600 or 200 x 150 BMPs instead of the photos) and its mavu32.Ini into DIR (for the scripts beside this file) and exits.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "settings/state.h"
#include "bench_pictures.h"
#include "platform/raster/bitmap.h"
#include "platform/runtime/process_state.h"
#include "saver/frm_mavu.h"
#include "sprites/mavu_mv.h"
#include "sprites/picture_preparation.h"
#include "support/headless_screens.h"

extern char** environ;

namespace {

const std::string kFolder = "/tmp/mavu-startup-bench/";

const std::vector<std::string>& Paths() {
  static const std::vector<std::string> paths = bench::WritePictureSet(kFolder, bench::PictureSet::kJpeg12Mp);
  return paths;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  Paths();
  mavu::OverrideExecutableFolder(kFolder);
  for (auto _ : state) {
    {
      mavu::TfrMavu form(mavu::ScreenInfo{1920, 1080, false});
      form.FormCreate();
      const mavu::HeadlessSurface& window = *mavu::test::ShowHeadless(form).front();
      form.FormShow();
      form.Timer1Timer();
      benchmark::DoNotOptimize(window.Screen().Bits());
      state.PauseTiming();  // freeing the pictures is not start-up
    }
    mavu::ResetProcessState();
    mavu::OverrideExecutableFolder(kFolder);
    state.ResumeTiming();
  }
  mavu::OverrideExecutableFolder("");
}

void BM_PreparePictures(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::unique_ptr<mavu::TmavuMv>> sprites;
    for (const std::string& path : Paths()) {
      sprites.push_back(std::make_unique<mavu::TmavuMv>());
      sprites.back()->Fname = path;
    }
    mavu::PreparePictures(sprites, 0, static_cast<unsigned>(state.range(0)));
    state.PauseTiming();
    sprites.clear();
    state.ResumeTiming();
  }
}

std::string ExecutablePath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "Mavu32").string();
}

double ChildrenCpuMs() {
  rusage r{};
  getrusage(RUSAGE_CHILDREN, &r);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  return ms(r.ru_utime) + ms(r.ru_stime);
}

void BM_ProcessStart(benchmark::State& state) {
  const std::string exe = ExecutablePath();
  char arg0[] = "Mavu32", arg1[] = "/p";
  char* argv[] = {arg0, arg1, nullptr};
  const double cpu0 = ChildrenCpuMs();
  for (auto _ : state) {
    pid_t pid;
    int status = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid || status != 0)
      state.SkipWithError(("cannot run " + exe + " /p").c_str());
  }
  state.counters["child_cpu_ms"] = (ChildrenCpuMs() - cpu0) / static_cast<double>(state.iterations());
}

// Waits for a window to be mapped on the root (the saver's, without a window
// manager); false after 60 s.
bool WaitForMap(Display* d) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify) return true;
    }
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 100);
  }
  return false;
}

void BM_ExecToWindowMapped(benchmark::State& state) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return state.SkipWithError("no X display (run under Xvfb at 1920x1080)");
  Paths();
  const std::string exe = kFolder + "Mavu32";
  std::filesystem::copy_file(ExecutablePath(), exe, std::filesystem::copy_options::overwrite_existing);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, True);
  char arg0[] = "Mavu32", arg1[] = "/s";
  char* argv[] = {arg0, arg1, nullptr};
  const double cpu0 = ChildrenCpuMs();
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start the saver");
      break;
    }
    const bool mapped = WaitForMap(d);
    state.PauseTiming();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XSync(d, True);  // the unmap and destroy of this run are not the next run's map
    state.ResumeTiming();
    if (!mapped) state.SkipWithError("the saver's window never appeared");
  }
  state.counters["child_cpu_ms"] = (ChildrenCpuMs() - cpu0) / static_cast<double>(state.iterations());
  XCloseDisplay(d);
}

std::vector<std::vector<unsigned char>> ReadFiles() {
  std::vector<std::vector<unsigned char>> files;
  for (const std::string& path : Paths()) {
    std::ifstream in(path, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// range(0) 1: the output buffers come from the bitmaps' allocator, which asks
// for huge pages as the program's own pictures do.
void BM_FloorTjDecompress2(benchmark::State& state) {
  const auto files = ReadFiles();
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    for (const auto& file : files) {
      int w = 0, h = 0, sub = 0, space = 0;
      tjDecompressHeader3(tj, file.data(), file.size(), &w, &h, &sub, &space);
      const std::size_t size = static_cast<std::size_t>(w) * h * 4;
      std::unique_ptr<unsigned char[]> plain(state.range(0) ? nullptr : new unsigned char[size]);
      std::vector<unsigned char, mavu::DefaultInitAllocator<unsigned char>> huge(state.range(0) ? size : 0);
      unsigned char* out = plain ? plain.get() : huge.data();
      if (tjDecompress2(tj, file.data(), file.size(), out, w, 0, h, TJPF_BGRX, 0) != 0)
        state.SkipWithError("tjDecompress2 failed");
      benchmark::DoNotOptimize(out);
    }
  }
  tjDestroy(tj);
}

BENCHMARK(BM_FloorTjDecompress2)->Arg(0)->Arg(1)->Iterations(2)->Repetitions(5)->MeasureProcessCPUTime()->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToFirstFrame)->Iterations(2)->Repetitions(5)->MeasureProcessCPUTime()->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessStart)->Iterations(10)->Repetitions(5)->MeasureProcessCPUTime()->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExecToWindowMapped)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreparePictures)->Arg(1)->Arg(0)->Iterations(2)->Repetitions(5)->MeasureProcessCPUTime()
    ->UseRealTime()->Unit(benchmark::kMillisecond);

// Shows the runs as usual and keeps each benchmark's median for the ratios.
class MedianKeeper : public benchmark::ConsoleReporter {
 public:
  struct Time { double real_ms = 0, cpu_ms = 0; };
  std::map<std::string, Time> medians;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "median" || (runs.size() == 1 && run.aggregate_name.empty()))
        medians[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
            {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintRatios(const std::map<std::string, MedianKeeper::Time>& m) {
  if (!m.count("BM_FloorTjDecompress2/0") || !m.count("BM_StartupToFirstFrame") || !m.count("BM_ProcessStart"))
    return;
  const auto floor = m.at("BM_FloorTjDecompress2/0"), start = m.at("BM_StartupToFirstFrame"),
             proc = m.at("BM_ProcessStart");
  std::printf("\nmedians: floor %.0f ms wall / %.0f ms cpu; start-up in process %.0f ms wall / %.0f ms cpu;"
              " process start %.1f ms wall\n", floor.real_ms, floor.cpu_ms, start.real_ms, start.cpu_ms,
              proc.real_ms);
  std::printf("start-up to first frame / floor (wall): %.2f in process, %.2f with the process start\n",
              start.real_ms / floor.real_ms, (start.real_ms + proc.real_ms) / floor.real_ms);
  std::printf("start-up to first frame / floor (cpu):  %.2f\n", start.cpu_ms / floor.cpu_ms);
  if (m.count("BM_FloorTjDecompress2/1")) {
    const auto strict = m.at("BM_FloorTjDecompress2/1");
    std::printf("against the huge-page floor (%.0f ms wall / %.0f ms cpu): %.2f wall in process, %.2f with the"
                " process start, %.2f cpu\n", strict.real_ms, strict.cpu_ms, start.real_ms / strict.real_ms,
                (start.real_ms + proc.real_ms) / strict.real_ms, start.cpu_ms / strict.cpu_ms);
  }
  if (m.count("BM_ExecToWindowMapped"))
    std::printf("real binary, spawn to window mapped / floor (wall): %.2f\n",
                m.at("BM_ExecToWindowMapped").real_ms / floor.real_ms);
  if (m.count("BM_PreparePictures/1") && m.count("BM_PreparePictures/0"))
    std::printf("picture preparation, one thread / one per processor (wall): %.2f\n",
                m.at("BM_PreparePictures/1").real_ms / m.at("BM_PreparePictures/0").real_ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]).starts_with("--write-set=")) {
    const std::string kind = argc >= 3 ? argv[2] : "";
    bench::WritePictureSet(std::string(argv[1]).substr(12),
                           kind == "--bmp"      ? bench::PictureSet::kBmp800
                           : kind == "--bmp200" ? bench::PictureSet::kBmp200
                                                : bench::PictureSet::kJpeg12Mp);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianKeeper reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter.medians);
  benchmark::Shutdown();
  return 0;
}
