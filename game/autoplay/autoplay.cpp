/*
 * Plays the game by script until enough prestiges are taken or something goes wrong. Main prepares
 * the data folder and calls Run, whose Autoplayer starts the game and then loops: check for
 * errors, make at most one move, advance the frames, and look at what changed. The log listener
 * feeds the loop through firstError_, and the first failure ends it. Counts gather in tally_ for
 * the prestige being played, and Report moves them into result_ when it completes.
 */
#include "game/autoplay/autoplay.h"

#include <unistd.h>

#include <cstdio>
#include <string_view>

#include <fmt/format.h>

#include "core/economy.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/prestige.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/input.h"
#include "game/autoplay/autoplay_moves.h"
#include "game/autoplay/device_server_audit.h"
#include "game/autoplay/scripted_player.h"
#include "meta/missions.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/window_manager.h"

namespace Vidhouse::Autoplay {

namespace {

// Simulated seconds per frame: the game runs its fixed step this much
// longer than a real frame, so an hour of play takes a few seconds.
constexpr float FrameSeconds = 0.1f;
// Frames between two of the player's moves.
constexpr int FramesPerMove = 1;
// Simulated seconds between two looks for cards to rank up, and the moves
// one look may take (open the page, the details, rank up; card after card).
constexpr double RankUpEverySeconds = 60;
// A budget, not a quota: the look ends early once there is neither a goal to collect nor a card to
// rank up.
constexpr int MaxRankUpMoves = 12;

// Warnings do not count, so they never stop a run.
bool IsErrorLine(Engine::LogLevel level) {
  return level == Engine::LogLevel::Error || level == Engine::LogLevel::Exception ||
         level == Engine::LogLevel::Assert;
}

// Describes the open goals for the dead-end message, for example \"a 3/10 (kind 2), b 0/5 (kind
// 1)\". A goal without save data shows progress 0.
std::string ActiveGoals() {
  std::string goals;
  Scripts::Missions* missions = Scripts::Missions::Instance();
  if (!missions) return "no goals list";
  for (const Scripts::MissionPtr& m : missions->ActiveMissions)
    goals += fmt::format("{}{} {:.4g}/{:.4g} (kind {})", goals.empty() ? "" : ", ", m->Config.Id,
                         m->SaveData ? m->SaveData->MissionProgress : 0.0, m->AmountRequired(),
                         static_cast<int>(m->Config.MissionType));
  return goals;
}

// Sums up the state for the dead-end message. Rooms at level 3, automated, and level 5, not
// automated, read \"3a 5\"; a card of rank 2 with 4 spare reads \"id:2+4\".
std::string Rooms() {
  std::string rooms;
  Scripts::Generators* generators = Scripts::Generators::Instance();
  if (!generators) return "no rooms";
  for (const Scripts::GeneratorSlot& room : generators->ActiveGenerators)
    rooms += fmt::format("{}{}{}", rooms.empty() ? "" : " ", room.SaveData->Level, room.SaveData->Automated ? "a" : "");
  auto* economy = Scripts::Economy::Instance();
  Scripts::UI::Window* top = E2E::ScriptedPlayer::TopWindow();
  std::string cards;
  if (auto* inventory = Scripts::Inventory::Instance())
    for (const auto* list : {&inventory->PlayerManagerInventory, &inventory->PlayerBusinessInventory})
      for (const Scripts::ItemInstance& item : *list)
        cards += fmt::format(" {}:{}+{}", item.ItemId, item.Rank, item.Count());
  return fmt::format("levels {}; {:.4g} views, {:.0f} tickets; cards (rank+spare){}; page {}; window {}", rooms,
                     economy ? economy->ActiveWorldSoftCurrency : 0,
                     economy ? economy->Balance(Scripts::Economy::ActiveWorldSecondaryCurrency()) : 0, cards,
                     E2E::ScriptedPlayer::ActivePage(), top ? top->GetSceneObject()->Name() : "none");
}

class Autoplayer {
 public:
  explicit Autoplayer(const Options& options) : options_(options) {}

  Result Play() {
    const auto logListener = Engine::Log::AddListener([this](Engine::LogLevel level, std::string_view message) {
      // Keeps only the first error, since later ones are often consequences of it.
      if (IsErrorLine(level) && firstError_.empty()) firstError_ = std::string(message);
    });
    PlayAll();
    // The listener captures this, so it has to be removed before the Autoplayer goes away.
    Engine::Log::RemoveListener(logListener);
    // Report has already added and cleared the finished prestiges, so this adds just the
    // mismatches of the one that was cut short.
    result_.Total.Mismatches += tally_.Mismatches;
    return result_;
  }

 private:
  void PlayAll() {
    player_ = std::make_unique<E2E::ScriptedPlayer>(options_.DataDir);
    if (!player_->Start()) return Fail("the game did not reach the main world");
    // Changes one field of the running configuration and keeps the rest as the start left it.
    Engine::AppConfig config = Engine::Application::Config();
    config.FixedDeltaSeconds = FrameSeconds;
    Engine::Application::Configure(config);
    Moves moves(*player_);

    Scripts::Prestige* prestige = Scripts::Prestige::Instance();
    // The account's own prestige number, while result_.Reached counts those taken in this run. An
    // account that starts at 3 with 2 asked for plays until it stands at 5.
    int reached = prestige ? prestige->CurrentPrestige : 0;
    double lastProgress = Now(), lastRankUp = Now(), runStart = Now();
    bool crateOpen = false;
    int rankUpMoves = 0;
    bool audited = false;
    int goalsBefore = CollectedGoals();
    while (result_.Reached < options_.Prestiges) {
      // Must come before the general error check: a logged mismatch also fills firstError_, and
      // would otherwise be reported as a plain error and missing from the tally.
      if (ServerErrorShown() || firstError_.find("mismatch") != std::string::npos) {
        ++tally_.Mismatches;
        return Fail("device and server disagree (\"Server Error!\"): " + firstError_);
      }
      if (!firstError_.empty()) return Fail("an error line in the log: " + firstError_);
      if (Engine::Application::QuitRequested()) return Fail("the game quit");

      // What a player does next, one tap at most: the showing screen first, then the page.
      bool tapped = false;
      // Windows and presentations come first; the page is played only when neither call handled
      // the frame.
      if (!moves.TapThroughPresentation(tapped) && !moves.AnswerWindow(tapped)) {
        if (Now() - lastRankUp >= RankUpEverySeconds) {
          lastRankUp = Now();
          rankUpMoves = MaxRankUpMoves;
        }
        // Going back to the rooms waits until the rank-up budget is spent, or it would close the
        // card page between two moves of the same look.
        if (rankUpMoves == 0 && moves.BackToTheRooms())
          tapped = true;
        else if (!audited && prestige && prestige->CanPrestige()) {
          // Before the prestige, what the device holds must be what the server holds.
          audited = true;
          // Nothing is tapped in this frame. With audited now set, the next free frame can go on
          // to StartPrestige; Report's caller clears the flag for the following prestige.
          if (!Audit()) return;
        } else if (moves.StartPrestige() || moves.CollectAGoal())
          tapped = true;
        else if (rankUpMoves > 0 && moves.RankUpACard())
          --rankUpMoves, tapped = true;
        else
          rankUpMoves = 0, tapped = moves.PlayRooms();
      }
      tally_.Taps += tapped;
      player_->Frames(FramesPerMove);

      auto* revealer = E2E::ScriptedPlayer::TopWindow()
                           ? Scripts::UI::WindowManager::Instance()->GetWindow<Scripts::CrateReveal::CrateRevealer>()
                           : nullptr;
      const bool open = revealer && revealer->IsOpen;
      // Counts the change from closed to open, so a reveal that stays up for 30 frames adds one
      // crate.
      if (open && !crateOpen) ++tally_.Crates;
      crateOpen = open;

      prestige = Scripts::Prestige::Instance();
      const int goals = CollectedGoals();
      if (goals > goalsBefore) {
        tally_.Goals += goals - goalsBefore;
        lastProgress = Now();
      }
      // Follows the count down as well as up, so if the list of completed goals shrinks, later
      // goals are still counted from the new level.
      goalsBefore = goals;
      // Waits until the prestige is finished and the main world is back, so that the new number
      // alone does not end the timing early.
      if (prestige && !prestige->PrestigeInProgress && prestige->CurrentPrestige > reached &&
          Vidhouse::GameApp::ReachedMainWorld()) {
        reached = prestige->CurrentPrestige;
        tally_.SimulatedSeconds = Now() - runStart;
        Report(reached);
        runStart = lastProgress = Now();
        audited = false;
        goalsBefore = CollectedGoals();
      }
      if (Now() - lastProgress > options_.DeadEndSeconds)
        return Fail(fmt::format("a dead end at prestige {}: no goal collected for {:.0f} simulated minutes; goals: {}; {}",
                                reached, options_.DeadEndSeconds / 60, ActiveGoals(), Rooms()));
    }
  }

  // Waits until no call is in flight, then compares device and server; false
  // (the run failed) when they differ.
  bool Audit() {
    player_->SecondsUntil(CallsSettled, 60);
    player_->Seconds(1);
    const std::vector<std::string> differences = DeviceServerDifferences(options_.DataDir);
    if (differences.empty()) return true;
    // Every difference counts, but the message lists six at most: nine differences add 9 to the
    // tally and print the first six.
    tally_.Mismatches += static_cast<int>(differences.size());
    std::string list;
    for (size_t i = 0; i < differences.size() && i < 6; ++i) list += (i ? "; " : "") + differences[i];
    Fail(fmt::format("device and server disagree on {} things before prestige {}: {}", differences.size(),
                     Scripts::Prestige::Instance()->CurrentPrestige + 1, list));
    return false;
  }

  // Expects SimulatedSeconds to be set already. The tally is cleared last, after it has been
  // printed and added to the total, so the next prestige starts from zero.
  void Report(int prestige) {
    Print(PrestigeLine(prestige, tally_));
    result_.Reached += 1;
    result_.Total.SimulatedSeconds += tally_.SimulatedSeconds;
    result_.Total.Goals += tally_.Goals;
    result_.Total.Taps += tally_.Taps;
    result_.Total.Crates += tally_.Crates;
    result_.Total.Mismatches += tally_.Mismatches;
    tally_ = {};
  }

  // Only records the reason; the caller has to return. A non-empty Failure is what makes the
  // result count as failed.
  void Fail(const std::string& why) { result_.Failure = why; }

  void Print(const std::string& line) {
    if (options_.Print)
      options_.Print(line);
    else
      std::printf("%s\n", line.c_str());
  }

  static double Now() { return Engine::Time::UnscaledTime(); }

  static int CollectedGoals() { return static_cast<int>(Scripts::Missions::CompletedMissions().size()); }

  // Recognises the alert by its exact title, so a change to that text has to be made here too.
  static bool ServerErrorShown() {
    auto* alerts = Scripts::UI::AlertsCanvas::Instance();
    return alerts && alerts->IsShowing() && alerts->Title && alerts->Title->GetText() == "Server Error!";
  }

  // A reference, so the caller's options must outlive the player.
  const Options& options_;
  std::unique_ptr<E2E::ScriptedPlayer> player_;
  Result result_;
  Tally tally_;  // of the prestige being played
  std::string firstError_;
};

}  // namespace

std::string PrestigeLine(int prestige, const Tally& t) {
  return fmt::format("prestige {}: {:.1f} simulated minutes, {} goals, {} taps, {} crates opened, {} mismatches",
                     prestige, t.SimulatedSeconds / 60, t.Goals, t.Taps, t.Crates, t.Mismatches);
}

std::string FinalLine(const Result& r) {
  return fmt::format("autoplay: reached prestige {} in {:.0f} simulated minutes, {} goals, {} crates, {} mismatches",
                     r.Reached, r.Total.SimulatedSeconds / 60, r.Total.Goals, r.Total.Crates, r.Total.Mismatches);
}

Result Run(const Options& options) {
  Autoplayer player(options);
  return player.Play();
}

int Main(const GameOptions& game) {
  Options options;
  options.Prestiges = game.Autoplay;
  // Without a folder of the player's, a new account in a fresh one, removed afterwards.
  std::filesystem::path fresh;
  options.DataDir = game.DataDir;
  if (options.DataDir.empty()) {
    std::error_code error;
    fresh = std::filesystem::temp_directory_path(error) /
            fmt::format("vidhouse-autoplay-{}", static_cast<long>(::getpid()));
    // create_directories returns false for a folder that already exists, so a leftover with the
    // same process id has to go first.
    std::filesystem::remove_all(fresh, error);
    if (!std::filesystem::create_directories(fresh, error)) {
      std::fprintf(stderr, "vidhouse: the autoplay could not make its data folder %s: %s\n", fresh.c_str(),
                   error.message().c_str());
      return 1;
    }
    options.DataDir = fresh;
  }
  // The report's lines stand out: the game's own log shows warnings and errors only.
  Engine::Log::SetConsoleLevel(Engine::LogLevel::Warning);
  const Result result = Run(options);
  // Run has destroyed its player by now, and the folder is removed before the result is checked,
  // so a failed run cleans up too. A folder the player named is left alone, as fresh is then
  // empty.
  if (!fresh.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(fresh, ignored);
  }
  if (!result.Succeeded()) {
    std::fprintf(stderr, "autoplay: stopped after prestige %d: %s\n", result.Reached, result.Failure.c_str());
    return 1;
  }
  std::printf("%s\n", FinalLine(result).c_str());
  return 0;
}

}  // namespace Vidhouse::Autoplay
