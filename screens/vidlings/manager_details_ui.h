#pragma once
// ManagerDetailsUI: the details window of one owned vidling or game card,
// where the player ranks it up. It shows the card, what it boosts, its level,
// its view and time multipliers now and after the next rank and the cards it
// has toward that rank. The rank-up button spends cards and the world's
// secondary currency through Managers::RankUpItem, offers the missing cards
// or points to the shop; after a rank-up it plays the cut-scene, switches to
// the games page and celebrates the rooms the card boosts.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/item_instance.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts::UI {

class ManagerCard;

class ManagerDetailsUI : public Window {
  VH_COMPONENT(ManagerDetailsUI, Window)

 public:
  // The item shown; it stays set after the window closes.
  std::optional<ItemInstance> CurrentManager;

  std::string ChangeViewText =
      "<size=50>{currencySprite}</size>{amount}x <sprite name=Arrow2> <size=50>{currencySprite}</size>{nextAmount}x"
      "<size=35><sprite name=Upgrade>";
  std::string NoChangeViewText = "<size=50>{currencySprite}</size>{amount}x";
  std::string ChangeTimeText =
      "<size=50><sprite name=Hourglass></size>{amount}x <sprite name=Arrow2> <size=50><sprite name=Hourglass></size>"
      "{nextAmount}x<size=35><sprite name=Upgrade>";
  std::string NoChangeTimeText = "<size=50><sprite name=Hourglass></size>{amount}x";
  VH_FIELDS(ManagerDetailsUI, ChangeViewText, NoChangeViewText, ChangeTimeText, NoChangeTimeText)

  Engine::Handle<ManagerCard> Manager;
  Engine::Handle<Engine::TextLabel> DisplayName, VidlingName, AutomationText, Rarity, RankText, ViewMultiplier,
      TimeMultiplier, ProgressBarText, RankUpButtonText, MaxLevel, GeneratorText;
  Engine::Handle<Engine::Image> TargetIcon;
  // Its right anchor is the fill.
  Engine::Handle<Engine::SceneObject> ProgressBarFill;
  // Holds the next-rank content.
  Engine::Handle<Engine::SceneObject> NotMaxLevel;
  Engine::Handle<Orrindale::OrrButton> RankUpButton, Close, LinkbackButton;
  // The rank-up button's face while it can and cannot be pressed (unset: unchanged).
  Engine::SpritePtr RankUpFace, RankUpFaceDisabled;

  void Initialize() override;
  // Sets the rank-up button's state while open.
  void UpdateIfOpen(float dt) override;
  void BackgroundClicked() override;

  // Fills the window for this item; the caller shows it.
  void SetData(const ItemInstance& item);
  // The rank-up button's tap.
  void RankUpTapped();
  // The link-back button's tap: opens the card's web page.
  void LinkbackTapped();

  // Whether the rank-up button can be pressed for what is shown now.
  bool CanRankUp() const;
  // A short Epic card (or Legendary, unless the settings price its cards)
  // can only be ranked with cards from crates: its button says so.
  static bool CardsMustBeFound(const ItemInstance& item);
  // True while the shop tab can be opened.
  static bool ShopAvailable();
  // Only web pages may leave the game through the link-back button.
  static bool IsWebAddress(std::string_view url);

  // Opens the window for an owned item; nullptr when the world has no such window.
  static ManagerDetailsUI* Open(const ItemInstance& item);
  static ManagerDetailsUI* Build(Engine::SceneObject* windowLayer);

 private:
  // The owned instance behind CurrentManager (the rank-up changes that one).
  ItemInstance* OwnedInstance() const;
  void ApplyRankUpButtonState();
  void AfterVidlingCutScene(double oldTime, double oldView);
  void AfterGameCutScene(double oldTime, double oldView);
  // True when the cut-scene was started (or skipped for want of a window).
  bool StartGameCutScene(const ItemInstance& item, double oldTime, double oldView);
  void ShowGamesPage();

  // Set by the rank-up tap until the window is filled again, so a second tap
  // in the same frames cannot spend twice.
  bool rankUpPending_ = false;
};

}  // namespace Scripts::UI
