#pragma once
// ManagerCard: the card of a vidling, a game or a piece of gear, shared by
// every screen that shows one. ManagerCardFlags tells a card how to show
// itself; the presets name the looks the screens use.
#include <optional>

#include "backend/config/item_definition.h"
#include "core/item_instance.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "toolkit/ui/orr_button.h"
#include "toolkit/ui/ui_services.h"

namespace Scripts::UI {

struct ManagerCardFlags {
  int32_t AmountReceived = -1;
  int32_t CountOverride = -1;
  bool EnableBackgroundButton = true;
  bool EnableProgressBar = true;
  bool ForceShowUnlocked = false;
  bool ForceShowLocked = false;
  bool EventCard = false;
  bool UseInCardAmount = false;
  bool ShowLevel = true;

  static ManagerCardFlags Default();
  static ManagerCardFlags ItemAmount(int32_t count);
  static ManagerCardFlags ItemCount(int32_t count);
  static ManagerCardFlags NoNew();
  static ManagerCardFlags NoProgress();
  static ManagerCardFlags ShopSingleItem(int32_t count);
  static ManagerCardFlags DailyDealItem(int32_t count, bool purchased);
  static ManagerCardFlags ModalCard();
};

class ManagerCard : public Engine::Component {
  VH_COMPONENT(ManagerCard, Engine::Component)

 public:
  std::optional<ItemInstance> Manager;
  Configs::ItemDefinition Definition;
  Orrindale::ISheenService::Config SheenConfig{50, 0.6f, 30, 0.75f};
  Orrindale::ISheenService::SheenId s = 0;
  bool CancelAnimation = false;

  Engine::Handle<Engine::Image> Background;
  Engine::Handle<Orrindale::OrrButton> BackgroundButton;
  Engine::Handle<Engine::CanvasGroup> MainContent, LockedContent;
  Engine::Handle<Engine::Image> Card, ManagerIcon, BusinessIcon, GeneratorIcon;
  Engine::Handle<Engine::TextLabel> Name, Rank, UnlockLevel, Amount, Amount2, ProgressText;
  Engine::Handle<Engine::Image> AmountBg, AmountBgInCard, ProgressFill;
  Engine::Handle<Engine::SceneObject> Lock, RankBg;
  Engine::SpritePtr ProgressBarComplete, ProgressBarIncomplete;

  // A card for a bare definition: no ownership check, no progress, no item.
  void SetManager(const Configs::ItemDefinition& definition, ManagerCardFlags flags);
  // A card for an item: the owned look with rank and progress, or the locked look.
  void SetManager(const ItemInstance& item, ManagerCardFlags flags);
  // The locked look of the current definition (grey icon; lock and "Level N"
  // while the player's prestige is below the unlock level).
  void SetLocked();
  // Runs the progress text and bar from `oldNumber` to `newNumber` cards over
  // `time` seconds; the caller starts it on a routine host. CancelAnimation
  // ends it early (at the final state when the item needs cards).
  Engine::Routine AnimateProgression(int oldNumber, int newNumber, float time);

  Engine::CanvasGroup* Group() { return group_.Get(); }
  Engine::SceneObject* Container() { return Background ? Background->GetSceneObject() : GetSceneObject(); }
  bool SheenRunning() const { return s != 0; }
  // The bar's fill last shown (0 to 1).
  float Fill() const { return fill_; }

  // Builds a card's widgets under `parent` (size 420 x 560).
  static ManagerCard* Build(Engine::SceneObject* parent, const std::string& name);

  // A copy of a card (a pooled copy of a template) finds its own widgets by name.
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Bind();
  void ShowDefinition(const Configs::ItemDefinition& definition, const ManagerCardFlags& flags);
  void Tapped();
  void ShowFill(float fill);
  void RemoveSheen();
  void AddSheen();
  Engine::Handle<Engine::CanvasGroup> group_;
  // The object whose widgets the handles point to; a clone still names its template's.
  const Engine::SceneObject* boundTo_ = nullptr;
  float fill_ = 0;
};

}  // namespace Scripts::UI
