// deps: vidhouse_engine
// The game as a player starts it: the whole `vidhouse` process, headless (or
// in a window when DISPLAY is set and `--windowed` is given), run for 10
// frames of the main world and quit. Three figures per run, each the median
// of the runs:
//   - start-up: from the start of the process to the line that says the
//     frames were run (the last frame's own time is a few milliseconds);
//   - exit: from that line to the end of the process (threads joined, the
//     save written, the in-process server stopped);
//   - peak RSS of the process.
// "warm" starts on a data folder a first run filled (packages cached, account
// made); "cold" on an empty one every time (packages downloaded from the
// in-process server, a new account).
//
//   build/ci/bench/bench_process_startup [--benchmark_repetitions=...]
//   xvfb-run -a build/ci/bench/bench_process_startup --windowed
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool gWindowed = false;

std::filesystem::path GameBinary() {
  const char* build = std::getenv("VIDHOUSE_BUILD_DIR");
  return std::filesystem::path(build ? build : VIDHOUSE_BENCH_BUILD_DIR) / "game" / "vidhouse";
}

struct Run {
  double StartupMs = 0;
  double ExitMs = 0;
  double PeakRssMiB = 0;
  bool Ok = false;
};

// Starts the game, reads its output for the end-of-frames line, and waits.
Run RunGame(const std::filesystem::path& dataDir) {
  int out[2];
  if (pipe(out) != 0) return {};
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    const std::string binary = GameBinary().string(), data = dataDir.string();
    std::vector<const char*> args = {binary.c_str()};
    if (!gWindowed) args.push_back("--headless");
    for (const char* a : {"--frames", "10", "--data-dir", data.c_str()}) args.push_back(a);
    args.push_back(nullptr);
    execv(binary.c_str(), const_cast<char* const*>(args.data()));
    _exit(127);
  }
  close(out[1]);
  Run run;
  Clock::time_point reached{};
  std::string pending;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    pending.append(buffer, static_cast<size_t>(n));
    if (reached == Clock::time_point{} && pending.find("Reached the main world and ran") != std::string::npos)
      reached = Clock::now();
    if (pending.size() > 8192) pending.erase(0, pending.size() - 256);
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const Clock::time_point end = Clock::now();
  run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && reached != Clock::time_point{};
  run.StartupMs = std::chrono::duration<double, std::milli>(reached - start).count();
  run.ExitMs = std::chrono::duration<double, std::milli>(end - reached).count();
  run.PeakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

void ProcessStartup(benchmark::State& state, bool cold) {
  if (!std::filesystem::exists(GameBinary())) {
    state.SkipWithError("no game binary: build the vidhouse target first (or set VIDHOUSE_BUILD_DIR)");
    return;
  }
  const std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() / (std::string("vidhouse-bench-process-") + (cold ? "cold" : "warm"));
  std::filesystem::remove_all(dataDir);
  if (!cold && !RunGame(dataDir).Ok) {
    state.SkipWithError("the first run did not reach the main world");
    return;
  }
  std::vector<double> startup, exit, rss;
  for (auto _ : state) {
    if (cold) std::filesystem::remove_all(dataDir);
    const Run run = RunGame(dataDir);
    if (!run.Ok) {
      state.SkipWithError("a run did not reach the main world or failed");
      break;
    }
    startup.push_back(run.StartupMs);
    exit.push_back(run.ExitMs);
    rss.push_back(run.PeakRssMiB);
  }
  std::filesystem::remove_all(dataDir);
  state.counters["startup_ms"] = Median(startup);
  state.counters["exit_ms"] = Median(exit);
  state.counters["peak_rss_MiB"] = Median(rss);
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) > 0) state.counters["load"] = load[0];
}

void BM_ProcessStartupWarm(benchmark::State& state) { ProcessStartup(state, false); }
void BM_ProcessStartupCold(benchmark::State& state) { ProcessStartup(state, true); }
BENCHMARK(BM_ProcessStartupWarm)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_ProcessStartupCold)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--windowed") == 0) {
      gWindowed = true;
      continue;
    }
    rest.push_back(argv[i]);
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
