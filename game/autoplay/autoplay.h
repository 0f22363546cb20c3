#pragma once
// The autoplay, a test tool of ours: a new account played from its first
// frame against the loopback server, with the clock fast-forwarded, taking
// only what a player can take through the screens' own buttons, until the
// main world has prestiged the number of times asked for.
//
//   vidhouse --headless --autoplay 12 [--data-dir PATH]
//
// One line per prestige (simulated minutes, goals, taps, crates opened,
// server mismatches), then
//   autoplay: reached prestige N in M simulated minutes, G goals, C crates, 0 mismatches
// Exit code 1 on a dead end (no goal collected for a simulated hour), a
// mismatch between device and server, or an error line in the log.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "game/game_app.h"

namespace Vidhouse::Autoplay {

struct Options {
  int Prestiges = 1;
  std::filesystem::path DataDir;  // the game's data folder; a new account when it holds none
  // Simulated seconds without a collected goal or a prestige that count as a dead end.
  double DeadEndSeconds = 3600;
  // Each line of the report as it is printed (stdout when empty).
  std::function<void(const std::string&)> Print;
};

// What one prestige (or the whole run) took.
struct Tally {
  double SimulatedSeconds = 0;
  int Goals = 0;
  int64_t Taps = 0;
  int Crates = 0;
  int Mismatches = 0;
};

struct Result {
  int Reached = 0;  // prestiges taken
  Tally Total;
  std::string Failure;  // empty when every prestige asked for was reached cleanly
  bool Succeeded() const { return Failure.empty(); }
};

Result Run(const Options& options);

// `vidhouse --headless --autoplay N`: runs it, prints the report and
// returns the process's exit code.
int Main(const GameOptions& options);

// The report's lines.
std::string PrestigeLine(int prestige, const Tally& tally);
std::string FinalLine(const Result& result);

}  // namespace Vidhouse::Autoplay
