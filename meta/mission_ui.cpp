/*
 * Shows the active missions as a fixed set of rows and lets the player collect finished ones.
 * BuildMissionUI lays out the list and one hidden row template; Initialize clones the rows and
 * listens to the missions service, whose updates make Refresh bind missions to rows by position.
 * UpdateMissions then moves the bars frame by frame. A collect tap goes straight to CollectNow or
 * through a confirm dialog to CollectFromPreview; both end in the service's CompleteMission, with
 * GiveRowBack as the answer to a refusal. CleanUp undoes the subscriptions before the list is
 * destroyed.
 */
#include "meta/mission_ui.h"

#include <algorithm>
#include <cmath>

#include "backend/game_settings.h"
#include "backend/config/config.h"
#include "core/catalog.h"
#include "core/economy.h"
#include "core/gacha.h"
#include "core/managers.h"
#include "core/game.h"
#include "core/game_definitions.h"
#include "core/prestige.h"
#include "engine/core/time.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/rect_math.h"
#include "presentation/effects/sprite_sprayer.h"
#include "screens/crate_reveal/confirm_purchase.h"
#include "screens/hud/main_ui.h"
#include "screens/overlays/overlay_art.h"
#include "screens/pages/panel.h"
#include "screens/ui/widget_factory.h"
#include "screens/window_manager.h"
#include "toolkit/orr_format.h"

namespace Scripts::UI {

namespace {

using Engine::Color;
using Engine::SceneObject;
using Engine::Vector2;
using namespace WidgetFactory;
namespace Art = OverlayArt;
namespace Palette = OverlayArt::Palette;

constexpr int kSprayIcons = 15;
constexpr int kCardSprayIcons = 5;


}  // namespace

// Starts with the sprite given for the reward kind, then looks for something more exact: the
// vidling's head for a manager, the crate's picture for a pack. May return null, which the row
// shows as a transparent image.
Engine::SpritePtr MissionRewardIcon(const Configs::MissionConfig& mission,
                                    const std::vector<MissionRewardSprite>& kindSprites) {
  using Configs::MissionRewardType;
  Engine::SpritePtr icon;
  for (const MissionRewardSprite& sprite : kindSprites)
    if (sprite.RewardType == mission.RewardType && sprite.Icon) icon = sprite.Icon;

  if (mission.RewardType == MissionRewardType::MANAGER) {
    const Configs::Config* config = Configs::Config::Instance();
    const auto* bundles = config ? config->BundleData() : nullptr;
    // Without bundles this is only a placeholder iterator; the test below checks bundles first, so
    // it is never compared.
    const auto bundle = bundles ? bundles->find(mission.RewardId) : decltype(bundles->end()){};
    if (!bundles || bundle == bundles->end() || bundle->second.HardcodedDrops.size() != 1) {
      Engine::Log::Error("Manager mission " + mission.RewardId +
                         " is not configured correctly. Requires exactly 1 hardcoded manager.");
      return nullptr;
    }
    const std::string& vidling = bundle->second.HardcodedDrops.front().Drop;
    if (const Managers* managers = Managers::Instance())
      for (const Configs::ItemDefinition& definition : managers->AllManagers)
        if (definition.Id == vidling) return definition.HeadIcon;
    return nullptr;
  }

  if (mission.RewardType == MissionRewardType::PACK) {
    const Catalog* catalog = Catalog::Instance();
    const Gacha* gacha = Gacha::Instance();
    if (const Backend::CatalogItem* item = catalog ? catalog->Find(mission.RewardId) : nullptr; item && gacha)
      if (Gacha::CratePtr crate = gacha->GetCrateDefinition(item->ItemImageUrl); crate && crate->CrateImage)
        icon = crate->CrateImage;
  }
  return icon;
}

// Gives pairs of currency code and number of icons; the number is a visual count, not the reward's
// amount. Kinds without a case give an empty list and so no spray.
std::vector<std::pair<std::string, int32_t>> MissionCollectSprays(Configs::MissionRewardType kind) {
  using Configs::MissionRewardType;
  switch (kind) {
    case MissionRewardType::PACK:
      return {{"SU", kSprayIcons}, {Economy::ActiveWorldSecondaryCurrency(), kSprayIcons}, {"Card", kCardSprayIcons}};
    case MissionRewardType::SECONDARY: return {{Economy::ActiveWorldSecondaryCurrency(), kSprayIcons}};
    case MissionRewardType::HARD: return {{"HA", kSprayIcons}};
    case MissionRewardType::SOFT: return {{Economy::ActiveWorldCurrency(), kSprayIcons}};
    default: return {};
  }
}

float MissionUIChild::Fraction(double progress, double required) {
  // A goal that requires nothing counts as done, which also avoids dividing by zero.
  if (required <= 0) return 1;
  const double f = progress / required;
  return static_cast<float>(f < 0 ? 0 : (f > 1 ? 1 : f));
}

void MissionUIChild::UpdateDescription() {
  if (!Mission) return;
  auto [icon, text] = Mission->GetObjective();
  // A world without goal descriptions still names its goals.
  if (text.empty()) text = !Mission->Config.DisplayName.empty() ? Mission->Config.DisplayName : Mission->Config.Description;
  if (!icon) icon = Engine::SpriteLibrary::FindSprite("Icon_Target");
  if (Description) Description->SetText(text);
  if (Icon) {
    Icon->SetSprite(icon);
    Icon->SetAlpha(icon ? 1 : 0);
  }
}

// With animate set, the shown value moves towards the real one and a change may start the glow;
// without it, the row is only redrawn from the values it has. Initialize relies on that after
// setting CurrentProgressDisplay itself.
void MissionUIChild::UpdateProgress(float dt, bool animate) {
  if (!Mission || !Mission->SaveData) return;
  const double p = Mission->SaveData->MissionProgress;
  const double r = Mission->AmountRequired();
  const float target = Fraction(p, r);
  if (animate) {
    // A finished goal fills twice as fast: the last half of the bar takes 0.25 s instead of 0.5 s.
    const float speed = target >= 1 ? 2.f : 1.f;
    const float step = speed * dt;
    // The min and max stop the bar at the target: from 0.58 with a step of 0.05 it lands on 0.6,
    // not 0.63, and a falling value is held the same way.
    CurrentProgressDisplay =
        CurrentProgressDisplay < target ? std::min(target, CurrentProgressDisplay + step) : std::max(target, CurrentProgressDisplay - step);
  }
  if (ProgressBarFill) ProgressBarFill->Rect.AnchorMax.x = CurrentProgressDisplay;
  if (ProgressText) {
    // Every frame: built in a buffer that keeps its capacity, and the label
    // lays out again only when the text changed.
    static std::string text;
    text.clear();
    text.append(Orrindale::Orr::FormatAmount(p)).append("<size=70%>/").append(Orrindale::Orr::FormatAmount(r));
    ProgressText->SetText(text);
  }
  // Goes by the bar as shown, not by the real progress, so the collect button appears only once
  // the bar has visibly filled. The tolerance absorbs float rounding.
  const bool full = std::abs(CurrentProgressDisplay - 1.f) < 0.0001f;
  if (CompletedContent) CompletedContent->SetActive(full);
  if (InProgressContent) InProgressContent->SetActive(!full);
  // One glow at a time: a new change restarts it.
  if (animate && p != PreviousFrameProgress && Glow) RestartGlow();
  // Left alone while not animating, so progress made behind an open window still sets off the glow
  // when the bars move again, unless a Refresh has reset it in between.
  if (animate) PreviousFrameProgress = p;
}

void MissionUIChild::RestartGlow() {
  // Up to half alpha in 0.15 s, then out in 0.3 s, each eased as a fade.
  static constexpr float kIn = 0.15f, kOut = 0.3f, kPeak = 0.5f;
  Engine::Image* glow = Glow.Get();
  if (!glow) return;
  // A glow that still exists is rewound, not doubled. The tween reads its starting alpha through
  // GlowStart, so writing the current alpha there first lets a glow caught at 0.3 rise from 0.3
  // instead of jumping.
  if (GlowTween.IsActive() && GlowStart) {
    *GlowStart = glow->GetAlpha();
    GlowTween.Restart();
    return;
  }
  GlowStart = std::make_shared<float>(glow->GetAlpha());
  GlowTween = Engine::Tweens::Custom(kIn + kOut, [handle = Glow, start = GlowStart](float e, int, bool) {
    Engine::Image* image = handle.Get();
    if (!image) return;
    // Turns the tween's 0 to 1 back into seconds: 0.5 is 0.225 s, which is 0.075 s or a quarter
    // into the fade-out.
    const float t = e * (kIn + kOut);
    if (t < kIn)
      image->SetAlpha(*start + (kPeak - *start) * Engine::EaseValue(Engine::kDefaultEase, t / kIn));
    else
      image->SetAlpha(kPeak - kPeak * Engine::EaseValue(Engine::kDefaultEase, std::min(1.f, (t - kIn) / kOut)));
  });
  // The function eases each half itself, so the tween has to run linearly. Without auto-kill it
  // survives its end and can be restarted, which is why CleanUp kills it.
  GlowTween.SetEase(Engine::Ease::Linear).SetTarget(glow).SetAutoKill(false);
}

// Runs again on each Refresh for the rows in use, so everything it sets up has to bear repetition.
// The child must be an element of owner.Children, because its index is worked out from its
// address.
void MissionUIChild::Initialize(MissionUI& owner) {
  if (Engine::SceneObject* row = Parent.Get()) row->Rect.LocalScale = {1, 1, 1};
  if (!Mission || !Mission->SaveData) return;
  PreviousFrameProgress = Mission->SaveData->MissionProgress;
  if (RewardIcon) {
    Engine::SpritePtr icon = MissionRewardIcon(Mission->Config, owner.RewardSprites);
    // The alpha comes first because the move below empties icon.
    RewardIcon->SetAlpha(icon ? 1 : 0);
    RewardIcon->SetSprite(std::move(icon));
  }
  if (BG) {
    // Without this, every Refresh would add one more listener and a single tap would act several
    // times.
    BG->OnClick.RemoveAllListeners();
    const size_t index = static_cast<size_t>(this - owner.Children.data());
    // Holds a handle and an index instead of a pointer to the child: the list may be destroyed or
    // its rows rebuilt, and ShowRewardPreview checks the index again.
    BG->OnClick.AddListener([self = Engine::Handle<MissionUI>(&owner), index] {
      if (MissionUI* list = self.Get()) list->ShowRewardPreview(index);
    });
  }
  if (CollectButton) {
    // The row may have last served a mission whose collection switched the button off.
    CollectButton->Interactable = true;
    CollectButton->OnClick.RemoveAllListeners();
    const size_t index = static_cast<size_t>(this - owner.Children.data());
    CollectButton->OnClick.AddListener([self = Engine::Handle<MissionUI>(&owner), index] {
      if (MissionUI* list = self.Get()) list->Collect(index);
    });
  }
  // Puts the bar straight at the real progress, as the row may have shown another mission before.
  CurrentProgressDisplay = Fraction(Mission->SaveData->MissionProgress, Mission->AmountRequired());
  UpdateProgress(0, false);
}

// Subscribes each time it succeeds, so CleanUp has to come between two calls; the token fields
// hold only the latest pair.
void MissionUI::Initialize() {
  Missions* missions = Missions::Instance();
  if (!missions || !Content || !MissionItemTemplate) {
    Engine::Log::Error("The missions list has no missions service or no row template");
    return;
  }
  for (auto& child : Children)
    if (child.Parent) Engine::Scene::Destroy(child.Parent.Get());
  Children.clear();
  // A negative count cast to size_t would ask for an enormous reserve, hence the lower bound of 0.
  Children.reserve(static_cast<size_t>(std::max(0, missions->MaxActiveMissionCount)));
  for (int i = 0; i < missions->MaxActiveMissionCount; ++i) {
    SceneObject* row = Engine::Scene::Instantiate(*MissionItemTemplate, Content.Get());
    row->SetActive(false);
    // Rows are 140 apart, downwards: the third one (i = 2) sits at -280.
    row->Rect.AnchoredPosition.y = -static_cast<float>(i) * 140.f;
    MissionUIChild child;
    child.Parent = row;
    // The paths have to match the names BuildMissionUI gives its objects. A part that is not found
    // leaves its field empty, and the code that uses it tests for that.
    auto find = [row](const char* path) { return row->Find(path); };
    child.InProgressContent = find("InProgressContent");
    child.CompletedContent = find("CompletedContent");
    if (auto* o = find("BG")) child.BG = o->GetComponent<Orrindale::OrrButton>();
    if (auto* o = find("InProgressContent/Description")) child.Description = o->GetComponent<Engine::TextLabel>();
    child.ProgressBarFill = find("InProgressContent/Bar/ProgressBarFill");
    if (auto* o = find("InProgressContent/Bar/ProgressText")) child.ProgressText = o->GetComponent<Engine::TextLabel>();
    if (auto* o = find("Icon")) child.Icon = o->GetComponent<Engine::Image>();
    if (auto* o = find("Glow")) child.Glow = o->GetComponent<Engine::Image>();
    if (auto* o = find("RewardIcon")) child.RewardIcon = o->GetComponent<Engine::Image>();
    if (auto* o = find("CompletedContent/CollectButton")) child.CollectButton = o->GetComponent<Orrindale::OrrButton>();
    Children.push_back(std::move(child));
  }
  updated_ = missions->MissionsUpdated += [self = Engine::Handle<MissionUI>(this)] {
    if (MissionUI* list = self.Get()) list->Refresh();
  };
  completed_ = missions->MissionCompleted += [](const std::string& id) {
    if (MainUI* hud = MainUI::Instance()) hud->UpdatePrestigeBar(id);
  };
  initialized_ = true;
  StartRoutine(RefreshWhenReady());
}

Engine::Routine MissionUI::RefreshWhenReady() {
  // Without a game object there is nothing to wait for, so the condition holds at once.
  co_await Engine::Wait::Until([] {
    const Game* game = Game::Instance();
    return !game || game->FinishedEverything;
  });
  Refresh();
}

void MissionUI::Refresh() {
  Missions* missions = Missions::Instance();
  if (!missions) return;
  const size_t shown = std::min(missions->ActiveMissions.size(), Children.size());
  for (size_t i = 0; i < Children.size(); ++i) {
    MissionUIChild& child = Children[i];
    if (i < shown) {
      if (child.Parent) child.Parent->SetActive(true);
      // Has to be set before the calls below, which all read it. A row belongs to a position, not
      // to a mission, so the same row may show another mission after the next update.
      child.Mission = missions->ActiveMissions[i];
      child.UpdateDescription();
      child.UpdateProgress(0, false);
      child.Initialize(*this);
    } else {
      if (child.Parent) child.Parent->SetActive(false);
      child.Mission.reset();
    }
  }
}

void MissionUI::Collect(size_t row) {
  if (row >= Children.size()) return;
  MissionUIChild& child = Children[row];
  if (!child.Mission || !child.Mission->SaveData) return;
  const bool lerping = GameSettings::SettingsOrDefaults().Flag_GachaLerping;
  // With the flag off, a pack is first shown in the dialog, whose collect action comes back
  // through CollectFromPreview. ShowRewardPreview does nothing with the flag on, so then a pack
  // has to be collected directly.
  if (child.Mission->Config.RewardType == Configs::MissionRewardType::PACK && !lerping) {
    ShowRewardPreview(row);
    return;
  }
  CollectNow(child);
}

void MissionUI::ShowRewardPreview(size_t row) {
  if (row >= Children.size() || GameSettings::SettingsOrDefaults().Flag_GachaLerping) return;
  const MissionUIChild& child = Children[row];
  if (!child.Mission || !child.Mission->SaveData || child.Mission->Completing) return;
  WindowManager* manager = WindowManager::Instance();
  auto* dialog = manager ? manager->GetWindow<ConfirmPurchase>() : nullptr;
  if (!dialog) {
    Engine::Log::Error("There is no confirm dialog to show the reward of mission " + child.Mission->Config.Id);
    return;
  }
  ConfirmPurchase::MissionView view;
  view.Id = child.Mission->Config.Id;
  view.RewardId = child.Mission->Config.RewardId;
  view.Objective = child.Mission->GetObjective().second;
  if (view.Objective.empty()) view.Objective = child.Mission->Config.DisplayName;
  view.Required = child.Mission->AmountRequired();
  // Read through the missions service each frame: the goal's record may go
  // while the dialog is open.
  view.Progress = [id = view.Id]() -> double {
    if (const Missions* missions = Missions::Instance())
      for (const MissionPtr& m : missions->ActiveMissions)
        if (m && m->SaveData && m->Config.Id == id) return m->SaveData->MissionProgress;
    return 0;
  };
  // Carries the mission's id and not the row, since a Refresh may move missions between rows while
  // the dialog is open.
  view.Collect = [self = Engine::Handle<MissionUI>(this), id = view.Id] {
    if (MissionUI* list = self.Get()) list->CollectFromPreview(id);
  };
  manager->ShowWindow(dialog, true);
  dialog->SetMissionData(std::move(view));
}

void MissionUI::CollectFromPreview(const std::string& missionId) {
  Missions* missions = Missions::Instance();
  if (!missions) return;
  for (MissionUIChild& child : Children) {
    if (!child.Mission || child.Mission->Config.Id != missionId || !child.Mission->SaveData) continue;
    MissionInstance& mission = *child.Mission;
    // Checked now, not when the dialog opened: the goal may be unfinished, or its collection may
    // already be running.
    if (mission.Completing || MissionUIChild::Fraction(mission.SaveData->MissionProgress, mission.AmountRequired()) < 1)
      return;
    if (child.CollectButton) child.CollectButton->Interactable = false;
    missions->CompleteMission(mission, {}, [self = Engine::Handle<MissionUI>(this), missionId] {
      if (MissionUI* list = self.Get()) list->GiveRowBack(missionId);
    });
    return;
  }
  Engine::Log::Warning("Mission " + missionId + " is no longer listed; nothing collected");
}

void MissionUI::GiveRowBack(const std::string& missionId) {
  // The answer may arrive after the rows were bound anew, so the row is found by id; if the
  // mission is no longer listed, nothing happens.
  for (MissionUIChild& c : Children)
    if (c.Mission && c.Mission->Config.Id == missionId && c.CollectButton) c.CollectButton->Interactable = true;
}

void MissionUI::CollectNow(MissionUIChild& child) {
  Missions* missions = Missions::Instance();
  if (!child.Mission || !missions || !child.Mission->SaveData) return;
  MissionInstance& mission = *child.Mission;
  if (MissionUIChild::Fraction(mission.SaveData->MissionProgress, mission.AmountRequired()) < 1) {
    Engine::Log::Error("Mission " + mission.Config.Id + " was collected before its goal was reached");
    return;
  }
  if (mission.Completing) return;
  // Blocks a second tap until the service answers; a refusal or the next Refresh switches the
  // button on again.
  if (child.CollectButton) child.CollectButton->Interactable = false;
  // The icons only show the reward (no amount): the server's grant is what is deposited.
  if (Gacha* gacha = Gacha::Instance(); gacha && child.ProgressBarFill) {
    const Engine::Vector2 from = Engine::RectMath::WorldBounds(*child.ProgressBarFill.Get()).Center();
    for (const auto& [code, icons] : MissionCollectSprays(mission.Config.RewardType))
      gacha->QueueCurrencySpray(code, icons, -1, "mission-collect", {from.x, from.y});
  }
  // A refused collection gives the row back, so the player can collect again.
  missions->CompleteMission(mission, {}, [self = Engine::Handle<MissionUI>(this), id = mission.Config.Id] {
    if (MissionUI* list = self.Get()) list->GiveRowBack(id);
  });
}

void MissionUI::UpdateMissions() {
  if (!initialized_) return;
  const Game* game = Game::Instance();
  const WindowManager* manager = WindowManager::Instance();
  // Bars stand still while the game loads, a window is open or another page is shown, so the
  // player sees them move on return. Without a game object the loading test is passed.
  const bool animate = (!game || (game->FinishedEverything && game->GameReady)) &&
                       !(manager && manager->AnyWindowOpen()) && Panel::IsActive<GeneratorsPanel>();
  const float dt = Engine::Time::DeltaTime();
  int shown = 0;
  for (MissionUIChild& child : Children) {
    if (!child.Mission) continue;
    ++shown;
    if (animate) child.UpdateProgress(dt, true);
  }
  if (!NoMissionText) return;
  if (shown > 0) {
    NoMissionText->GetSceneObject()->SetActive(false);
    return;
  }
  NoMissionText->GetSceneObject()->SetActive(true);
  const Worlds* worlds = Worlds::Instance();
  const Prestige* service = Prestige::Instance();
  const int prestige = service ? service->CurrentPrestige : 0;
  const auto current = worlds ? worlds->GetWorldPrestigeConfig(prestige) : std::nullopt;
  const auto next = worlds ? worlds->GetWorldPrestigeConfig(prestige + 1) : std::nullopt;
  // When both lookups give the same Prestige value there is no higher level to climb to. If the
  // current level has no configuration, any next one counts as higher.
  const bool higher = next && (!current || next->Prestige != current->Prestige);
  if (higher)
    NoMissionText->SetText("No More Goals!\nLevel up for more.");
  else if (NoMissionText->GetText().empty())
    NoMissionText->SetText("You've reached the max level!\nMore Levels Coming Soon");
}

void MissionUI::CleanUp() {
  if (Missions* missions = Missions::Instance()) {
    missions->MissionsUpdated -= updated_;
    missions->MissionCompleted -= completed_;
  }
  updated_ = completed_ = {};
  for (auto& child : Children)
    if (child.GlowTween.IsActive()) child.GlowTween.Kill();
  initialized_ = false;
}

void MissionUI::OnDestroy() {
  CleanUp();
  WorldSingleton::OnDestroy();
}

// Only builds the objects and fills in the references; the rows appear after Initialize. The
// object names are a contract with the paths looked up there, so rename both together.
MissionUI* BuildMissionUI(SceneObject* page) {
  SceneObject* root = Child(page, "MissionUI", {0.5f, 1}, {0, -450}, {980, 420});
  root->Rect.Pivot = {0.5f, 1};
  SceneObject* content = Child(root, "Content", {0.5f, 1}, {0, -60}, {980, 0});
  auto* list = root->AddComponent<MissionUI>();
  list->Content = content;

  SceneObject* row = Child(root, "MissionItem", {0.5f, 1}, {0, 0}, {960, 124});
  SceneObject* glow = Stretched(row, "Glow", -8);
  AddImage(glow, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Color(1, 0.9f, 0.4f, 0));
  SceneObject* bg = Stretched(row, "BG");
  auto* bgButton = bg->AddComponent<Orrindale::OrrButton>();
  bgButton->TargetGraphic = AddImage(bg, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Color(1, 1, 1, 0.94f), true);
  bgButton->Transition = Engine::SelectionTransition::None;
  bgButton->ShrinkAmount = 0;
  AddImage(Child(row, "Icon", {0, 0.5f}, {70, 0}, {96, 96}), nullptr, Color::White())->PreserveAspect = true;
  SceneObject* progress = Stretched(row, "InProgressContent");
  SceneObject* description = Child(progress, "Description", {0, 1}, {470, -34}, {640, 50});
  AddLabel(description, "", 36, Palette::Ink, true, Engine::TextAlignment::Left);
  SceneObject* bar = Child(progress, "Bar", {0, 0}, {470, 36}, {640, 40});
  AddImage(bar, Art::Skin("ProgressBarFrame", Art::RoundedRect()), Color::White());
  SceneObject* fill = Stretched(bar, "ProgressBarFill", 6);
  // Zero width at first: UpdateProgress sets this anchor's x to the shown fraction, so 0.5 fills
  // half the bar.
  fill->Rect.AnchorMax = {0, 1};
  AddImage(fill, Art::Skin("ProgressBarFill", Art::RoundedRect()), Palette::Green);
  AddLabel(Stretched(bar, "ProgressText"), "", 28, Color::White(), true);
  SceneObject* reward = Child(row, "RewardIcon", {1, 0.5f}, {-70, 0}, {92, 92});
  AddImage(reward, nullptr, Color::White())->PreserveAspect = true;
  SceneObject* completed = Stretched(row, "CompletedContent");
  AddLabel(Child(completed, "Done", {0, 0.5f}, {380, 0}, {420, 60}), "Goal reached!", 40, Palette::Green, true,
           Engine::TextAlignment::Left);
  SceneObject* collect = Child(completed, "CollectButton", {1, 0.5f}, {-230, 0}, {220, 100});
  AddButton(collect, Art::Skin("GreenButton", Art::ButtonFace()), Palette::Green, "Collect", 42);
  completed->SetActive(false);
  row->SetActive(false);
  list->MissionItemTemplate = row;

  auto sprite = [](const char* name) { return Engine::SpriteLibrary::FindSprite(name); };
  list->RewardSprites = {{Configs::MissionRewardType::PACK, sprite("CommonCrate")},
                         {Configs::MissionRewardType::SECONDARY, sprite("Currency_Card")},
                         {Configs::MissionRewardType::HARD, sprite("Currency_HA")},
                         {Configs::MissionRewardType::SOFT, sprite("Currency_Views")},
                         {Configs::MissionRewardType::SUBS, sprite("Currency_SU")},
                         {Configs::MissionRewardType::MANAGER, sprite("VidlingFace_01")}};
  SceneObject* none = Child(root, "NoMissionText", {0.5f, 1}, {0, -80}, {900, 140});
  list->NoMissionText = AddLabel(none, "", 44, Palette::DeepBlue, true);
  none->SetActive(false);
  return list;
}

}  // namespace Scripts::UI
