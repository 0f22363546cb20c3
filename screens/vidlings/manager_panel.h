#pragma once
// ManagerPanel: the vidlings tab page, one card per vidling of the world.
// Owned vidlings come first in unlock order, then the "locked" title, then the
// vidlings not hired yet, greyed out. The cards come from the object pool once,
// at set-up; a refresh re-fills and re-orders them and creates nothing.
#include <vector>

#include "core/item_instance.h"
#include "engine/core/handle.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_label.h"
#include "screens/pages/panel.h"
#include "toolkit/event.h"

namespace Scripts::UI {

class ManagerCard;

class ManagerPanel : public Panel {
  VH_COMPONENT(ManagerPanel, Panel)

 public:
  Engine::Handle<Engine::TextLabel> TitleText;
  Engine::Handle<Engine::SceneObject> Content;
  Engine::Handle<Engine::ScrollView> Scroller;
  // Card i shows Managers.AllManagers[i].
  std::vector<Engine::Handle<ManagerCard>> ManagerUIs;
  Engine::Handle<Engine::SceneObject> LockedTitleTemplate;
  Engine::Handle<Engine::SceneObject> LockedTitle;
  // The card the pool copies.
  Engine::Handle<Engine::SceneObject> CardTemplate;
  // Copies of the card kept in the pool for the list and the other screens.
  static constexpr int PooledCards = 50;

  // Binds the page, subscribes to rank-ups, takes one pooled card per vidling and refreshes.
  void Initialize() override;
  void OnShow() override { Refresh(); }
  // Re-sorts and re-fills every card.
  void Refresh();
  // Re-fills the one card of this item; nothing when it has no card.
  void RefreshManager(const ItemInstance& item);
  // The world is going: stop listening to rank-ups.
  void CleanUp();
  void OnDestroy() override;

  // Owned vidlings of this world in the last refresh.
  int OwnedCount() const { return owned_; }

  // Lays out the page in code: title, scroll view, card grid, the locked
  // title and the card template.
  static void BuildPage(ManagerPanel& panel);

 private:
  void ReturnCards();
  Orrindale::ListenerToken rankedUp_;
  int owned_ = 0;
};

}  // namespace Scripts::UI
