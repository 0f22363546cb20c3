#include "screens/overlays/ad_countdown.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "screens/overlays/overlay_art.h"
#include "screens/ui/widget_factory.h"
#include "services/ads/ads_stand_in.h"

namespace Scripts::UI {

namespace {
using namespace WidgetFactory;
}  // namespace

void AdCountdown::Awake() { EnableUpdate(); }

void AdCountdown::Update(float) {
  const ::Orrindale::Ads::AdsStandIn* standIn = ::Orrindale::Ads::CurrentStandIn();
  const bool showing = standIn && standIn->Showing();
  if (Panel && Panel->ActiveSelf() != showing) Panel->SetActive(showing);
  // Built before the skin is loaded: the close button takes its picture at
  // the first showing that finds it.
  if (showing && !closeSkinned_ && CloseButton)
    if (Engine::SpritePtr close = Engine::SpriteLibrary::FindSprite("CloseButton"))
      if (auto* face = CloseButton->GetSceneObject()->GetComponent<Engine::Image>()) {
        face->SetSprite(std::move(close));
        face->Type = Engine::ImageType::Simple;
        closeSkinned_ = true;
      }
  if (!showing) {
    // No running countdown gives -1, so the next video writes its text on its first update even if
    // it starts at the number last shown.
    shownSeconds_ = -1;
    return;
  }
  // Rounded up, so 4.2 seconds left reads 5 and 0 appears only when no time remains. The text is
  // rebuilt only when this whole number changes.
  const int seconds = static_cast<int>(std::ceil(standIn->SecondsLeft()));
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  if (CountdownText)
    CountdownText->SetText(fmt::format("Your video\n\nReward in {} s", seconds));
}

AdCountdown* BuildAdCountdown(Engine::SceneObject* parent) {
  Engine::SceneObject* root = Engine::SceneObject::Create("AdCountdown", parent);
  root->Rect.Stretch();
  auto* canvas = root->AddComponent<Engine::Canvas>();
  canvas->SortingOrder = AdCountdownSortingOrder;
  canvas->OverrideSorting = parent != nullptr;
  auto* countdown = root->AddComponent<AdCountdown>();

  Engine::SceneObject* panel = Stretched(root, "Panel");
  AddImage(panel, nullptr, Engine::Color{0.07f, 0.09f, 0.16f, 0.96f}, /*raycastTarget=*/true);
  Engine::SceneObject* text = Child(panel, "CountdownText", {0.5f, 0.55f}, {0, 0}, {900, 400});
  countdown->CountdownText = AddLabel(text, "", 64, Engine::Color::White(), true);
  Engine::SceneObject* close = Child(panel, "CloseButton", {1, 1}, {-90, -90}, {110, 110});
  countdown->CloseButton =
      AddButton(close, OverlayArt::Skin("CloseButton", OverlayArt::RoundedRect()), Engine::Color::White(), "", 40);
  countdown->CloseButton->OnClick.AddListener([] {
    if (auto* standIn = ::Orrindale::Ads::CurrentStandIn()) standIn->CloseEarly();
  });
  countdown->Panel = panel;
  // Only the panel starts hidden; the root, which carries the component, stays active so that
  // Update can bring the panel up.
  panel->SetActive(false);
  return countdown;
}

}  // namespace Scripts::UI
