/*
 * Runs a caller's function over and over on several threads until a shared deadline, timing each
 * call, then reduces the timings to a rate and percentiles. DriveSamples gathers the raw latencies
 * and Summarise reduces them; Drive does both, while callers wanting one figure over several runs
 * can merge their Samples first. Failed calls stay in the latencies and the rate, and are also
 * counted separately.
 */
#pragma once
// Client threads driving a server on loopback for a fixed time, each on its
// own kept-alive connection: calls per second and latency percentiles.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace BenchLoad {

struct Figures {
  double CallsPerSecond = 0;
  double P50Ms = 0;
  double P99Ms = 0;
  double MaxMs = 0;
  int64_t Failures = 0;
};

// `call(client, thread, n)` makes the n-th call of a thread; true when answered as expected.
using Call = std::function<bool(httplib::Client& client, int thread, int64_t n)>;

inline httplib::Client MakeClient(const std::string& host, int port) {
  httplib::Client client(host, port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(10, 0);
  return client;
}

// Every call's latency (ms), over how long the calls ran.
struct Samples {
  std::vector<double> LatenciesMs;
  double Seconds = 0;
  int64_t Failures = 0;

  // Seconds add up, so the runs are taken as consecutive: 100 calls in 1 s and 300 in 1 s make 200
  // calls/s.
  void Add(const Samples& more) {
    LatenciesMs.insert(LatenciesMs.end(), more.LatenciesMs.begin(), more.LatenciesMs.end());
    Seconds += more.Seconds;
    Failures += more.Failures;
  }
};

// Taken by value because sorting reorders the samples.
inline Figures Summarise(Samples samples) {
  auto& all = samples.LatenciesMs;
  std::sort(all.begin(), all.end());
  Figures f;
  if (all.empty() || samples.Seconds <= 0) return f;
  // Truncates to an index: with 150 samples, 0.99 gives 148.5, so all[148]. The clamp keeps a q of
  // 1 inside the vector.
  auto at = [&](double q) { return all[std::min(all.size() - 1, static_cast<size_t>(q * all.size()))]; };
  f.CallsPerSecond = static_cast<double>(all.size()) / samples.Seconds;
  f.P50Ms = at(0.50);
  f.P99Ms = at(0.99);
  f.MaxMs = all.back();
  f.Failures = samples.Failures;
  return f;
}

inline Samples DriveSamples(const std::string& host, int port, int threads, std::chrono::milliseconds duration,
                            const Call& call, const std::function<void(httplib::Client&, int)>& setUp = {}) {
  // One vector per thread, sized up front, so workers record without a lock; they are merged after
  // the joins.
  std::vector<std::vector<double>> latencies(static_cast<size_t>(threads));
  std::atomic<int64_t> failures{0};
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> workers;
  std::chrono::steady_clock::time_point end;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      httplib::Client client = MakeClient(host, port);
      if (setUp) setUp(client, t);
      auto& mine = latencies[static_cast<size_t>(t)];
      mine.reserve(1 << 16);
      // Connection set-up and setUp are done by now, so neither counts towards the measured time.
      ++ready;
      while (!go) std::this_thread::yield();
      // The deadline is checked only between calls, so a call begun just before it still finishes
      // and is recorded.
      for (int64_t n = 0; std::chrono::steady_clock::now() < end; ++n) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = call(client, t, n);
        mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!ok) ++failures;
      }
    });
  }
  while (ready < threads) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto start = std::chrono::steady_clock::now();
  // Must be written before go is set: end is not atomic, and workers read it only after seeing go.
  end = start + duration;
  go = true;
  for (auto& w : workers) w.join();
  Samples samples;
  // Uses the real elapsed time, since last calls may overrun duration.
  samples.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (auto& l : latencies) samples.LatenciesMs.insert(samples.LatenciesMs.end(), l.begin(), l.end());
  samples.Failures = failures;
  return samples;
}

inline Figures Drive(const std::string& host, int port, int threads, std::chrono::milliseconds duration, const Call& call,
                     const std::function<void(httplib::Client&, int)>& setUp = {}) {
  return Summarise(DriveSamples(host, port, threads, duration, call, setUp));
}

}  // namespace BenchLoad
