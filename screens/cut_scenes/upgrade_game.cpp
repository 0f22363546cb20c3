/*
 * Runs a rank-up cut-scene driven by the front skeleton's animation. StartAnimation resets the
 * fade flags, restarts both skeletons and fills in the pictures and the old values, all
 * transparent; the animation's events then reach HandleEvent, which fades groups in or out and
 * swaps in the new values. The prompt event freezes both skeletons and sets CanClose, and a tap
 * lets them run on. Completion hides the window, and the OnHide listener runs OnDone.
 */
#include "screens/cut_scenes/upgrade_game.h"

#include <string>

#include "core/managers.h"
#include "screens/cut_scenes/cut_scene_support.h"
#include "toolkit/action_extensions.h"
#include "toolkit/multiplier_text.h"
#include "toolkit/ui/text_label_extensions.h"

namespace Scripts::UI {

void UpgradeGame::Initialize() {
  Window::Initialize();
  fadedIn_ = bannerFadedIn_ = computerFadedIn_ = false;
  Engine::Handle<UpgradeGame> self(this);
  // Drops the listener of an earlier call, so initializing again leaves one registration instead
  // of two.
  OnHide -= hideToken_;
  // Taken before it runs: a second close cannot run it again, and a new
  // cut-scene started from inside it keeps its own.
  hideToken_ = OnHide += [self] {
    if (UpgradeGame* window = self.Get()) CutScenes::FireOnce(window->OnDone);
  };
  BindFront();
}

// Called from Initialize and again for each cut-scene, so a skeleton that could not be set up the
// first time gets another try. Binding twice is harmless, as the assignments replace the earlier
// callbacks.
void UpgradeGame::BindFront() {
  Engine::SkeletonGraphic* front = Front.Get();
  if (!front || (!front->IsValid() && !front->Initialize())) return;
  if (Engine::SkeletonGraphic* back = Back.Get(); back && !back->IsValid()) back->Initialize();
  Engine::Handle<UpgradeGame> self(this);
  Engine::Skeletal::AnimationState* state = front->GetAnimationState();
  state->Complete = [self](Engine::Skeletal::TrackEntry&) {
    // A finished scene in a closed window (made ready, not shown) closes nothing.
    if (UpgradeGame* window = self.Get(); window && window->IsOpen) window->Hide();
  };
  state->Event = [self](Engine::Skeletal::TrackEntry&, const Engine::Skeletal::EventKey&, std::string_view name) {
    if (UpgradeGame* window = self.Get()) window->HandleEvent(name);
  };
}

void UpgradeGame::UpdateIfOpen(float dt) {
  Window::UpdateIfOpen(dt);
  // At 35 degrees per second a step of 0.02 seconds adds 0.7 degrees, so 359.8 becomes 360.5 and
  // wraps to 0.5.
  if (Engine::BoneRotationOverride* ray = RayBone.Get())
    ray->SetRotation(CutScenes::TurnRay(ray->Rotation, RayRotation, dt));
}

void UpgradeGame::BackgroundClicked() {
  if (!CanClose) return;
  // The tap only resumes the animation; the window closes later, when the front skeleton reports
  // completion.
  CutScenes::SetTimeScale({Front.Get(), Back.Get()}, 1);
  CutScenes::FadeTo(TapToContinue.Get(), 0, CutScenes::PromptOutSeconds);
}

void UpgradeGame::CleanUp() { Window::CleanUp(); }

void UpgradeGame::StartAnimation(const ItemInstance& game, Engine::SpritePtr room, Engine::SpritePtr oldComputer,
                                 Engine::SpritePtr newComputer, int newLevel, std::function<void()> onDone) {
  Game = game;
  OnDone = std::move(onDone);
  // Each cut-scene starts with everything hidden, whatever the last one's
  // events left behind.
  fadedIn_ = bannerFadedIn_ = computerFadedIn_ = false;
  // Comes before PlayFromStart, which needs a valid skeleton and poses it at once, so the
  // callbacks are already in place.
  BindFront();
  CutScenes::PlayFromStart(Front.Get());
  CutScenes::PlayFromStart(Back.Get());

  level = newLevel;
  // The level before the rank-up: with newLevel 5 this shows 4 until the "LevelNumberIncrease"
  // event writes 5.
  if (LevelNumber) LevelNumber->SetText(std::to_string(newLevel - 1));
  // A picture the caller has not got (a card of every game has no room) is
  // left out rather than drawn as a blank rectangle.
  for (auto [image, sprite] : {std::pair{Computer.Get(), &oldComputer}, std::pair{Computer2.Get(), &newComputer},
                               std::pair{Room.Get(), &room}}) {
    if (!image) continue;
    // Has to read the sprite before the next line moves it out of the parameter.
    image->GetSceneObject()->SetActive(*sprite != nullptr);
    image->SetSprite(std::move(*sprite));
  }

  const Managers* managers = Managers::Instance();
  affectName_ = managers ? managers->GetAffectName(game.Definition) : std::string();
  if (BannerIcon) {
    Engine::SpritePtr icon = managers ? managers->GetAffectIcon(game.Definition) : nullptr;
    BannerIcon->GetSceneObject()->SetActive(icon != nullptr);
    BannerIcon->SetSprite(std::move(icon));
  }
  if (BannerText) Orrindale::TextLabelExtensions::Replace(BannerText.Get(), {{"{gen}", affectName_}});

  const ItemInstance::AffectChange change = game.GetDefinitionAffectChange();
  Icon = change.IconTag;
  NewMultiplier = change.After;
  // Shows the old multiplier first; NewMultiplier is kept for the event that raises the level.
  FillDetails(Orrindale::Orr::FormatMultiplier(change.Before) + "x");

  // Zero alpha matches the cleared flags, so the first toggle of each group fades it in.
  CutScenes::MakeTransparent({LevelNumber.Get(), BannerText.Get(), BannerIcon.Get(), Computer.Get(), Computer2.Get(),
                              Room.Get(), TapToContinue.Get(), DetailsText.Get()});
  CanClose = false;
}

void UpgradeGame::FillDetails(const std::string& mult) {
  if (!DetailsText) return;
  Orrindale::TextLabelExtensions::Replace(DetailsText.Get(), {{"{affect}", affectName_}, {"{mult}", mult}, {"{icon}", Icon}});
}

// The same "_START" event serves both directions: its first arrival turns the flag true and fades
// the group in, its second turns it false and fades the group out.
void UpgradeGame::HandleEvent(std::string_view name) {
  using namespace CutScenes;
  if (name == "ComputerFade_START") {
    FadeToggle(computerFadedIn_, {Computer2.Get()});
  } else if (name == "LevelNumberFade_START") {
    // These four share one flag and so appear and vanish together; the new computer has its own
    // and can come later.
    FadeToggle(fadedIn_, {Room.Get(), Computer.Get(), LevelNumber.Get(), DetailsText.Get()});
  } else if (name == "BannerTextFade_START") {
    FadeToggle(bannerFadedIn_, {BannerText.Get(), BannerIcon.Get()});
  } else if (name == "LevelNumberIncrease") {
    if (LevelNumber) LevelNumber->SetText(std::to_string(level));
    FillDetails("<size=120%><color=green>" + Orrindale::Orr::FormatMultiplier(NewMultiplier) + "x</color></size>");
  } else if (name == "TapToContinue") {
    // With time stopped the animation cannot complete, so the window stays open until
    // BackgroundClicked restores the speed.
    SetTimeScale({Front.Get(), Back.Get()}, 0);
    CanClose = true;
    FadeTo(TapToContinue.Get(), 1, PromptInSeconds);
  }
  // "ConstructionAnimation_START", "LevelNumberFade_END", "BannerTextFade_END": nothing.
}

}  // namespace Scripts::UI
