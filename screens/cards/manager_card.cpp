/*
 * Shows one inventory item as a card, either in an owned look with rank and progress or in a
 * greyed locked look. Both SetManager overloads go through ShowDefinition, which binds the child
 * objects by name and fills the common parts; the overload taking an item then picks the look from
 * ownership and the flags. ShowFill and the sheen pair keep the bar in step with the count, and
 * AnimateProgression moves it on a card that already holds an item. Build creates the same tree in
 * code, so its object names must match those Bind looks up.
 */
#include "screens/cards/manager_card.h"

#include <algorithm>
#include <type_traits>
#include <fmt/format.h>

#include "core/inventory.h"
#include "core/managers.h"
#include "core/neighbour_services.h"
#include "core/prestige.h"
#include "engine/core/time.h"
#include "presentation/effects/count_up_helper.h"
#include "screens/vidlings/manager_details_ui.h"
#include "screens/window_manager.h"
#include "screens/overlays/overlay_art.h"
#include "screens/ui/widget_factory.h"

namespace Scripts::UI {

namespace {

using Engine::Color;
using Engine::SceneObject;
using namespace WidgetFactory;
namespace Art = OverlayArt;
namespace Palette = OverlayArt::Palette;

// Skips SetActive when the state already matches, so refreshing an unchanged card causes no
// activation work. Null is ignored.
void Show(Engine::SceneObject* o, bool on) {
  if (o && o->ActiveSelf() != on) o->SetActive(on);
}
template <class W>
void Show(const Engine::Handle<W>& w, bool on) {
  // A handle to a scene object is switched directly; a handle to a component switches the object
  // that owns it.
  if constexpr (std::is_same_v<W, Engine::SceneObject>) Show(w.Get(), on);
  else if (w) Show(w->GetSceneObject(), on);
}

// The first object named `name` below `root`, depth first.
Engine::SceneObject* FindDeep(const Engine::SceneObject* root, std::string_view name) {
  for (const auto& child : root->Children()) {
    // A child is tested before its own subtree, and that subtree before the next sibling. With a
    // repeated name the first in this order wins; the root itself is never matched.
    if (child->Name() == name) return child.get();
    if (Engine::SceneObject* found = FindDeep(child.get(), name)) return found;
  }
  return nullptr;
}
template <class W>
void BindTo(Engine::Handle<W>& handle, const Engine::SceneObject* root, std::string_view name) {
  // The handle is overwritten even when nothing is found, so it becomes null rather than keep
  // pointing into another card's tree.
  Engine::SceneObject* object = FindDeep(root, name);
  if constexpr (std::is_same_v<W, Engine::SceneObject>) handle = object;
  else handle = object ? object->GetComponent<W>() : nullptr;
}

}  // namespace

// The base of the other presets: each changes only the fields it needs, and the rest keep the
// struct's defaults.
ManagerCardFlags ManagerCardFlags::Default() {
  ManagerCardFlags f;
  f.EventCard = Neighbours::Meta().EventsInEvent();
  return f;
}
// A count of 5 gives an owned card a "+5" badge in place of the progress bar and the rank star.
ManagerCardFlags ManagerCardFlags::ItemAmount(int32_t count) {
  ManagerCardFlags f = Default();
  f.AmountReceived = count;
  f.EnableBackgroundButton = false;
  return f;
}
// The count replaces the item's spare count on the bar: 3 with 10 needed reads "3/10", whatever
// the item itself reports. A negative count falls back to the spare count.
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
// ForceShowUnlocked gives the owned look to an item the player does not own yet, and the amount
// goes on the badge inside the card.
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
  // Both force flags may now be set. SetManager tests ForceShowLocked first, so a purchased deal
  // shows as locked.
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

void ManagerCard::Bind() {
  Engine::SceneObject* self = GetSceneObject();
  // Binding runs once per scene object. A copied card carries the original's pointer, which
  // differs from its own object, so it binds again to its own children.
  if (boundTo_ == self) return;
  boundTo_ = self;
  group_ = self->GetComponent<Engine::CanvasGroup>();
  BindTo(Background, self, "Background");
  // The image and the button sit on the same object, hence the same name twice.
  BindTo(BackgroundButton, self, "Background");
  BindTo(MainContent, self, "MainContent");
  BindTo(LockedContent, self, "LockedContent");
  BindTo(Card, self, "Card");
  BindTo(ManagerIcon, self, "ManagerIcon");
  BindTo(BusinessIcon, self, "BusinessIcon");
  BindTo(GeneratorIcon, self, "GeneratorIcon");
  BindTo(Name, self, "Name");
  BindTo(Rank, self, "Rank");
  BindTo(UnlockLevel, self, "UnlockLevel");
  BindTo(Amount, self, "Amount");
  BindTo(Amount2, self, "Amount2");
  BindTo(ProgressText, self, "ProgressText");
  BindTo(AmountBg, self, "AmountBg");
  BindTo(AmountBgInCard, self, "AmountBgInCard");
  BindTo(ProgressFill, self, "ProgressFill");
  BindTo(Lock, self, "Lock");
  BindTo(RankBg, self, "RankBg");
  // A copy's running sheen belonged to the original's bar.
  s = 0;
  if (BackgroundButton) {
    // Cleared first so that binding leaves exactly one tap listener. The callback holds a handle,
    // so a tap after the card is destroyed does nothing.
    BackgroundButton->OnClick.RemoveAllListeners();
    Engine::Handle<ManagerCard> card(this);
    BackgroundButton->OnClick.AddListener([card] {
      if (card) card->Tapped();
    });
  }
}

void ManagerCard::Tapped() {
  // A card set from a bare definition holds no item, so it has no details to open.
  if (!Manager) return;
  WindowManager* windows = WindowManager::Instance();
  ManagerDetailsUI* details = windows ? windows->ShowWindow<ManagerDetailsUI>() : nullptr;
  if (!details) return;
  // The inventory's own instance is the freshest; the card's copy stands in for it.
  Inventory* inventory = Inventory::Instance();
  const ItemInstance* live = inventory ? inventory->GetItem(Manager->ItemId) : nullptr;
  details->SetData(live ? *live : *Manager);
}

// A disabled card gives its sheen back, so none keeps running on a card that is put away.
void ManagerCard::OnDisable() { RemoveSheen(); }
void ManagerCard::OnDestroy() { RemoveSheen(); }

void ManagerCard::RemoveSheen() {
  if (s) Orrindale::ISheenService::Current().RemoveSheen(s);
  s = 0;
}

void ManagerCard::AddSheen() {
  // A nonzero s means a sheen is already running. This makes repeated calls harmless, and s stays
  // 0 when the service does not exist.
  if (s || !ProgressFill) return;
  auto& sheens = Orrindale::ISheenService::Current();
  if (sheens.Exists()) s = sheens.AddSheen(ProgressFill.Get(), &SheenConfig);
}

void ManagerCard::SetManager(const Configs::ItemDefinition& definition, ManagerCardFlags flags) {
  // A pooled card set from a bare definition must not keep an earlier item
  // (a tap would open that item's details).
  Manager.reset();
  ShowDefinition(definition, flags);
}

void ManagerCard::ShowDefinition(const Configs::ItemDefinition& definition, const ManagerCardFlags& flags) {
  Bind();
  // Kept because SetLocked later compares its UnlockPrestige with the player's.
  Definition = definition;
  GetSceneObject()->SetName(definition.Id);
  Managers* managers = Managers::Instance();
  if (Card) {
    const char* frame = "CardCommon";
    switch (definition.Rarity) {
      case Rarity::Rare: frame = flags.EventCard ? "EventCardRare" : "CardRare"; break;
      case Rarity::Legendary: frame = flags.EventCard ? "EventCardLegendary" : "CardLegendary"; break;
      case Rarity::Epic: frame = flags.EventCard ? "EventCardEpic" : "CardEpic"; break;
      // Common and any rarity not listed share this frame.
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
      // The portrait prefers the full picture and falls back to the small icon. Both images are
      // set, though only the one matching the item type is visible.
      ManagerIcon->SetSprite(icons->FullIcon ? icons->FullIcon : icons->Icon);
    }
  // Vanity items affect nothing and have no affect icon.
  if (managers && !definition.AffectId.empty())
    if (Engine::SpritePtr affect = managers->GetAffectIcon(definition)) GeneratorIcon->SetSprite(affect);
  Name->SetText(definition.DisplayName);
  // Takes off the greyscale material that SetLocked may have left on a reused card.
  ManagerIcon->SetMaterial(nullptr);
  // Prestige counts from 0 but is displayed from 1, so an UnlockPrestige of 0 reads "Level 1".
  UnlockLevel->SetText(fmt::format("Level {}", definition.UnlockPrestige + 1));
  const std::string amount = fmt::format("+{}", flags.AmountReceived);
  Amount->SetText(amount);
  Amount2->SetText(amount);
  Show(AmountBg, flags.AmountReceived > 0 && !flags.UseInCardAmount);
  Show(AmountBgInCard, flags.AmountReceived > 0 && flags.UseInCardAmount);
}

void ManagerCard::SetManager(const ItemInstance& item, ManagerCardFlags flags) {
  // The definition overload is not used here, since it would clear Manager, whose storage the
  // assignment below reuses.
  ShowDefinition(item.Definition, flags);
  // Assigned over the card's last item, so a refresh reuses its storage.
  Manager = item;
  Inventory* inventory = Inventory::Instance();
  // An item without an ItemId is looked up by its definition's id.
  const bool owned = inventory && inventory->IsOwned(item.ItemId.empty() ? item.Definition.Id : item.ItemId);
  // The order of precedence is forced locked, then forced unlocked, then actual ownership.
  if (flags.ForceShowLocked || (!flags.ForceShowUnlocked && !owned)) {
    SetLocked();
    return;
  }
  // The two looks are separate groups switched by alpha. SetLocked sets the opposite pair, so a
  // reused card has to set both here.
  LockedContent->SetAlpha(0);
  MainContent->SetAlpha(1);
  ManagerIcon->SetColor(Color::White());
  // A received amount and the progress bar exclude each other; the in-card badge takes the bar's
  // place.
  const bool progress = flags.AmountReceived < 1 && flags.EnableProgressBar;
  Show(ProgressFill, progress);
  Show(ProgressText, progress);
  Show(AmountBg, flags.AmountReceived >= 1 && !flags.UseInCardAmount);
  Show(AmountBgInCard, flags.AmountReceived >= 1 && flags.UseInCardAmount);
  if (flags.AmountReceived < 0) {
    Rank->SetText(std::to_string(item.Rank + 1));
    const auto [spare, needed] = item.GetRankProgress();
    // No requirement, or one of zero, means there is no further rank: the bar is full and reads
    // "Max". The test also protects the division below from zero.
    if (needed && *needed > 0) {
      const int32_t shown = flags.CountOverride >= 0 ? flags.CountOverride : spare;
      // With 4 spare and 8 needed the bar stands at 0.5 and the text reads "4/8". Surplus copies
      // still show in the text, while ShowFill caps the bar.
      ShowFill(static_cast<float>(shown) / static_cast<float>(*needed));
      ProgressText->SetText(fmt::format("{}/{}", shown, *needed));
      // Dropped first so that a reused card which is no longer complete loses its sheen; a
      // complete one gets a new one.
      RemoveSheen();
      if (shown >= *needed) AddSheen();
    } else {
      RemoveSheen();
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
  // Also undoes the disabling done by SetLocked when a reused card becomes owned.
  BackgroundButton->SetInteractable(flags.EnableBackgroundButton);
}

void ManagerCard::ShowFill(float fill) {
  // A surplus such as 12 of 10 gives 1.2, which would stretch the bar past its area.
  fill = std::clamp(fill, 0.f, 1.f);
  fill_ = fill;
  if (!ProgressFill) return;
  ProgressFill->GetSceneObject()->Rect.AnchorMax = {fill, 1};
  Engine::SpritePtr sprite = fill >= 1 ? ProgressBarComplete : ProgressBarIncomplete;
  // If the chosen sprite is not set, the bar keeps the one it has.
  if (sprite) ProgressFill->SetSprite(sprite);
}

void ManagerCard::SetLocked() {
  Bind();
  // A locked card shows no progress, so no sheen either.
  RemoveSheen();
  LockedContent->SetAlpha(1);
  MainContent->SetAlpha(0);
  BackgroundButton->SetInteractable(false);
  ManagerIcon->SetMaterial(Orrindale::UiServices::GreyScaleMaterial());
  const Prestige* prestige = Prestige::Instance();
  const int32_t current = prestige ? prestige->CurrentPrestige : 0;
  // Lock and level text appear only while the player's prestige is too low. An item that is within
  // reach but not owned is greyed out without them. A missing Prestige counts as 0.
  const bool below = current < Definition.UnlockPrestige;
  Show(Lock.Get(), below);
  Show(UnlockLevel, below);
}

Engine::Routine ManagerCard::AnimateProgression(int oldNumber, int newNumber, float time) {
  // Reset at the start, so only a cancel raised while this run is waiting stops it.
  CancelAnimation = false;
  if (!Manager) co_return;
  Bind();
  const auto progress = Manager->GetRankProgress();
  const std::optional<int32_t> need = progress.second;
  CountUpHelper* counter = CountUpHelper::Instance();
  Engine::TextLabel* text = ProgressText.Get();
  const double start = Engine::Time::TimeSinceStart();
  // Without a next rank there is no bar to move: only the number counts up, and the loop keeps the
  // routine alive for the same duration.
  if (!need || *need <= 0) {
    if (counter && text) counter->CountUp(text, oldNumber, newNumber, time, "{number}");
    while (Engine::Time::TimeSinceStart() - start < time) {
      co_await Engine::Wait::NextFrame();
      if (CancelAnimation) {
        if (counter && text) counter->ResetCounter(text);
        co_return;
      }
    }
    co_return;
  }
  const int needed = *need;
  // The item may already hold the new count and so have a sheen; a count that starts below the
  // goal must begin without it.
  if (oldNumber < needed) RemoveSheen();
  // The doubled braces survive fmt as a literal placeholder for the counter: with 10 needed the
  // pattern becomes "{number}/10".
  if (counter && text) counter->CountUp(text, oldNumber, newNumber, time, fmt::format("{{number}}/{0}", needed));
  // A time of zero skips the loop, so the division by time below never sees zero.
  while (Engine::Time::TimeSinceStart() - start < time) {
    co_await Engine::Wait::NextFrame();
    if (CancelAnimation) {
      if (counter && text) counter->ResetCounter(text);
      break;
    }
    const float t = static_cast<float>((Engine::Time::TimeSinceStart() - start) / time);
    // Squaring t makes the bar start slowly and speed up. From 2 to 10 with 10 needed, halfway
    // through the time it stands at 0.25 * 8 + 2 = 4, a fill of 0.4.
    ShowFill((t * t * static_cast<float>(newNumber - oldNumber) + static_cast<float>(oldNumber)) /
             static_cast<float>(needed));
  }
  // The last frame rarely lands exactly on time, and a cancel leaves the loop early; both end on
  // the exact final fill.
  ShowFill(static_cast<float>(newNumber) / static_cast<float>(needed));
  // A stopped count leaves its last number: the text shows the final count.
  if (CancelAnimation && text) text->SetText(fmt::format("{}/{}", newNumber, needed));
  if (newNumber >= needed) AddSheen();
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

  // The face (frame, portrait, name) shows in both looks: a locked card is
  // the same card greyed out. The owned look adds rank, bar and badges.
  SceneObject* face = Stretched(root, "Face");
  card->Card = AddImage(Stretched(face, "Card", 10), Engine::SpriteLibrary::FindSprite("CardCommon"), Color::White());
  auto icon = [&](SceneObject* parent, const char* n, Engine::Vector2 pos, Engine::Vector2 size) {
    Engine::Image* image = AddImage(Child(parent, n, {0.5f, 0.5f}, pos, size), nullptr, Color::White());
    image->PreserveAspect = true;
    return image;
  };
  card->ManagerIcon = icon(face, "ManagerIcon", {0, 50}, {300, 300});
  card->BusinessIcon = icon(face, "BusinessIcon", {0, 50}, {260, 260});
  card->Name = AddLabel(Child(face, "Name", {0.5f, 0}, {0, 120}, {380, 60}), "", 40, Palette::Ink, true);
  SceneObject* main = Stretched(root, "MainContent");
  card->MainContent = main->AddComponent<Engine::CanvasGroup>();
  card->GeneratorIcon = icon(main, "GeneratorIcon", {140, 210}, {80, 80});
  SceneObject* rankBg = Child(main, "RankBg", {0, 1}, {60, -60}, {90, 90});
  AddImage(rankBg, Engine::SpriteLibrary::FindSprite("LevelStar"), Color::White());
  card->RankBg = rankBg;
  card->Rank = AddLabel(Stretched(rankBg, "Rank", 10), "1", 36, Palette::Ink, true);
  SceneObject* bar = Child(main, "Progress", {0.5f, 0}, {0, 50}, {340, 50});
  AddImage(bar, Engine::SpriteLibrary::FindSprite("ProgressBarFrame"), Color::White());
  SceneObject* area = Stretched(bar, "Area", 7);
  SceneObject* fill = SceneObject::Create("ProgressFill", area);
  fill->Rect.Stretch();
  // The bar starts at zero width; ShowFill later widens it by moving the right anchor.
  fill->Rect.AnchorMax = {0, 1};
  card->ProgressBarIncomplete = Engine::SpriteLibrary::FindSprite("ProgressBarFill");
  // Built cards use one sprite for both states, so a full bar stands out only by its sheen.
  card->ProgressBarComplete = card->ProgressBarIncomplete;
  card->ProgressFill = AddImage(fill, card->ProgressBarIncomplete, Palette::Green);
  card->ProgressText = AddLabel(Stretched(bar, "ProgressText"), "", 30, Color::White(), true);
  // This badge hangs on the root, outside both groups, so it remains visible on a locked card. The
  // in-card badge below belongs to MainContent and disappears with it.
  SceneObject* amountBg = Child(root, "AmountBg", {1, 1}, {0, 0}, {120, 70});
  card->AmountBg = AddImage(amountBg, Art::Skin("RedButton", Art::ButtonFace()), Palette::Red);
  card->Amount = AddLabel(Stretched(amountBg, "Amount"), "", 36, Color::White(), true);
  SceneObject* amountIn = Child(main, "AmountBgInCard", {0.5f, 0}, {0, 50}, {160, 60});
  card->AmountBgInCard = AddImage(amountIn, Art::Skin("BlueButton", Art::ButtonFace()), Palette::Blue);
  card->Amount2 = AddLabel(Stretched(amountIn, "Amount2"), "", 34, Color::White(), true);

  SceneObject* locked = Stretched(root, "LockedContent");
  card->LockedContent = locked->AddComponent<Engine::CanvasGroup>();
  card->LockedContent->SetAlpha(0);
  // The overlay covers the whole card even at alpha 0, so it must let taps through to the
  // background button.
  card->LockedContent->BlocksRaycasts = false;
  AddImage(Stretched(locked, "Shade", 10), Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Color(0.1f, 0.12f, 0.2f, 0.45f));
  SceneObject* lock = Child(locked, "Lock", {0.5f, 0.5f}, {0, 40}, {140, 140});
  AddImage(lock, Engine::SpriteLibrary::FindSprite("Lock"), Color::White())->PreserveAspect = true;
  card->Lock = lock;
  card->UnlockLevel = AddLabel(Child(locked, "UnlockLevel", {0.5f, 0.5f}, {0, -70}, {300, 60}), "", 40, Color::White(), true);
  // Binding comes last because it searches the finished tree by name and attaches the tap
  // listener. Any object renamed above would leave its handle null here.
  card->Bind();
  return card;
}

}  // namespace Scripts::UI
