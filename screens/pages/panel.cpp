/*
 * Registers the tab pages, picks the start page and slides between pages. Each page adds itself to
 * AllPanels in Awake; InitializeAll then drops duplicates, fills the class lookup and opens one
 * page, so it has to run before the lookups can find anything. ShowPanel picks the direction and
 * AnimateIn runs the slide. IsOpen moves to the new page when a slide starts, ActivePanel only
 * when it completes. The lists are static and outlive a world until ClearStatics empties them.
 */
#include "screens/pages/panel.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_shortcuts.h"
#include "screens/hud/main_ui.h"
#include "toolkit/orr_assert.h"

namespace Scripts::UI {

namespace {

// Hides a page through its canvas group and leaves its scene object active. Alpha alone would not
// do: an invisible page would still take taps meant for the one shown.
void SetPageEnabled(Panel& panel, bool enabled) {
  Engine::CanvasGroup* group = panel.Group.Get();
  if (!group) return;
  group->SetAlpha(enabled ? 1 : 0);
  group->Interactable = enabled;
  group->BlocksRaycasts = enabled;
}

void SetAnchors(Engine::SceneObject* o, Engine::Vector2 min, Engine::Vector2 max) {
  if (!o) return;
  o->Rect.AnchorMin = min;
  o->Rect.AnchorMax = max;
}

}  // namespace

// Orders 0, 2, 1 become 2, 1, 0. ShowPanel reads the slide direction from this order, and
// InitializeAll takes its fallback from the end of the list.
void Panel::SortPanels() {
  std::stable_sort(AllPanels.begin(), AllPanels.end(), [](const Engine::Handle<Panel>& a, const Engine::Handle<Panel>& b) {
    return (a ? a->Order : 0) > (b ? b->Order : 0);
  });
}

void Panel::Awake() {
  // Kept because sorting loses the order of arrival, which InitializeAll needs to tell which of
  // two pages of a class came first.
  registration_ = ++registrations_;
  AllPanels.emplace_back(this);
  SortPanels();
  Group = GetSceneObject()->GetComponent<Engine::CanvasGroup>();
  if (!Group) Group = GetSceneObject()->AddComponent<Engine::CanvasGroup>();
}

void Panel::OnDestroy() {
  std::erase_if(AllPanels, [this](const Engine::Handle<Panel>& h) { return !h || h.Get() == this; });
  if (ActivePanel.Get() == this) ActivePanel.Reset();
}

// typeid(*this) is the page's most derived class, so a lookup by a base class misses it. An
// override must call this version, or the page stays out of the lookup.
void Panel::Initialize() {
  MainRect = GetSceneObject();
  // An entry left by a world that is gone gives way to this page.
  Engine::Handle<Panel>& entry = TypeToPanelMapping[std::type_index(typeid(*this))];
  if (entry && entry.Get() != this)
    Engine::Log::Error("A second page of class " + std::string(TypeName()) + " is not looked up");
  else
    entry = this;
}

void Panel::InitializeAll() {
  // Dead handles go first, since the loops below dereference each entry unchecked.
  std::erase_if(AllPanels, [](const Engine::Handle<Panel>& h) { return !h; });
  // Pages built in code get their Order after they registered: sort again
  // (stable, so equal Orders keep registration order).
  SortPanels();
  // One page per class: the one registered first counts; a second one is a
  // scene error and stays out of the way.
  std::vector<Engine::Handle<Panel>> pages;
  for (const auto& handle : AllPanels) {
    Panel* page = handle.Get();
    // Compares registration numbers, not list positions: a page registered second with Order 3
    // sorts ahead of its twin with Order 1, yet the twin is kept.
    const bool firstOfClass = std::none_of(AllPanels.begin(), AllPanels.end(), [&](const Engine::Handle<Panel>& p) {
      return p.Get() != page && typeid(*p) == typeid(*page) && p->registration_ < page->registration_;
    });
    if (!firstOfClass) {
      Engine::Log::Error("A second page of class " + std::string(page->TypeName()) + " (" +
                         page->GetSceneObject()->Path() + ") is ignored");
      SetPageEnabled(*page, false);
      continue;
    }
    pages.push_back(handle);
  }
  AllPanels = pages;

  Panel* first = nullptr;
  for (const auto& handle : AllPanels) {
    Panel* page = handle.Get();
    page->Initialize();
    // Among several pages of Order 0 the earliest registered wins, as the sort is stable; the rest
    // start hidden.
    if (page->Order == 0 && !first)
      first = page;
    else
      SetPageEnabled(*page, false);
  }
  if (!first && !AllPanels.empty()) {
    // Without a start page the screen would be empty: show the lowest one.
    first = AllPanels.back().Get();
    Engine::Log::Error("No tab page has Order 0; showing " + std::string(first->TypeName()) + " first");
  }
  if (!first) return;
  ActivePanel = first;
  if (MainUI* hud = MainUI::Instance()) {
    hud->SetDefaultBackgroundGradient(first->TopBackgroundColor, first->BottomBackgroundColor,
                                      first->TileBackgroundColor);
    hud->SetBackgroundGradient(first->TopBackgroundColor, first->BottomBackgroundColor, first->TileBackgroundColor);
  }
  // The start page appears without a slide and gets no OnShow call.
  first->IsOpen = true;
  SetPageEnabled(*first, true);
}

void Panel::ShowPanel(Panel* panel) {
  if (!panel) {
    Engine::Log::Error("ShowPanel called without a page");
    return;
  }
  // Set as soon as a slide starts, so a second request for the incoming page does not restart it.
  if (panel->IsOpen) return;

  // The list runs from high to low Order, so meeting the open page before the target means the
  // target is lower. From Order 2 to Order 0 the new page enters from the left; from 0 to 2 the
  // scan stops at the target and it enters from the right.
  bool fromLeft = false;
  for (const auto& handle : AllPanels) {
    const Panel* page = handle.Get();
    if (!page) continue;
    if (page == panel) break;
    if (page->IsOpen) {
      fromLeft = true;
      break;
    }
  }
  for (const auto& handle : AllPanels)
    if (Panel* page = handle.Get()) page->IsOpen = false;

  // A slide still running finishes at once: the page it brought in becomes the active one.
  if (activeSequence.IsActive()) activeSequence.Kill(/*complete=*/true);
  // ActivePanel is read after the kill, whose completion step updates it: if A to B is cut short
  // by a request for C, B is the page that leaves.
  AnimateIn(fromLeft, ActivePanel.Get(), panel);
}

void Panel::AnimateIn(bool fromLeft, Panel* from, Panel* to) {
  SetPageEnabled(*to, true);
  to->OnShow();
  Engine::SceneObject* toRect = to->MainRect ? to->MainRect.Get() : to->GetSceneObject();
  toRect->SetAsLastSibling();
  if (fromLeft)
    SetAnchors(toRect, {-1, 0}, {0, 1});
  else
    SetAnchors(toRect, {1, 0}, {2, 1});

  Engine::SceneObject* fromRect = from ? (from->MainRect ? from->MainRect.Get() : from->GetSceneObject()) : nullptr;
  const Engine::Vector2 fromMin = fromLeft ? Engine::Vector2{1, 0} : Engine::Vector2{-1, 0};
  const Engine::Vector2 fromMax = fromLeft ? Engine::Vector2{2, 1} : Engine::Vector2{0, 1};

  Engine::Sequence sequence = Engine::Tweens::NewSequence();
  sequence.Join(Engine::TweenTo::AnchorMax(toRect, {1, 1}, SlideSeconds));
  sequence.Join(Engine::TweenTo::AnchorMin(toRect, {0, 0}, SlideSeconds));
  if (fromRect) {
    sequence.Join(Engine::TweenTo::AnchorMin(fromRect, fromMin, SlideSeconds));
    sequence.Join(Engine::TweenTo::AnchorMax(fromRect, fromMax, SlideSeconds));
  }
  // Handles, as either page may be destroyed while the slide runs.
  const Engine::Handle<Panel> fromHandle(from), toHandle(to);
  const Engine::Handle<Engine::SceneObject> fromObject(fromRect), toObject(toRect);
  sequence.OnComplete([fromHandle, toHandle, fromObject, toObject, fromMin, fromMax] {
    SetAnchors(toObject.Get(), {0, 0}, {1, 1});
    SetAnchors(fromObject.Get(), fromMin, fromMax);
    if (Panel* left = fromHandle.Get(); left && left != toHandle.Get()) {
      left->OnHide();
      SetPageEnabled(*left, false);
    }
    ActivePanel = toHandle;
    activeSequence = Engine::Sequence();
  });
  activeSequence = sequence;
  to->IsOpen = true;

  if (MainUI* hud = MainUI::Instance()) {
    hud->SetDefaultBackgroundGradient(to->TopBackgroundColor, to->BottomBackgroundColor, to->TileBackgroundColor);
    hud->LerpBackgroundGradient(to->TopBackgroundColor, to->BottomBackgroundColor, to->TileBackgroundColor,
                                SlideSeconds);
  }
}

Panel* Panel::GetPanel(std::type_index type, std::string_view className) {
  auto it = TypeToPanelMapping.find(type);
  Panel* panel = it == TypeToPanelMapping.end() ? nullptr : it->second.Get();
  if (!panel) Orrindale::Orr::Assert(false, "Failed to find key " + std::string(className) + " in dictionary");
  return panel;
}

bool Panel::ShowPanelByName(std::string_view className) {
  for (const auto& [type, handle] : TypeToPanelMapping)
    if (Panel* page = handle.Get(); page && page->TypeName() == className) {
      ShowPanel(page);
      return true;
    }
  ReportMissing(className);
  return false;
}

bool Panel::HasPanelNamed(std::string_view className) {
  for (const auto& [type, handle] : TypeToPanelMapping)
    if (const Panel* page = handle.Get(); page && page->TypeName() == className) return true;
  return false;
}

void Panel::ReportMissing(std::string_view className) {
  if (std::find(reportedMissing_.begin(), reportedMissing_.end(), className) != reportedMissing_.end()) return;
  reportedMissing_.emplace_back(className);
  Engine::Log::Error("There is no tab page " + std::string(className) + " in this world; the tab does nothing");
}

// The next world reports its missing pages afresh, while registrations_ just keeps counting.
void Panel::ClearStatics() {
  // Killed where it is: its finishing step must not run into the next world.
  if (activeSequence.IsActive()) activeSequence.Kill(/*complete=*/false);
  activeSequence = Engine::Sequence();
  AllPanels.clear();
  TypeToPanelMapping.clear();
  ActivePanel.Reset();
  reportedMissing_.clear();
}

}  // namespace Scripts::UI
