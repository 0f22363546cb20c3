#include "screens/cards/manager_card.h"

#include <algorithm>
#include <type_traits>
#include <fmt/format.h>

#include "core/inventory.h"
#include "core/managers.h"
#include "core/neighbour_services.h"
#include "core/prestige.h"
#include "screens/overlays/overlay_art.h"
#include "screens/ui/widget_factory.h"

namespace Scripts::UI {

namespace {

using Engine::Color;
using Engine::SceneObject;
using namespace WidgetFactory;
namespace Art = OverlayArt;
namespace Palette = OverlayArt::Palette;

void Show(Engine::SceneObject* o, bool on) {
  if (o && o->ActiveSelf() != on) o->SetActive(on);
}
template <class W>
void Show(const Engine::Handle<W>& w, bool on) {
  if constexpr (std::is_same_v<W, Engine::SceneObject>) Show(w.Get(), on);
  else if (w) Show(w->GetSceneObject(), on);
}

}  // namespace

ManagerCardFlags ManagerCardFlags::Default() {
  ManagerCardFlags f;
  f.EventCard = Neighbours::Meta().EventsInEvent();
  return f;
}
ManagerCardFlags ManagerCardFlags::ItemAmount(int32_t count) {
  ManagerCardFlags f = Default();
  f.AmountReceived = count;
  f.EnableBackgroundButton = false;
  return f;
}
ManagerCardFlags ManagerCardFlags::ItemCount(int32_t count) {
  ManagerCardFlags f = Default();
  f.CountOverride = count;
  f.EnableBackgroundButton = false;
  return f;
}
ManagerCardFlags ManagerCardFlags::NoNew() {
  ManagerCardFlags f = Default();
  f.EnableBackgroundButton = false;
  return f;
}
ManagerCardFlags ManagerCardFlags::NoProgress() {
  ManagerCardFlags f = Default();
  f.EnableProgressBar = false;
  return f;
}
ManagerCardFlags ManagerCardFlags::ShopSingleItem(int32_t count) {
  ManagerCardFlags f = Default();
  f.AmountReceived = count;
  f.EnableBackgroundButton = false;
  f.EnableProgressBar = false;
  f.ForceShowUnlocked = true;
  f.UseInCardAmount = true;
  return f;
}
ManagerCardFlags ManagerCardFlags::DailyDealItem(int32_t count, bool purchased) {
  ManagerCardFlags f = ShopSingleItem(count);
  f.ForceShowLocked = purchased;
  return f;
}
ManagerCardFlags ManagerCardFlags::ModalCard() {
  ManagerCardFlags f = Default();
  f.EnableBackgroundButton = false;
  f.EnableProgressBar = false;
  f.ForceShowUnlocked = true;
  f.ShowLevel = false;
  return f;
}

void ManagerCard::SetManager(const Configs::ItemDefinition& definition, ManagerCardFlags flags) {
  Definition = definition;
  GetSceneObject()->SetName(definition.Id);
  Managers* managers = Managers::Instance();
  if (Card) {
    const char* frame = "CardCommon";
    switch (definition.Rarity) {
      case Rarity::Rare: frame = flags.EventCard ? "EventCardRare" : "CardRare"; break;
      case Rarity::Legendary: frame = flags.EventCard ? "EventCardLegendary" : "CardLegendary"; break;
      case Rarity::Epic: frame = flags.EventCard ? "EventCardEpic" : "CardEpic"; break;
      default: frame = flags.EventCard ? "EventCardCommon" : "CardCommon"; break;
    }
    Engine::SpritePtr sprite = Engine::SpriteLibrary::FindSprite(frame);
    // Event frames fall back to the ordinary ones where a package has none.
    if (!sprite && managers) sprite = managers->GetCardFromRarity(definition.Rarity, false);
    if (sprite) Card->SetSprite(sprite);
  }
  Show(RankBg, flags.ShowLevel);
  const bool business = definition.Type == ItemType::Business;
  Show(BusinessIcon, business);
  Show(ManagerIcon, !business);
  Show(GeneratorIcon, !business);
  if (managers)
    if (const ItemIcons* icons = managers->GetIcons(definition.Id); icons && icons->Icon) {
      BusinessIcon->SetSprite(icons->Icon);
      ManagerIcon->SetSprite(icons->FullIcon ? icons->FullIcon : icons->Icon);
    }
  if (managers)
    if (Engine::SpritePtr affect = managers->GetAffectIcon(definition)) GeneratorIcon->SetSprite(affect);
  Name->SetText(definition.DisplayName);
  ManagerIcon->SetMaterial(nullptr);
  UnlockLevel->SetText(fmt::format("Level {}", definition.UnlockPrestige + 1));
  const std::string amount = fmt::format("+{}", flags.AmountReceived);
  Amount->SetText(amount);
  Amount2->SetText(amount);
  Show(AmountBg, flags.AmountReceived > 0 && !flags.UseInCardAmount);
  Show(AmountBgInCard, flags.AmountReceived > 0 && flags.UseInCardAmount);
}

void ManagerCard::SetManager(const ItemInstance& item, ManagerCardFlags flags) {
  Manager = item;
  SetManager(item.Definition, flags);
  Inventory* inventory = Inventory::Instance();
  const bool owned = inventory && inventory->IsOwned(item.ItemId.empty() ? item.Definition.Id : item.ItemId);
  if (flags.ForceShowLocked || (!flags.ForceShowUnlocked && !owned)) {
    SetLocked();
    return;
  }
  LockedContent->SetAlpha(0);
  MainContent->SetAlpha(1);
  ManagerIcon->SetColor(Color::White());
  const bool progress = flags.AmountReceived < 1 && flags.EnableProgressBar;
  Show(ProgressFill, progress);
  Show(ProgressText, progress);
  Show(AmountBg, flags.AmountReceived >= 1 && !flags.UseInCardAmount);
  Show(AmountBgInCard, flags.AmountReceived >= 1 && flags.UseInCardAmount);
  if (flags.AmountReceived < 0) {
    Rank->SetText(std::to_string(item.Rank + 1));
    const auto [spare, needed] = item.GetRankProgress();
    auto& sheens = Orrindale::ISheenService::Current();
    if (needed && *needed > 0) {
      const int32_t shown = flags.CountOverride >= 0 ? flags.CountOverride : spare;
      ShowFill(std::clamp(static_cast<float>(shown) / static_cast<float>(*needed), 0.f, 1.f));
      ProgressText->SetText(fmt::format("{}/{}", shown, *needed));
      if (s) sheens.RemoveSheen(s);
      s = 0;
      if (shown >= *needed && sheens.Exists()) s = sheens.AddSheen(ProgressFill.Get(), &SheenConfig);
    } else {
      ShowFill(1);
      ProgressText->SetText("Max");
    }
  }
  if (flags.AmountReceived >= 1) {
    Show(RankBg, false);
    const std::string amount = fmt::format("+{}", flags.AmountReceived);
    Amount->SetText(amount);
    Amount2->SetText(amount);
  }
  BackgroundButton->SetInteractable(flags.EnableBackgroundButton);
}

void ManagerCard::ShowFill(float fill) {
  if (!ProgressFill) return;
  ProgressFill->GetSceneObject()->Rect.AnchorMax = {fill, 1};
  Engine::SpritePtr sprite = fill >= 1 ? ProgressBarComplete : ProgressBarIncomplete;
  if (sprite) ProgressFill->SetSprite(sprite);
}

void ManagerCard::SetLocked() {
  LockedContent->SetAlpha(1);
  MainContent->SetAlpha(0);
  BackgroundButton->SetInteractable(false);
  ManagerIcon->SetMaterial(Orrindale::UiServices::GreyScaleMaterial());
  const Prestige* prestige = Prestige::Instance();
  const int32_t current = prestige ? prestige->CurrentPrestige : 0;
  const bool below = current < Definition.UnlockPrestige;
  Show(Lock.Get(), below);
  Show(UnlockLevel, below);
}

ManagerCard* ManagerCard::Build(SceneObject* parent, const std::string& name) {
  SceneObject* root = Child(parent, name, {0.5f, 0.5f}, {0, 0}, {420, 560});
  auto* card = root->AddComponent<ManagerCard>();
  card->group_ = root->AddComponent<Engine::CanvasGroup>();
  SceneObject* bg = Stretched(root, "Background");
  card->Background = AddImage(bg, Art::Skin("CardPanel", Art::RoundedRect()), Color::White(), /*raycastTarget=*/true);
  auto* button = bg->AddComponent<Orrindale::OrrButton>();
  button->TargetGraphic = card->Background.Get();
  button->Transition = Engine::SelectionTransition::None;
  card->BackgroundButton = button;

  SceneObject* main = Stretched(root, "MainContent");
  card->MainContent = main->AddComponent<Engine::CanvasGroup>();
  card->Card = AddImage(Stretched(main, "Card", 10), Engine::SpriteLibrary::FindSprite("CardCommon"), Color::White());
  auto icon = [&](const char* n, Engine::Vector2 pos, Engine::Vector2 size) {
    Engine::Image* image = AddImage(Child(main, n, {0.5f, 0.5f}, pos, size), nullptr, Color::White());
    image->PreserveAspect = true;
    return image;
  };
  card->ManagerIcon = icon("ManagerIcon", {0, 50}, {300, 300});
  card->BusinessIcon = icon("BusinessIcon", {0, 50}, {260, 260});
  card->GeneratorIcon = icon("GeneratorIcon", {140, 210}, {80, 80});
  card->Name = AddLabel(Child(main, "Name", {0.5f, 0}, {0, 120}, {380, 60}), "", 40, Palette::Ink, true);
  SceneObject* rankBg = Child(main, "RankBg", {0, 1}, {60, -60}, {90, 90});
  AddImage(rankBg, Engine::SpriteLibrary::FindSprite("LevelStar"), Color::White());
  card->RankBg = rankBg;
  card->Rank = AddLabel(Stretched(rankBg, "Rank", 10), "1", 36, Palette::Ink, true);
  SceneObject* bar = Child(main, "Progress", {0.5f, 0}, {0, 50}, {340, 50});
  AddImage(bar, Engine::SpriteLibrary::FindSprite("ProgressBarFrame"), Color::White());
  SceneObject* area = Stretched(bar, "Area", 7);
  SceneObject* fill = SceneObject::Create("ProgressFill", area);
  fill->Rect.Stretch();
  fill->Rect.AnchorMax = {0, 1};
  card->ProgressBarIncomplete = Engine::SpriteLibrary::FindSprite("ProgressBarFill");
  card->ProgressBarComplete = card->ProgressBarIncomplete;
  card->ProgressFill = AddImage(fill, card->ProgressBarIncomplete, Palette::Green);
  card->ProgressText = AddLabel(Stretched(bar, "ProgressText"), "", 30, Color::White(), true);
  SceneObject* amountBg = Child(root, "AmountBg", {1, 1}, {0, 0}, {120, 70});
  card->AmountBg = AddImage(amountBg, Art::Skin("RedButton", Art::ButtonFace()), Palette::Red);
  card->Amount = AddLabel(Stretched(amountBg, "Amount"), "", 36, Color::White(), true);
  SceneObject* amountIn = Child(main, "AmountBgInCard", {0.5f, 0}, {0, 50}, {160, 60});
  card->AmountBgInCard = AddImage(amountIn, Art::Skin("BlueButton", Art::ButtonFace()), Palette::Blue);
  card->Amount2 = AddLabel(Stretched(amountIn, "Amount2"), "", 34, Color::White(), true);

  SceneObject* locked = Stretched(root, "LockedContent");
  card->LockedContent = locked->AddComponent<Engine::CanvasGroup>();
  card->LockedContent->SetAlpha(0);
  card->LockedContent->BlocksRaycasts = false;
  AddImage(Stretched(locked, "Shade", 10), Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Color(0.1f, 0.12f, 0.2f, 0.6f));
  SceneObject* lock = Child(locked, "Lock", {0.5f, 0.5f}, {0, 40}, {140, 140});
  AddImage(lock, Engine::SpriteLibrary::FindSprite("Lock"), Color::White())->PreserveAspect = true;
  card->Lock = lock;
  card->UnlockLevel = AddLabel(Child(locked, "UnlockLevel", {0.5f, 0.5f}, {0, -70}, {300, 60}), "", 40, Color::White(), true);
  return card;
}

}  // namespace Scripts::UI
