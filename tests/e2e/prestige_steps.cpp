/*
 * Drives a prestige through its screens the way a player would and reads back what the server
 * recorded of it. Two kinds of tap are used: the level-up screen and the counter are clicked
 * through the window manager, while the crate and the cut-scenes get a pointer press from Frame.
 * Until repeats Frame, the goal collection waits with Until, and TapThroughToTheNextWorld makes
 * both kinds of tap on its passes. The server helpers open the backend's SQLite file under the
 * data folder directly, so they read or change its rows without going through the game's own copy.
 */
#include "tests/e2e/prestige_steps.h"

#include "backend/save_game.h"
#include "core/inventory.h"
#include "core/prestige.h"
#include "engine/core/sqlite_db.h"
#include "engine/ui/text_label.h"
#include "game/game_app.h"
#include "meta/missions.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "screens/cut_scenes/unlock_animation.h"
#include "screens/cut_scenes/upgrade_game.h"
#include "screens/cut_scenes/vidling_upgrade_window.h"
#include "screens/hud/main_ui.h"
#include "screens/prestige/level_up_screen.h"
#include "screens/prestige/sub_counter_screen.h"

namespace E2E {

using Json = nlohmann::json;
using Scripts::Prestige;
using Scripts::SaveGame;
using Scripts::UI::LevelUpScreen;
using Scripts::UI::SubCounterScreen;


bool TapPrestigeScreens() {
  using namespace Scripts::UI;
  WindowManager* manager = WindowManager::Instance();
  Window* top = manager ? manager->TopWindow() : nullptr;
  if (!top) return false;
  auto* levelUp = dynamic_cast<LevelUpScreen*>(top);
  auto* counter = dynamic_cast<SubCounterScreen*>(top);
  // A cast gives null for a window of another type, so one condition covers both screens. A screen
  // that is on top but not yet waiting is left alone, and callers simply try again later.
  if ((levelUp && levelUp->WaitingForTap()) || (counter && counter->WaitingForTap())) {
    manager->BackgroundClicked();
    return true;
  }
  return false;
}

bool StepThroughPrestige(GameSession& session, const std::function<bool()>& done, int maxFrames) {
  return session.StepUntil(
      [&done] {
        // The tap sits inside the condition, so it is tried whenever the session checks whether to
        // stop, and before done looks at the result.
        TapPrestigeScreens();
        return done();
      },
      maxFrames);
}


// The function-local static gives all callers the same slot, returned by reference so that a test
// can assign it. It starts out null, and Frame then taps nothing.
std::shared_ptr<Engine::HeadlessInput>& Pointer() {
  static std::shared_ptr<Engine::HeadlessInput> input;
  return input;
}

// One frame; a crate reveal that is open gets a tap every tenth frame.
void Frame(ScriptedPlayer& player) {
  // Counts only the calls in which a tap is wanted and a pointer is set, since the increment
  // stands last in the condition below. The count runs on from one window to the next.
  static int64_t frame = 0;
  // The crate and the cut-scenes end with a tap anywhere.
  auto open = [](auto* window) { return window && window->IsOpen; };
  const bool wantsTap = open(WindowOf<Scripts::CrateReveal::CrateRevealer>()) ||
                        open(WindowOf<Scripts::UI::VidlingUpgradeWindow>()) || open(WindowOf<Scripts::UI::UpgradeGame>()) ||
                        open(WindowOf<Scripts::UI::UnlockAnimation>());
  if (wantsTap && Pointer() && ++frame % 10 == 0) {
    // The press needs a frame of its own before the release, so a tapping call steps two frames:
    // ten calls with a window open step 11.
    Pointer()->PressPointer({540, 300});
    player.Frames(1);
    Pointer()->ReleasePointer({540, 300});
  }
  player.Frames(1);
}

bool Until(ScriptedPlayer& player, const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    // Checked before the frame, so a condition that already holds costs none. The check after the
    // loop catches one met by the last frame.
    if (done()) return true;
    Frame(player);
  }
  return done();
}

namespace {

bool RecordHasMission(const std::string& id) {
  if (!SaveGame::ActiveWorldData) return false;
  for (const auto& m : SaveGame::ActiveWorldData->Missions)
    if (m.MissionId == id) return true;
  return false;
}

}  // namespace

// The shown goals collected one by one, each confirmed by the server, until
// the prestige is allowed (progress set as if the goal had been played).
bool CollectOneGoal(ScriptedPlayer& player) {
  Scripts::Missions* missions = Scripts::Missions::Instance();
  if (!missions || missions->ActiveMissions.empty()) return false;
  Scripts::MissionPtr mission = missions->ActiveMissions.front();
  mission->SaveData->MissionProgress = mission->AmountRequired();
  const std::string id = mission->Config.Id;
  missions->CompleteMission(*mission);
  // The goal counts as confirmed once its entry has left the save's mission list.
  if (!Until(player, [&id] { return !RecordHasMission(id); }, 600)) return false;
  // The missions list refreshes the display's bar after each collection.
  if (auto* hud = Scripts::UI::MainUI::Instance()) hud->UpdatePrestigeBar(id);
  return true;
}

bool CollectUntilCanPrestige(ScriptedPlayer& player) {
  Prestige* prestige = Prestige::Instance();
  // At most 20 goals are tried, so a prestige that stays forbidden ends in false instead of
  // looping on.
  for (int guard = 0; guard < 20 && !prestige->CanPrestige(); ++guard)
    if (!CollectOneGoal(player)) return false;
  return prestige->CanPrestige();
}

bool PrestigeButtonShown() {
  Engine::SceneObject* button = ScriptedPlayer::Find("PrestigeButton");
  return button && button->ActiveInHierarchy();
}

namespace {

// Searches the whole tree and takes the first match, so callers need not know the backend's
// subfolder. The path is empty when there is no such file.
std::filesystem::path BackendDatabase(const std::filesystem::path& data) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
    if (entry.path().filename() == "backend.sqlite") return entry.path();
  return {};
}

}  // namespace

// The replies the server stored for "Prestige": one per prestige it took.
std::vector<Json> ServerPrestigeReplies(const std::filesystem::path& data) {
  std::vector<Json> replies;
  Engine::Sql::Database db;
  if (!db.Open(BackendDatabase(data).string())) return replies;
  // Parsing is told not to throw: a reply that is not valid JSON is kept as a discarded value,
  // which GrantedCards turns into an empty map.
  auto q = db.Prepare("SELECT reply FROM granted_replies WHERE function = 'Prestige'");
  while (q.Step()) replies.push_back(Json::parse(q.Text(0), nullptr, false));
  return replies;
}

bool SetServerCurrency(const std::filesystem::path& data, const std::string& currency, int64_t amount) {
  Engine::Sql::Database db;
  if (!db.Open(BackendDatabase(data).string())) return false;
  // The player id comes from whichever currency row is found first, so the player must already
  // have one; otherwise nothing is written.
  auto player = db.Prepare("SELECT player_id FROM inventory_currencies LIMIT 1");
  if (!player.Step()) return false;
  // The upsert replaces the amount and does not add to it: 100 over a stored 40 leaves 100.
  auto q = db.Prepare(
      "INSERT INTO inventory_currencies (player_id, currency, amount) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (player_id, currency) DO UPDATE SET amount = excluded.amount");
  return q.Bind(1, player.Text(0)).Bind(2, currency).Bind(3, amount).Run();
}

bool GiveServerCards(const std::filesystem::path& data, const std::string& itemId, const std::string& itemClass,
                     int count) {
  Engine::Sql::Database db;
  if (!db.Open(BackendDatabase(data).string())) return false;
  auto player = db.Prepare("SELECT player_id FROM inventory_currencies LIMIT 1");
  if (!player.Step()) return false;
  auto q = db.Prepare(
      "INSERT INTO inventory_items (instance_id, player_id, item_id, item_class, remaining_uses, custom_data, "
      "catalog_version) VALUES (?1, ?2, ?3, ?4, ?5, '{\"Rank\":\"0\"}', 'main')");
  return q.Bind(1, itemId + "-test-stack").Bind(2, player.Text(0)).Bind(3, itemId).Bind(4, itemClass)
      .Bind(5, static_cast<int64_t>(count)).Run();
}

// Cards by id, as the server's inventory holds them.
std::map<std::string, int> ServerCards(const std::filesystem::path& data) {
  std::map<std::string, int> cards;
  Engine::Sql::Database db;
  if (!db.Open(BackendDatabase(data).string())) return cards;
  // A stack without a uses count stands for one card, so stacks of 3 and NULL give 4.
  auto q = db.Prepare("SELECT item_id, SUM(COALESCE(remaining_uses, 1)) FROM inventory_items GROUP BY item_id");
  while (q.Step()) cards[q.Text(0)] = static_cast<int>(q.Int(1));
  return cards;
}

// Cards by id, as the server's reply grants them.
std::map<std::string, int> GrantedCards(const Json& reply) {
  std::map<std::string, int> cards;
  if (!reply.is_object() || !reply.contains("ItemGrantResults")) return cards;
  for (const Json& item : reply["ItemGrantResults"]) {
    // An item without a numeric count is one card, and entries with the same id add up.
    const int uses = item.contains("UsesIncrementedBy") && item["UsesIncrementedBy"].is_number()
                         ? item["UsesIncrementedBy"].get<int>()
                         : 1;
    cards[item.value("ItemId", std::string())] += uses;
  }
  return cards;
}

std::map<std::string, int> OwnedCards() {
  std::map<std::string, int> cards;
  Scripts::Inventory* inventory = Scripts::Inventory::Instance();
  if (!inventory) return cards;
  for (const std::string& id : inventory->getAllItems())
    if (const Scripts::ItemInstance* item = inventory->GetItem(id)) cards[id] = item->ItemCount;
  return cards;
}

namespace {

// Every text the crate shows on its cards.
std::set<std::string> TextsOnRevealedCards() {
  std::set<std::string> texts;
  auto* revealer = WindowOf<Scripts::CrateReveal::CrateRevealer>();
  if (!revealer) return texts;
  for (const auto& card : revealer->RevealedCards()) {
    Engine::SceneObject* root = card.Root();
    if (!root) continue;
    std::vector<Engine::TextLabel*> labels;
    root->GetComponentsInChildren<Engine::TextLabel>(labels, true);
    for (Engine::TextLabel* label : labels) texts.insert(label->GetText());
  }
  return texts;
}

}  // namespace

bool TapThroughToTheNextWorld(ScriptedPlayer& player, PrestigeWatch& watch) {
  for (int frame = 0; frame < 4000; ++frame) {
    const Prestige* prestige = Prestige::Instance();
    auto* revealer = WindowOf<Scripts::CrateReveal::CrateRevealer>();
    // The prestige must be started before the call: with none in progress, the crate closed and
    // the main world reached, the first pass already returns true. A revealer that does not exist
    // yet does not count as closed.
    if (prestige && !prestige->PrestigeInProgress && revealer && !revealer->IsOpen &&
        Vidhouse::GameApp::ReachedMainWorld())
      return true;
    // Noted before the taps below, which may close the window. The flags and texts only
    // accumulate, so each run needs a fresh watch.
    if (auto* s = WindowOf<LevelUpScreen>(); s && s->IsOpen) watch.SawLevelUp = true;
    if (auto* s = WindowOf<SubCounterScreen>(); s && s->IsOpen) watch.SawCounter = true;
    if (revealer && revealer->IsOpen)
      for (const auto& text : TextsOnRevealedCards()) watch.CardTexts.insert(text);
    TapPrestigeScreens();
    Frame(player);
  }
  return false;
}

}  // namespace E2E
