/*
 * Shows the world's vidlings as a grid of pooled cards, where the card at index i stands for
 * definition i of the managers' list. BuildPage makes the content object and the templates, so it
 * has to run before Initialize, which takes the cards and ends in a full refresh. Refresh fills
 * cards by index but sorts them only through sibling order, so the index pairing survives every
 * re-sort. A rank-up takes the shorter path and re-fills a single card in place.
 */
#include "screens/vidlings/manager_panel.h"

#include <fmt/format.h>

#include "core/inventory.h"
#include "core/managers.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "screens/cards/manager_card.h"
#include "screens/overlays/overlay_art.h"
#include "screens/ui/widget_factory.h"
#include "screens/vidlings/card_grid_layout.h"
#include "toolkit/object_pool.h"

namespace Scripts::UI {

namespace {

// The result points into the given vector, so it holds only until that vector changes; null means
// the vidling is not owned.
const ItemInstance* FindOwned(const std::vector<ItemInstance>& owned, const std::string& id) {
  for (const ItemInstance& item : owned)
    if (item.ItemId == id) return &item;
  return nullptr;
}

}  // namespace

void ManagerPanel::Initialize() {
  Panel::Initialize();
  Managers* managers = Managers::Instance();
  // The token doubles as a subscribed flag: a second Initialize without a CleanUp in between must
  // not add a second listener.
  if (managers && !rankedUp_) {
    Engine::Handle<ManagerPanel> self(this);
    rankedUp_ = managers->ManagerRankedUp += [self](ItemInstance& item) {
      if (self) self->RefreshManager(item);
    };
  }
  // Cards from an earlier Initialize go back first. Otherwise the loop below would append a second
  // set and card i would no longer match definition i.
  ReturnCards();
  Orrindale::ObjectPool* pool = Orrindale::ObjectPool::Instance();
  if (pool && CardTemplate) pool->PreparePool(CardTemplate, PooledCards);
  if (managers && Content) {
    ManagerUIs.reserve(managers->AllManagers.size());
    for (size_t i = 0; i < managers->AllManagers.size(); ++i) {
      Engine::SceneObject* copy = pool && CardTemplate ? pool->Get(CardTemplate) : nullptr;
      ManagerCard* card = copy ? copy->GetComponent<ManagerCard>() : nullptr;
      if (!card) {
        Engine::Log::Error("The vidlings page has no card template to take its cards from");
        // Stopping here leaves the card list shorter than the definitions, which Refresh allows
        // for by checking both lengths.
        break;
      }
      copy->SetParent(Content.Get());
      copy->SetActive(true);
      ManagerUIs.emplace_back(card);
    }
  }
  // The title is made once and kept, so a repeated Initialize re-uses it while the cards are taken
  // anew.
  if (!LockedTitle && LockedTitleTemplate && Content) {
    const std::string name = "LockedTitle";
    LockedTitle = Engine::Scene::Instantiate(*LockedTitleTemplate, Content.Get(), &name);
    LockedTitle->SetActive(true);
  }
  Refresh();
}

void ManagerPanel::Refresh() {
  Managers* managers = Managers::Instance();
  const Inventory* inventory = Inventory::Instance();
  // The inventory's list is shared with the rest of the game and is only read
  // here: the cards follow the world's definitions, already in unlock order.
  static const std::vector<ItemInstance> none;
  // Binding to a lasting empty list lets a missing inventory read as nothing owned, without
  // copying the real list.
  const std::vector<ItemInstance>& owned = inventory ? inventory->PlayerManagerInventory : none;
  // A missing manager gives zero, so the loop that reads its definitions does not run.
  const size_t total = managers ? managers->AllManagers.size() : 0;
  const ManagerCardFlags flags = ManagerCardFlags::Default();
  int ownedCount = 0;
  bool anyLocked = false;
  for (size_t i = 0; i < total && i < ManagerUIs.size(); ++i) {
    ManagerCard* card = ManagerUIs[i].Get();
    if (!card) continue;
    Engine::SceneObject* object = card->GetSceneObject();
    object->Rect.LocalScale = {1, 1, 1};
    const Configs::ItemDefinition& definition = managers->AllManagers[i];
    if (const ItemInstance* item = FindOwned(owned, definition.Id)) {
      card->SetManager(*item, flags);
      // Owned cards fill the front slots in definition order. With A, B, C, D and only B and D
      // owned, B goes to 0 and D to 1, then the title to 2, giving B, D, title, A, C.
      object->SetSiblingIndex(ownedCount);
      ++ownedCount;
    } else {
      card->SetManager(definition, flags);
      card->SetLocked();
      anyLocked = true;
    }
  }
  if (LockedTitle) {
    LockedTitle->SetSiblingIndex(ownedCount);
    // The title shows only while at least one card is locked; with everything owned it is switched
    // off.
    if (LockedTitle->ActiveSelf() != anyLocked) LockedTitle->SetActive(anyLocked);
  }
  owned_ = ownedCount;
  // Only this world's vidlings count: the list may still hold another world's.
  if (TitleText) TitleText->SetText(fmt::format("Vidlings: {}/{}", ownedCount, total));
}

// Finds the card by the id of the definition it holds. Neither the order nor the owned count
// changes here, so a newly hired vidling needs a full Refresh to leave the locked group.
void ManagerPanel::RefreshManager(const ItemInstance& item) {
  for (const auto& handle : ManagerUIs) {
    ManagerCard* card = handle.Get();
    if (card && card->Definition.Id == item.ItemId) {
      card->SetManager(item, ManagerCardFlags::Default());
      return;
    }
  }
}

void ManagerPanel::CleanUp() {
  if (rankedUp_)
    if (Managers* managers = Managers::Instance()) managers->ManagerRankedUp -= rankedUp_;
  // Clearing the token makes a second call, such as the one from OnDestroy, do nothing, and lets a
  // later Initialize subscribe again.
  rankedUp_ = {};
}

void ManagerPanel::OnDestroy() {
  CleanUp();
  Panel::OnDestroy();
}

void ManagerPanel::ReturnCards() {
  Orrindale::ObjectPool* pool = Orrindale::ObjectPool::Instance();
  for (auto& handle : ManagerUIs)
    if (handle && pool) pool->Return(handle->GetSceneObject());
  ManagerUIs.clear();
}

void ManagerPanel::BuildPage(ManagerPanel& panel) {
  using namespace WidgetFactory;
  namespace Art = OverlayArt;
  namespace Palette = OverlayArt::Palette;
  using Engine::Color;
  using Engine::SceneObject;
  SceneObject* page = panel.GetSceneObject();
  SceneObject* card = Stretched(page, "Card");
  card->Rect.SetOffsetMin({40, 300});
  card->Rect.SetOffsetMax({-40, -420});
  AddImage(card, Art::Skin("TabPageBackground", Art::RoundedRect()), Color::White());
  panel.TitleText = AddLabel(Child(card, "Title", {0.5f, 1}, {0, -80}, {900, 100}), "Vidlings: 0/0", 64, Palette::Ink, true);

  SceneObject* viewport = ScrollViewport(card, "ScrollView", 20, 150);
  SceneObject* content = SceneObject::Create("Content", viewport);
  // Anchored across the top edge with its pivot there, the content takes the viewport's width and
  // grows downwards as the grid sets its height.
  content->Rect.AnchorMin = {0, 1};
  content->Rect.AnchorMax = {1, 1};
  content->Rect.Pivot = {0.5f, 1};
  content->Rect.SizeDelta = {0, 0};
  auto* grid = content->AddComponent<CardGridLayout>();
  grid->Columns = 2;
  grid->CellSize = {420, 560};
  grid->Spacing = {40, 40};
  grid->Padding = {20, 20, 10, 40};
  grid->FitHeight = true;
  panel.Scroller = ScrollVertically(viewport, content);
  panel.Content = content;

  // Templates stay inactive: the pool copies the card, Initialize the title.
  SceneObject* templates = SceneObject::Create("Templates", page);
  templates->SetActive(false);
  panel.CardTemplate = ManagerCard::Build(templates, "ManagerCard")->GetSceneObject();
  SceneObject* title = Child(templates, "LockedTitleTemplate", {0.5f, 1}, {0, 0}, {900, 110});
  title->AddComponent<Engine::LayoutElement>()->PreferredHeight = 110;
  AddImage(Stretched(title, "Band", 0), Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Color(0.16f, 0.18f, 0.3f, 0.85f));
  Engine::Image* lock = AddImage(Child(title, "Lock", {0, 0.5f}, {70, 0}, {80, 80}),
                                 Engine::SpriteLibrary::FindSprite("Lock"), Color::White());
  lock->PreserveAspect = true;
  AddLabel(Stretched(title, "Text", 10), "Locked", 56, Color::White(), true);
  panel.LockedTitleTemplate = title;
}

}  // namespace Scripts::UI
