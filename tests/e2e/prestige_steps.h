#pragma once
// Steps of a prestige made the player's way, for the end-to-end runs: the
// taps through the level-up screen, the subscriber counter and the crate,
// the goals collected until the prestige is allowed, and what the server
// keeps of a prestige (its stored replies, its inventory).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/input.h"
#include "screens/window_manager.h"
#include "tests/e2e/game_harness.h"
#include "tests/e2e/scripted_player.h"

namespace E2E {

// Taps the background when the level-up screen or the subscriber counter is
// on top and waits for its tap; true when it tapped.
bool TapPrestigeScreens();

// Steps frames, tapping through the presentation, until `done` holds.
bool StepThroughPrestige(GameSession& session, const std::function<bool()>& done, int maxFrames = 3000);

template <class T>
T* WindowOf() {
  Scripts::UI::WindowManager* manager = Scripts::UI::WindowManager::Instance();
  return manager ? manager->GetWindow<T>() : nullptr;
}

// The headless pointer the crate reveal is tapped with; set by the test.
std::shared_ptr<Engine::HeadlessInput>& Pointer();

// One frame; an open crate reveal or cut-scene gets a tap every tenth frame.
void Frame(ScriptedPlayer& player);
// Frames until `done` holds (at most `maxFrames`).
bool Until(ScriptedPlayer& player, const std::function<bool()>& done, int maxFrames = 1500);

// The first shown goal collected and confirmed by the server (progress set
// as if it had been played); its crate is tapped through by the frames after.
bool CollectOneGoal(ScriptedPlayer& player);
// The shown goals collected one by one, each confirmed by the server, until
// the prestige is allowed (progress set as if the goal had been played).
bool CollectUntilCanPrestige(ScriptedPlayer& player);
// The display's prestige button has appeared.
bool PrestigeButtonShown();

// The replies the server stored for "Prestige": one per prestige it took.
std::vector<nlohmann::json> ServerPrestigeReplies(const std::filesystem::path& data);
// Sets a currency of the (only) player on the server, as a purchase there would.
bool SetServerCurrency(const std::filesystem::path& data, const std::string& currency, int64_t amount);
// Puts `count` cards of an item on the server (as a grant would), at rank 0.
bool GiveServerCards(const std::filesystem::path& data, const std::string& itemId, const std::string& itemClass,
                     int count);
// Cards by id, as the server's inventory holds them.
std::map<std::string, int> ServerCards(const std::filesystem::path& data);
// Cards by id, as a reply grants them.
std::map<std::string, int> GrantedCards(const nlohmann::json& reply);
// Cards by id, as the game's inventory holds them.
std::map<std::string, int> OwnedCards();

struct PrestigeWatch {
  std::set<std::string> CardTexts;  // what the crate showed
  bool SawLevelUp = false, SawCounter = false;
};
// Taps through the level-up screen, the counter and the crate until the
// prestige has ended and its reveal closed, noting what the crate showed.
bool TapThroughToTheNextWorld(ScriptedPlayer& player, PrestigeWatch& watch);

}  // namespace E2E
