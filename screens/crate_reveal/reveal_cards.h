#pragma once
// The cards of the crate reveal. The reveal handles them all through
// CardUi (the object it fades and moves into the overview grid, and the rect
// the grid scales), so currency, item and display cards share the show.
//
// Item cards serve vidlings, businesses and gear alike: the reveal takes
// vidling and business cards from the object pool and makes a gear card for
// each gear revealed.
#include <optional>
#include <string>

#include "core/item_instance.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "presentation/effects/sheen_controller.h"

namespace Scripts::CrateReveal {

struct CardUi {
  Engine::Handle<Engine::CanvasGroup> Group;
  Engine::Handle<Engine::SceneObject> Container;
  Engine::SceneObject* Root() const { return Group ? Group->GetSceneObject() : nullptr; }
};

// A currency reward. Bound by child name; reused by position across reveals.
struct CurrencyCard {
  CardUi Ui;
  Engine::Handle<Engine::SceneObject> Parent;
  Engine::Handle<Engine::TextLabel> Name;
  Engine::Handle<Engine::Image> CurrencyIcon;
  Engine::Handle<Engine::Image> Background;
  Engine::Handle<Engine::Image> CurrencyFrame;
  Engine::Handle<Engine::TextLabel> Amount;
  Engine::Handle<Engine::SceneObject> AmountBg;
  // Binds the named children of a card object; false when one is missing.
  bool Bind(Engine::SceneObject* card);
};

// A reward that is no inventory item (a house of the trophy road).
struct DisplayItemCard {
  CardUi Ui;
  Engine::Handle<Engine::SceneObject> Parent;
  Engine::Handle<Engine::TextLabel> Name;
  Engine::Handle<Engine::Image> Icon;
  Engine::Handle<Engine::Image> Background;
  Engine::Handle<Engine::Image> Card;
  bool Bind(Engine::SceneObject* card);
};

// A vidling, business or gear card with its rank progress.
class GearItemCard : public Engine::Component {
  VH_COMPONENT(GearItemCard, Engine::Component)

 public:
  Engine::Handle<Engine::SceneObject> Parent;
  std::optional<ItemInstance> Gear;  // a copy: the inventory may move its instances
  Engine::Handle<Engine::CanvasGroup> group;
  Engine::Handle<Engine::SceneObject> Background;
  Engine::Handle<Engine::Image> Icon;
  Engine::Handle<Engine::Image> GeneratorIcon;
  Engine::Handle<Engine::TextLabel> Rank;
  Engine::Handle<Engine::TextLabel> Name;
  Engine::Handle<Engine::Image> AmountBg;
  Engine::Handle<Engine::TextLabel> Amount;
  Engine::Handle<Engine::Image> ProgressFill;
  Engine::Handle<Engine::SceneObject> ProgressBar;  // the bar's frame
  Engine::Handle<Engine::TextLabel> ProgressText;
  Engine::Handle<Engine::Image> Card;  // the rarity frame
  Engine::Handle<Engine::SceneObject> RankBg;
  Engine::Color ProgressBarComplete{1.0f, 0.75f, 0.12f, 1};
  Engine::Color ProgressBarIncomplete{0.30f, 0.80f, 0.25f, 1};
  SheenController::SheenConfig SheenConfig{3, 0.75f, 0.6f, 50, -0.4f, 100};
  bool CancelAnimation = false;

  CardUi Ui() const { return {group, Background}; }
  void Init();
  // Fills the card; `amount` is the count shown ("x{amount}") and taken off the bar.
  void SetGear(const ItemInstance& gear, bool showProgress, int amount);
  // Runs the bar from `oldNumber` to `newNumber` spare cards; CancelAnimation ends it at once.
  Engine::Routine AnimateProgression(int oldNumber, int newNumber, float time);
  bool SheenRunning() const { return sheen_ != nullptr; }
  // The fill last shown (0 to 1).
  float Fill() const { return fill_; }

 private:
  void ShowFill(float fill);
  void RemoveSheen();
  void AddSheen();
  bool initted_ = false;
  SheenController::SheenHandle sheen_;
  float fill_ = 0;
  std::string scratch_;
};

// Card frame colour by rarity.
Engine::Color RarityColour(Scripts::Rarity rarity);

}  // namespace Scripts::CrateReveal
