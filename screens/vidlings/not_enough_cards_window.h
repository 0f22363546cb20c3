#pragma once
// NotEnoughCardsWindow: offers to buy the cards a vidling or game lacks for
// its next rank with the game settings' card currency. Yes takes the price on
// the device, asks the server for the cards behind the busy window, and adds
// them only once the server has granted them; a refusal gives the price back.
#include <functional>
#include <optional>
#include <string>

#include "core/item_instance.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts::UI {

class NotEnoughCardsWindow : public Window {
  VH_COMPONENT(NotEnoughCardsWindow, Window)

 public:
  std::optional<ItemInstance> CurrentItem;
  int32_t AmountNeeded = 0;
  std::function<void()> OnDone;

  Engine::Handle<Engine::TextLabel> ProgressText, CardCountText, CurrentLevel, NextLevel, YesText;
  Engine::Handle<Engine::SceneObject> ProgressFill;
  Engine::Handle<Engine::Image> Icon;
  Engine::Handle<Orrindale::OrrButton> YesButton, NoButton, Close;

  void Initialize() override;
  void BackgroundClicked() override { Hide(); }

  // Fills the window; the caller has shown it. onDone runs after a confirmed purchase.
  // An item with no next rank, with enough cards, or whose cards are not for
  // sale logs an error and closes the window.
  void SetData(const ItemInstance& item, std::function<void()> onDone);
  // The Yes button.
  void Purchase();
  // The price of one card of CurrentItem; none when its cards are not for sale.
  std::optional<int64_t> GetCurrencyPer() const;
  // A purchase was sent and its answer has not come yet.
  bool Pending() const { return pending_; }

  // Builds the window in the world's window layer.
  static NotEnoughCardsWindow* Build(Engine::SceneObject* windowLayer);

 private:
  bool pending_ = false;
};

}  // namespace Scripts::UI
