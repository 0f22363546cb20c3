#pragma once
// GeneratorsPanel: the games page. It shows the world's house with one room
// per generator (the first generator lowest), refreshes every room each
// frame, and carries the rooms' actions: record, buy levels, unlock, hire an
// editor. Two arrows point at the first room that wants the player.
//
// The page decides only what to show; levels, prices, milestones, revenue
// and production time are the game core's (Generators).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/definitions/house_definition.h"
#include "engine/core/routine.h"
#include "engine/ui/scroll_view.h"
#include "screens/games/generator_display.h"
#include "screens/pages/panel.h"
#include "toolkit/event.h"

namespace Scripts {
class ItemInstance;
}

namespace Scripts::UI {

class GeneratorsPanel;

struct GeneratorsPanelCalls {
  // Sets a room's figures walking its paths (the house presentation installs
  // it); unset, the figures stand at their places.
  std::function<void(GeneratorsPanel&, GeneratorDisplay&, bool forceWalk)> StartWalkers;
  // Calls `onUpdate` with the number of active missions now and after every
  // update of the missions service; returns the unsubscribe (the missions'
  // wiring installs it). Unset, the page counts no missions.
  std::function<std::function<void()>(std::function<void(size_t activeMissions)> onUpdate)> WatchActiveMissions;
};

class GeneratorsPanel : public Panel {
  VH_COMPONENT(GeneratorsPanel, Panel)

 public:
  // The room template: the asset "Generator" of the world's generator package.
  std::shared_ptr<const Engine::SceneObject> GeneratorTemplate;
  // Taken from the room template's "Models": the computer models by card
  // rank (lowest first), the pooled milestone card and the vidling figure;
  // ComputerSprites and the status icons are its pictures too.
  std::vector<std::shared_ptr<const Engine::SceneObject>> Computers;
  std::shared_ptr<const Engine::SceneObject> MilestoneCardTemplate;
  std::shared_ptr<const Engine::SceneObject> FigureTemplate;
  Engine::Handle<Engine::SceneObject> Content;
  Engine::Handle<Engine::ScrollView> ScrollView;
  Engine::Handle<Orrindale::OrrButton> UpArrow, DownArrow;
  // Fills the gap a lone goal leaves in the goals list: shown when the
  // number of active missions is odd or zero.
  Engine::Handle<Engine::SceneObject> OddMissions;
  // Stable addresses: figures and routines point at their room.
  std::vector<std::shared_ptr<GeneratorDisplay>> Displays;
  std::vector<Engine::SpritePtr> ComputerSprites;
  // The house shown (none until one is loaded) and the pieces it dresses:
  // the roof's first image, the backdrop under Background, every room's walls.
  std::shared_ptr<const HouseDefinition> House;
  Engine::Handle<Engine::SceneObject> Roof, Background;
  Engine::Handle<Engine::SceneObject> CurrentBackground;
  Engine::Handle<Engine::Image> VIPMachine;
  Engine::Handle<SpriteTosser> VIPMachineSpriteTosser;
  std::vector<std::shared_ptr<ManagerDisplay>> ManagerUis;
  Engine::SpritePtr RecordingIcon, EditingIcon, ExportingIcon;
  std::string GeneratorRankUpSound = "generator_rank_up";
  std::string GeneratorUnlockSound = "generator_unlock";
  std::string GeneratorRecordingSound = "generator_recording";
  float BlinkSpeed = 0.5f;
  // The opening scroll past prestige 0: the house's anchored y goes to
  // OpeningScrollY in OpeningScrollSeconds once no window is open. Past the
  // top, the scroll view's elastic pull then settles it at the top, the
  // goals in view, however many rooms the house has.
  float OpeningScrollY = -611;
  float OpeningScrollSeconds = 0.5f;
  std::string NotAutomatedNotificationTitle = "You can hire an editor\xE2\x9D\x97";
  std::string NotAutomatedNotificationContent =
      "Don't forget to hire an editor for your games before you go! \xE2\x8F\xB0";

  void Initialize() override;
  void InitializeGeneratorDisplays();
  // Shows house `h` (the trophy road calls it when the player moves house).
  void LoadHouse(std::shared_ptr<const HouseDefinition> h);
  // The world's house id: the event world's starting house, else the
  // player's house for this world (the starting house the first time).
  static std::string HouseIdForActiveWorld();
  // Finds the world's house in its world package and shows it; logs and
  // keeps the page's own pictures when there is none.
  void LoadConfiguredHouse();
  void RefreshGeneratorComputer(const std::string& generatorId);
  void SetUpManagers();
  void UpdateDisplay(float dt);
  static bool ShowsOddMissions(size_t activeMissions) { return activeMissions % 2 == 1 || activeMissions == 0; }
  void CleanUp();
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // Room actions (the buttons' listeners).
  void RecordTapped(GeneratorDisplay& gd);
  void UpgradeTapped(GeneratorDisplay& gd);
  void UnlockTapped(GeneratorDisplay& gd);
  void AutomateTapped(GeneratorDisplay& gd);

  // The celebration of a grown multiplier on one room; one per room at a time.
  Engine::Routine LevelUpAnimation(GeneratorDisplay* gd, double oldMultiplier, double newMultiplier,
                                   std::map<std::string, int32_t> currencies, std::map<std::string, int32_t> cards,
                                   bool isSpeedUp, bool pauseScrolling);
  // Vertical scrolling is paused by a count, so overlapping celebrations do
  // not turn it back on early.
  void PauseScrolling();
  void ResumeScrolling();
  int ScrollPauseCount() const { return scrollPauses_; }
  // Seconds after which a stat-up animation that never finishes ends anyway.
  static constexpr double StatUpTimeout = 4;

  // A room's editor was hired: the figure comes in.
  void OnAutomated(GeneratorDisplay& gd);

  // Starts a stat-up track in place of the room's own stat-up skeleton (a
  // presentation plug-in; unset, the room's skeleton plays); it sets
  // gd.StatAnimation as its moments pass.
  std::function<void(GeneratorDisplay&)> PlayStatUp;
  static GeneratorsPanelCalls& Calls() {
    static GeneratorsPanelCalls calls;
    return calls;
  }
  // Plays the room's stat-up skeleton from its start; false when the room has none.
  bool PlayStatUpSkeleton(GeneratorDisplay& gd);
  // The page's milestone card: shows `count` of `itemId` at the room, then
  // flies it to the vidlings tab (a vidling) or the library tab (a game).
  void FlyMilestoneCard(GeneratorDisplay& gd, const std::string& itemId, int32_t count);
  int CardsFlown = 0;

  // What the page has done (the scripted player and tests read these).
  int CardGrants = 0;
  int CardsConfirmed = 0;  // room cards the server agreed with
  int MilestoneGrants = 0;
  int MilestonesConfirmed = 0;  // grants the server agreed with
  int StatUpsFinished = 0;
  int Sprays = 0;
  int WalkIns = 0;  // editors walking in after a hire

  GeneratorDisplay* FindDisplay(const GeneratorSlot* slot);
  GeneratorDisplay* FindDisplay(const std::string& generatorId);

  // Scroll routine of the arrows; one at a time.
  Engine::Routine ScrollToGenerator(GeneratorDisplay* gd);
  bool ScrollRunning() const { return scrolling_; }
  // False only while the arrows' scroll runs.
  bool CanShowArrows() const { return canShowArrows_; }
  // The room the arrows point to, or null.
  const GeneratorDisplay* DisplayNeedingAttention() const { return displayNeedingAttention_; }
  // A stat-up celebration is running on the room of `generatorId`.
  bool MilestoneAnimationRunning(const std::string& generatorId) const;
  // The visibility margin of rooms (negative enlarges a room's rectangle):
  // rooms just outside the viewport still count as on screen.
  Engine::Vector2 OverlapBuff() const { return overlapBuff_; }
  void SetOverlapBuff(Engine::Vector2 margin) { overlapBuff_ = margin; }
  // Past prestige 0, waits until no window is open, then scrolls the house
  // to OpeningScrollY; at prestige 0 it ends at once.
  Engine::Routine OpeningScroll();

  // The next local notification the pause reminder scheduled (tests and the
  // notification layer read it); cleared on resume.
  bool ReminderPending() const { return reminderPending_; }

 private:
  friend struct GamesPageTestAccess;
  // The room copied for each generator: the package's template (or the
  // builder's) without its models, which go to Computers and MilestoneCardTemplate.
  void PrepareRoomTemplate();
  void UpdateRoom(GeneratorDisplay& gd, double balance);
  // The per-frame writers of one room in view, each for one group of widgets,
  // called in this order from UpdateRoom; they decide nothing.
  bool ApplyOnScreen(GeneratorDisplay& gd);  // false: the room is out of view
  void ApplyMask(GeneratorDisplay& gd);
  void ApplyRevenue(GeneratorDisplay& gd, const RoomState& state, GeneratorDisplay::LastShown& shown, bool first);
  void ApplyCycle(GeneratorDisplay& gd, const RoomState& state);
  void ApplyPrice(GeneratorDisplay& gd, const RoomState& state, GeneratorDisplay::LastShown& shown, bool first);
  void ApplyRecordPrompt(GeneratorDisplay& gd, const RoomState& state);
  void ApplyStatus(GeneratorDisplay& gd, const RoomState& state, GeneratorDisplay::LastShown& shown, bool first);
  void ApplyMilestoneBar(GeneratorDisplay& gd, const RoomState& state, GeneratorDisplay::LastShown& shown, bool first);
  void ApplyButtons(GeneratorDisplay& gd, const RoomState& state);
  void ApplyLockedState(GeneratorDisplay& gd, const RoomState& state, GeneratorDisplay::LastShown& shown, bool first);
  const ItemInstance* RoomEditor(const GeneratorDisplay& gd) const;
  void UpdateArrows();
  void AdoptGoalsList();
  void UpdateFigures();
  void OnEarnedMoney(std::pair<GeneratorSlot*, double> paid);
  void OnPurchased(GeneratorSlot& slot, uint32_t levels);
  void FinishUnlock(GeneratorDisplay& gd);
  void GrantGameCard(GeneratorDisplay& gd);
  void SpraySoftCurrency(GeneratorDisplay& gd);
  Engine::Routine CardsAndCurrencies(GeneratorDisplay* gd, std::map<std::string, int32_t> currencies,
                                     std::map<std::string, int32_t> cards);
  bool WantsAttention(const GeneratorDisplay& gd) const;
  MilestoneCard& TakeMilestoneCard();
  void ReturnMilestoneCard(MilestoneCard& card);
  void StartRecordBlink(GeneratorDisplay& gd);

  // Generator id -> a stat-up celebration runs on that room.
  std::map<std::string, bool> runningMilestoneAnimations_;
  Engine::Vector2 overlapBuff_{-1080, -900};
  bool canShowArrows_ = true;
  GeneratorDisplay* displayNeedingAttention_ = nullptr;
  Orrindale::ListenerToken purchasedToken_, earnedToken_;
  std::function<void()> unwatchMissions_;
  Engine::Sequence vipLoop_;
  Engine::RoutineHandle scroll_;
  bool scrolling_ = false;
  bool reminderPending_ = false;
  int scrollPauses_ = 0;
  bool goalsAdopted_ = false;
  std::string currencySprite_;
  // Pooled milestone cards (stable addresses: flights point at theirs).
  std::vector<std::shared_ptr<MilestoneCard>> milestoneCards_;
  std::shared_ptr<const Engine::SceneObject> roomTemplate_;
  bool milestoneCardChecked_ = false;
  uint32_t computersWarned_ = 0;  // by rank: a model's missing widgets are told once
};

}  // namespace Scripts::UI
