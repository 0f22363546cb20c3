/*
 * Plays a rank-up scene whose named skeleton events do the work. StartAnimation fills the labels
 * with the old level and multiplier, hides them and starts the scene; HandleEvent then fades them,
 * swaps in the new values and freezes at the prompt. A tap restarts time, the scene's end hides
 * the window, and the hide listener set up in Initialize fires onDone. CanClose links the prompt
 * event to the tap.
 */
#include "screens/cut_scenes/vidling_upgrade_window.h"

#include <string>

#include "core/managers.h"
#include "engine/core/log.h"
#include "engine/skeleton/skeleton_library.h"
#include "screens/cut_scenes/cut_scene_support.h"
#include "toolkit/multiplier_text.h"
#include "toolkit/ui/text_label_extensions.h"

namespace Scripts::UI {

void VidlingUpgradeWindow::Initialize() {
  Window::Initialize();
  fadedIn_ = bannerFadedIn_ = false;
  Engine::Handle<VidlingUpgradeWindow> self(this);
  // Dropping the old token first keeps one listener however often Initialize runs, so a hide is
  // not answered twice.
  OnHide -= hideToken_;
  hideToken_ = OnHide += [self] {
    if (VidlingUpgradeWindow* window = self.Get()) CutScenes::FireOnce(window->onDone);
  };
  BindAnimation();
}

void VidlingUpgradeWindow::BindAnimation() {
  // Runs from Initialize and again before each scene, which gives a skeleton that was not ready
  // another try. Both callbacks are assigned, not added, so binding again replaces them.
  Engine::SkeletonGraphic* scene = Animation.Get();
  if (!scene || (!scene->IsValid() && !scene->Initialize())) return;
  Engine::Handle<VidlingUpgradeWindow> self(this);
  Engine::Skeletal::AnimationState* state = scene->GetAnimationState();
  state->Complete = [self](Engine::Skeletal::TrackEntry&) {
    // A finished scene in a closed window (made ready, not shown) closes nothing.
    if (VidlingUpgradeWindow* window = self.Get(); window && window->IsOpen) window->Hide();
  };
  state->Event = [self](Engine::Skeletal::TrackEntry&, const Engine::Skeletal::EventKey&, std::string_view name) {
    if (VidlingUpgradeWindow* window = self.Get()) window->HandleEvent(name);
  };
}

void VidlingUpgradeWindow::UpdateIfOpen(float dt) {
  Window::UpdateIfOpen(dt);
  if (Engine::BoneRotationOverride* ray = RayBone.Get())
    ray->SetRotation(CutScenes::TurnRay(ray->Rotation, RayBoneDegreesPerSecond, dt));
}

void VidlingUpgradeWindow::BackgroundClicked() {
  // A tap does not hide the window itself: it lets the frozen scene run on to its end, where
  // Complete hides it. Taps before the prompt are ignored.
  if (!CanClose) return;
  CutScenes::SetTimeScale({Animation.Get(), Vidling.Get()}, 1);
  CutScenes::FadeTo(TapToContinue.Get(), 0, CutScenes::PromptOutSeconds);
}

void VidlingUpgradeWindow::StartAnimation(const ItemInstance& item, std::function<void()> done) {
  CanClose = false;
  currentVidling = item;
  onDone = std::move(done);
  // Each cut-scene starts with everything hidden, whatever the last one's
  // events left behind.
  fadedIn_ = bannerFadedIn_ = false;
  BindAnimation();
  CutScenes::PlayFromStart(Animation.Get());

  // The rank has already risen: the level before it is the rank itself.
  level = item.Rank + 1;
  // Ranks count from zero and levels from one. With Rank 4 the label starts at "4", and
  // LevelNumberIncrease later writes level, which is 5.
  if (LevelText) LevelText->SetText(std::to_string(item.Rank));

  const Managers* managers = Managers::Instance();
  affectName_ = managers ? managers->GetAffectName(item.Definition) : std::string();
  if (BannerIcon) {
    Engine::SpritePtr icon = managers ? managers->GetAffectIcon(item.Definition) : nullptr;
    BannerIcon->GetSceneObject()->SetActive(icon != nullptr);
    BannerIcon->SetSprite(std::move(icon));
  }
  if (BannerText) Orrindale::TextLabelExtensions::Replace(BannerText.Get(), {{"{vidling}", item.Definition.DisplayName}});

  const ItemInstance::AffectChange change = item.GetDefinitionAffectChange();
  Icon = change.IconTag;
  NewMultiplier = change.After;
  FillDetails(Orrindale::Orr::FormatMultiplier(change.Before) + "x");

  ShowVidling(item.Definition.SkinName);
  CutScenes::MakeTransparent({LevelText.Get(), BannerText.Get(), BannerIcon.Get(), Vidling.Get(), TapToContinue.Get(),
                              DetailsText.Get()});
}

void VidlingUpgradeWindow::ShowVidling(const std::string& skin) {
  Engine::SkeletonGraphic* figure = Vidling.Get();
  if (!figure) return;
  if (!figure->IsValid()) {
    figure->SkeletonDataName = VidlingSkeleton;
    if (!figure->Initialize()) return;
  }
  Engine::Skeletal::Skeleton* skeleton = figure->GetSkeleton();
  // A definition naming a skin the skeleton lacks still shows a figure.
  if (!skin.empty() && !skeleton->SetSkin(skin))
    Engine::Log::Warning("Vidling skin " + skin + " is not in the skeleton " + VidlingSkeleton);
  // Reset after the skin is chosen, so the figure does not keep the pose it was left in. TimeScale
  // goes back to 1 because the last tap prompt may have left it at 0.
  skeleton->SetToSetupPose();
  figure->TimeScale = 1;
  figure->GetAnimationState()->SetAnimation(0, VidlingAnimation, true);
  figure->ApplyPose();
}

void VidlingUpgradeWindow::FillDetails(const std::string& mult) {
  if (!DetailsText) return;
  Orrindale::TextLabelExtensions::Replace(DetailsText.Get(), {{"{affect}", affectName_}, {"{mult}", mult}, {"{icon}", Icon}});
}

void VidlingUpgradeWindow::HandleEvent(std::string_view name) {
  using namespace CutScenes;
  if (name == "TapToContinue") {
    SetTimeScale({Animation.Get(), Vidling.Get()}, 0);
    CanClose = true;
    FadeTo(TapToContinue.Get(), 1, PromptInSeconds);
  } else if (name == "LevelNumberFade_START") {
    // The same event serves both directions: the flag remembers whether the group is in view, so
    // one firing fades it in and the next fades it out.
    FadeToggle(fadedIn_, {Vidling.Get(), LevelText.Get(), DetailsText.Get()});
  } else if (name == "LevelNumberIncrease") {
    if (LevelText) LevelText->SetText(std::to_string(level));
    FillDetails("<size=120%><color=green>" + Orrindale::Orr::FormatMultiplier(NewMultiplier) + "x</color></size>");
  } else if (name == "BannerTextFade_START") {
    FadeToggle(bannerFadedIn_, {BannerText.Get(), BannerIcon.Get()});
  }
  // "LevelNumberFade_END", "BannerTextFade_END" and any other: nothing.
}

}  // namespace Scripts::UI
