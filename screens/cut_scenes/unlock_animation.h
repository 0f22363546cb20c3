#pragma once
// UnlockAnimation: the cut-scene of a vidling or gear item owned for the
// first time. It listens to the inventory; each new item joins a queue, and
// the queue plays one cut-scene per item, in the order they came, once no
// prestige is running and no window is open. Each freezes at the tap prompt
// until the player taps; after each, the games page celebrates the rooms
// the item boosts.
#include <deque>
#include <functional>
#include <string>

#include "core/item_instance.h"
#include "engine/core/routine.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"
#include "toolkit/event.h"

namespace Scripts::UI {

class UnlockAnimation : public Window {
  VH_COMPONENT(UnlockAnimation, Window)

 public:
  Engine::Handle<Engine::SkeletonGraphic> Base;
  Engine::Handle<Engine::TextLabel> BannerText;  // template with "{vidling}"
  Engine::Handle<Engine::TextLabel> DescriptionText;
  Engine::Handle<Engine::TextLabel> TapToContinue;
  Engine::Handle<Engine::Image> UnlockedImage;
  Engine::Handle<Engine::BoneRotationOverride> RayBone;
  float RayBoneDegreesPerSecond = 40;
  // The names here are the ones the window fills.
  std::string VidlingDescription = "Boosts {affect}!\n{icon} {mult}";
  std::string GearDescription = "Boosts {affect}!\n{icon} {mult}";
  VH_FIELDS(UnlockAnimation, RayBoneDegreesPerSecond, VidlingDescription, GearDescription)

  std::function<void()> OnComplete;
  bool CanClose = false;

  void Initialize() override;
  void UpdateIfOpen(float dt) override;
  void BackgroundClicked() override;
  void CleanUp() override;

  // Plays the cut-scene with these texts and picture; showing the window is the caller's.
  void Display(const std::string& name, const std::string& description, Engine::SpritePtr unlockSprite);
  // The inventory's report of added cards: a first card of a vidling or gear
  // item queues its cut-scene; anything else is left alone.
  void ItemAdded(const std::string& id, int amount);
  // The description of a newly owned item, as the cut-scene shows it.
  std::string DescriptionFor(const ItemInstance& item) const;

  // One of the scene's named events.
  void HandleEvent(std::string_view name);

  // Items waiting for their cut-scene, first to play first. It outlives a
  // prestige's world reload, so a card that arrives just before still plays.
  static std::deque<std::string>& Pending();
  bool Draining() const { return drainer_.IsRunning(); }
  // The item whose cut-scene plays or played last ("" before the first).
  const std::string& CurrentItem() const { return current_; }

  bool BannerShown() const { return bannerShown_; }
  bool DescriptionShown() const { return descriptionShown_; }
  bool ImageShown() const { return imageShown_; }

  static UnlockAnimation* Build(Engine::SceneObject* windowLayer);

  // Opens the window for the first queued item that is still owned; false
  // when none is left. The queue's routine calls it when nothing blocks.
  bool PlayNextForQueue();

 private:
  void BindBase();
  void StartDraining();
  bool bannerShown_ = false, descriptionShown_ = false, imageShown_ = false;
  Orrindale::ListenerToken itemAddedToken_;
  Engine::RoutineHandle drainer_;
  std::string current_;
};

}  // namespace Scripts::UI
