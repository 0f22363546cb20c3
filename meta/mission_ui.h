#pragma once
// MissionUI: the list of active goals on the games page. One row per active
// mission with its objective, icon, progress bar and text, the reward's icon
// and a collect button once the goal is reached; a message when there is no
// goal. Collecting asks the missions service to complete the mission, and
// the reward's icons fly from the row to the heads-up display.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/config/mission_config.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "meta/missions.h"
#include "toolkit/ui/orr_button.h"
#include "toolkit/world_singleton.h"

namespace Scripts::UI {

struct MissionUIChild {
  Engine::Handle<Engine::SceneObject> Parent;
  Engine::Handle<Engine::SceneObject> InProgressContent;
  Engine::Handle<Engine::TextLabel> Description;
  Engine::Handle<Orrindale::OrrButton> BG;
  Engine::Handle<Engine::SceneObject> ProgressBarFill;
  Engine::Handle<Engine::TextLabel> ProgressText;
  Engine::Handle<Engine::Image> Icon;
  Engine::Handle<Engine::Image> Glow;
  Engine::Handle<Engine::Image> RewardIcon;
  Engine::Handle<Engine::SceneObject> CompletedContent;
  Engine::Handle<Orrindale::OrrButton> CollectButton;
  MissionPtr Mission;
  double PreviousFrameProgress = 0;
  float CurrentProgressDisplay = 0;
  // The glow when the progress moves: made once per row and replayed, since
  // goals move every frame while rooms earn. It starts from the glow's alpha
  // of the moment it is replayed.
  Engine::Tween GlowTween;
  std::shared_ptr<float> GlowStart;
  void RestartGlow();

  void UpdateDescription();
  // `animate`: the bar moves toward the progress (the games page is in view).
  void UpdateProgress(float dt, bool animate);
  void Initialize(class MissionUI& owner);

  // Progress over required, clamped; a required amount of 0 or less is reached.
  static float Fraction(double progress, double required);
};

struct MissionRewardSprite {
  Configs::MissionRewardType RewardType = Configs::MissionRewardType::PACK;
  Engine::SpritePtr Icon;
};

// The icon a goal row shows for its reward: the sprite of its reward kind;
// for a vidling (MANAGER) the head of the one vidling its drop data
// hard-codes (none, and an error naming the reward, when the data holds no
// or several hard-coded drops, or the vidling is unknown); for a pack the
// picture of the catalog bundle's crate. Null: the row shows no icon.
// The sprays a collected goal queues (currency, icons), by reward kind:
// subscribers, the world's tickets and cards for a pack; none for
// subscribers and vidlings.
std::vector<std::pair<std::string, int32_t>> MissionCollectSprays(Configs::MissionRewardType kind);

Engine::SpritePtr MissionRewardIcon(const Configs::MissionConfig& mission,
                                    const std::vector<MissionRewardSprite>& kindSprites);

class MissionUI : public Orrindale::WorldSingleton<MissionUI> {
  VH_COMPONENT(MissionUI, Orrindale::WorldSingleton<MissionUI>)

 public:
  using RewardSprite = MissionRewardSprite;

  Engine::Handle<Engine::SceneObject> Content;
  Engine::Handle<Engine::SceneObject> MissionItemTemplate;
  std::vector<RewardSprite> RewardSprites;
  Engine::Handle<Engine::TextLabel> NoMissionText;
  std::vector<MissionUIChild> Children;

  void Initialize();
  void Refresh();
  void UpdateMissions();
  void CleanUp();
  void OnDestroy() override;

  // The collect button of a row (by index): a pack opens the reward preview
  // (unless rewards are granted without the crate); any other reward is
  // sprayed and collected at once.
  void Collect(size_t row);
  // The row's background tap: the confirm dialog with the goal's reward and
  // progress; its "Collect" collects the goal. Nothing with the
  // no-crate flag on, or for a row without a goal.
  void ShowRewardPreview(size_t row);

 private:
  Engine::Routine RefreshWhenReady();
  void CollectNow(MissionUIChild& child);
  // The dialog's collect: the row of `missionId`, if it is still listed.
  void CollectFromPreview(const std::string& missionId);
  void GiveRowBack(const std::string& missionId);
  bool initialized_ = false;
  Orrindale::ListenerToken updated_, completed_;
};

// Builds the list into the games page: its content holder, one row template
// and the no-goal label.
MissionUI* BuildMissionUI(Engine::SceneObject* page);

}  // namespace Scripts::UI
