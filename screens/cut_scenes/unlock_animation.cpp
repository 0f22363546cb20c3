#include "screens/cut_scenes/unlock_animation.h"

#include <algorithm>
#include <utility>

#include "core/inventory.h"
#include "core/managers.h"
#include "core/prestige.h"
#include "engine/core/log.h"
#include "screens/cut_scenes/cut_scene_support.h"
#include "screens/cut_scenes/unlock_rooms_animation.h"
#include "screens/hud/main_ui.h"
#include "screens/window_manager.h"
#include "toolkit/multiplier_text.h"
#include "toolkit/ui/text_label_extensions.h"

namespace Scripts::UI {

namespace {

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// A cut-scene waits while a prestige runs or any window is open (its own included).
bool MustWait() {
  const Prestige* prestige = Prestige::Instance();
  const WindowManager* manager = WindowManager::Instance();
  return (prestige && prestige->PrestigeInProgress) || !manager || manager->AnyWindowOpen();
}

Engine::Routine Drain(Engine::Handle<UnlockAnimation> self) {
  while (!UnlockAnimation::Pending().empty()) {
    // Its own window counts even when the layer did not register it.
    co_await Engine::Wait::While([self] {
      const UnlockAnimation* window = self.Get();
      return MustWait() || (window && window->IsOpen);
    });
    UnlockAnimation* window = self.Get();
    if (!window) co_return;
    // Each cut-scene opens the window, so the next waits for it to close.
    window->PlayNextForQueue();
  }
}

}  // namespace

std::deque<std::string>& UnlockAnimation::Pending() {
  static std::deque<std::string> pending;
  return pending;
}

void UnlockAnimation::Initialize() {
  Window::Initialize();
  bannerShown_ = descriptionShown_ = imageShown_ = false;
  if (Inventory* inventory = Inventory::Instance()) {
    inventory->ItemAddedToInventory -= itemAddedToken_;
    Engine::Handle<UnlockAnimation> self(this);
    itemAddedToken_ = inventory->ItemAddedToInventory += [self](const std::string& id, int amount) {
      if (UnlockAnimation* window = self.Get()) window->ItemAdded(id, amount);
    };
  }
  BindBase();
  // Cards that came while the last world was going.
  if (!Pending().empty()) StartDraining();
}

void UnlockAnimation::CleanUp() {
  Window::CleanUp();
  if (Inventory* inventory = Inventory::Instance()) inventory->ItemAddedToInventory -= itemAddedToken_;
  itemAddedToken_ = {};
  // A prestige's reload keeps the queue for the next world; any other end of
  // the world (a restart, another account) drops it.
  const Prestige* prestige = Prestige::Instance();
  if (!prestige || !prestige->PrestigeInProgress) Pending().clear();
}

void UnlockAnimation::BindBase() {
  Engine::SkeletonGraphic* scene = Base.Get();
  if (!scene || (!scene->IsValid() && !scene->Initialize())) return;
  Engine::Handle<UnlockAnimation> self(this);
  Engine::Skeletal::AnimationState* state = scene->GetAnimationState();
  state->Complete = [self](Engine::Skeletal::TrackEntry&) {
    UnlockAnimation* window = self.Get();
    // A finished scene in a closed window (made ready, not shown) closes nothing.
    if (!window || !window->IsOpen) return;
    window->Hide();
    CutScenes::FireOnce(window->OnComplete);
  };
  state->Event = [self](Engine::Skeletal::TrackEntry&, const Engine::Skeletal::EventKey&, std::string_view name) {
    if (UnlockAnimation* window = self.Get()) window->HandleEvent(name);
  };
}

void UnlockAnimation::UpdateIfOpen(float dt) {
  Window::UpdateIfOpen(dt);
  if (Engine::BoneRotationOverride* ray = RayBone.Get())
    ray->SetRotation(CutScenes::TurnRay(ray->Rotation, RayBoneDegreesPerSecond, dt));
}

void UnlockAnimation::BackgroundClicked() {
  if (!CanClose) return;
  CutScenes::SetTimeScale({Base.Get()}, 1);
  CutScenes::FadeTo(TapToContinue.Get(), 0, CutScenes::PromptOutSeconds);
}

void UnlockAnimation::Display(const std::string& name, const std::string& description, Engine::SpritePtr unlockSprite) {
  CutScenes::MakeTransparent({BannerText.Get(), DescriptionText.Get(), UnlockedImage.Get(), TapToContinue.Get()});
  if (BannerText) Orrindale::TextLabelExtensions::Replace(BannerText.Get(), {{"{vidling}", name}});
  if (DescriptionText) DescriptionText->SetText(description);
  if (UnlockedImage) {
    UnlockedImage->GetSceneObject()->SetActive(unlockSprite != nullptr);
    UnlockedImage->SetSprite(std::move(unlockSprite));
  }
  // Each cut-scene starts with everything hidden, whatever the last one's
  // events left behind.
  bannerShown_ = descriptionShown_ = imageShown_ = false;
  BindBase();
  CutScenes::PlayFromStart(Base.Get());
  CanClose = false;
}

void UnlockAnimation::ItemAdded(const std::string& id, int amount) {
  Inventory* inventory = Inventory::Instance();
  const ItemInstance* item = inventory ? inventory->GetItem(id) : nullptr;
  // Only the first cards of a vidling or gear item: further cards and game
  // cards have no cut-scene.
  if (!item || amount != item->ItemCount || item->Definition.Type == ItemType::Business) return;
  Engine::Log::Info("New Manager/Gear!");
  std::deque<std::string>& pending = Pending();
  if (std::find(pending.begin(), pending.end(), id) == pending.end()) pending.push_back(id);
  // Ready in the scene but invisible and inert until its turn; an open
  // cut-scene is left as it is.
  if (!IsOpen && !GetSceneObject()->ActiveSelf())
    if (WindowManager* manager = WindowManager::Instance()) manager->EnableWindowForUse(this);
  StartDraining();
}

void UnlockAnimation::StartDraining() {
  if (drainer_.IsRunning()) return;
  Engine::Component* host = MainUI::Instance();
  if (!host || !host->GetSceneObject()->ActiveInHierarchy()) host = WindowManager::Instance();
  if (!host || !host->GetSceneObject()->ActiveInHierarchy()) return;
  drainer_ = host->StartRoutine(Drain(Engine::Handle<UnlockAnimation>(this)));
}

bool UnlockAnimation::PlayNextForQueue() {
  Inventory* inventory = Inventory::Instance();
  std::deque<std::string>& pending = Pending();
  while (!pending.empty()) {
    const std::string id = std::move(pending.front());
    pending.pop_front();
    const ItemInstance* owned = inventory ? inventory->GetItem(id) : nullptr;
    // Gone since it was queued (another world's item after a reload).
    if (!owned || owned->Definition.Type == ItemType::Business) continue;
    const ItemInstance item = *owned;
    current_ = id;
    Show(true);
    OnComplete = [item] { UnlockRooms::Start(item); };
    Engine::SpritePtr picture;
    if (const Managers* managers = Managers::Instance())
      if (const ItemIcons* icons = managers->GetIcons(item.Definition.Id.empty() ? id : item.Definition.Id))
        picture = item.Definition.Type == ItemType::Manager ? icons->FullIcon : icons->Icon;
    Display(item.Definition.DisplayName, DescriptionFor(item), std::move(picture));
    return true;
  }
  return false;
}

std::string UnlockAnimation::DescriptionFor(const ItemInstance& item) const {
  std::string text = item.Definition.Type == ItemType::Manager ? VidlingDescription : GearDescription;
  const ItemInstance::AffectChange change = item.GetDefinitionAffectChange();
  const Managers* managers = Managers::Instance();
  ReplaceAll(text, "{affect}", managers ? managers->GetAffectName(item.Definition) : item.Definition.AffectId);
  ReplaceAll(text, "{mult}", Orrindale::Orr::FormatMultiplier(change.After) + "x");
  ReplaceAll(text, "{icon}", change.IconTag);
  return text;
}

void UnlockAnimation::HandleEvent(std::string_view name) {
  using namespace CutScenes;
  if (name == "BannerTextFade_START") {
    FadeToggle(bannerShown_, {BannerText.Get()});
  } else if (name == "DetailTextFade_START") {
    FadeToggle(descriptionShown_, {DescriptionText.Get()});
  } else if (name == "UnlockableFade_START") {
    FadeToggle(imageShown_, {UnlockedImage.Get()});
  } else if (name == "TapToContinue") {
    CanClose = true;
    SetTimeScale({Base.Get()}, 0);
    FadeTo(TapToContinue.Get(), 1, PromptInSeconds);
  }
  // The "_END" events and any other: nothing.
}

}  // namespace Scripts::UI
