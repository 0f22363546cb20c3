/*
 * Binds card objects by child name and fills item cards from an ItemInstance. SetGear puts up the
 * resting state of a card, and AnimateProgression then moves the same bar and label over time,
 * both drawing the bar through ShowFill. The sheen goes on when an animated bar ends full and
 * comes off when a new run starts below full. Lookups may leave handles empty, so the code tests
 * each before use.
 */
#include "screens/crate_reveal/reveal_cards.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/managers.h"
#include "engine/core/time.h"
#include "presentation/effects/count_up_helper.h"

namespace Scripts::CrateReveal {
namespace {

template <class T>
Engine::Handle<T> Find(Engine::SceneObject* root, std::string_view name) {
  // A missing child gives an empty handle rather than a failure, which lets Bind report it and
  // GearItemCard do without it.
  Engine::SceneObject* o = root->FindDescendant(name);
  return o ? Engine::Handle<T>(o->GetComponent<T>()) : Engine::Handle<T>();
}

Engine::Handle<Engine::SceneObject> FindObject(Engine::SceneObject* root, std::string_view name) {
  return Engine::Handle<Engine::SceneObject>(root->FindDescendant(name));
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The package's frame of a rarity; the card's tint stands in when it is missing.
void ShowFrame(const Engine::Handle<Engine::Image>& card, Scripts::Rarity rarity) {
  if (!card) return;
  const char* name = rarity == Scripts::Rarity::Rare        ? "CardRare"
                     : rarity == Scripts::Rarity::Epic      ? "CardEpic"
                     : rarity == Scripts::Rarity::Legendary ? "CardLegendary"
                                                            : "CardCommon";
  if (Engine::SpritePtr frame = Engine::SpriteLibrary::FindSprite(name)) {
    card->SourceSprite = frame;
    // White leaves the frame's own colours as they are and clears a rarity tint put on by an
    // earlier call.
    card->Colour = Engine::Color::White();
  } else {
    card->Colour = RarityColour(rarity);
  }
}

}  // namespace

Engine::Color RarityColour(Scripts::Rarity rarity) {
  switch (rarity) {
    case Scripts::Rarity::Rare: return {0.22f, 0.65f, 0.96f, 1};
    case Scripts::Rarity::Epic: return {0.66f, 0.42f, 1.0f, 1};
    case Scripts::Rarity::Legendary: return {1.0f, 0.73f, 0.12f, 1};
    default: return {0.63f, 0.66f, 0.71f, 1};
  }
}

bool CurrencyCard::Bind(Engine::SceneObject* card) {
  Parent = Engine::Handle<Engine::SceneObject>(card);
  Ui.Group = Engine::Handle<Engine::CanvasGroup>(card->GetComponent<Engine::CanvasGroup>());
  Name = Find<Engine::TextLabel>(card, "Name");
  CurrencyIcon = Find<Engine::Image>(card, "CurrencyIcon");
  Background = Find<Engine::Image>(card, "Background");
  CurrencyFrame = Find<Engine::Image>(card, "CurrencyFrame");
  Amount = Find<Engine::TextLabel>(card, "Amount");
  AmountBg = FindObject(card, "AmountBg");
  Ui.Container = Background ? Engine::Handle<Engine::SceneObject>(Background->GetSceneObject())
                            : Engine::Handle<Engine::SceneObject>();
  // CurrencyFrame is left out of the test, so a card without it still binds.
  return Ui.Group && Name && CurrencyIcon && Background && Amount && AmountBg;
}

bool DisplayItemCard::Bind(Engine::SceneObject* card) {
  Parent = Engine::Handle<Engine::SceneObject>(card);
  Ui.Group = Engine::Handle<Engine::CanvasGroup>(card->GetComponent<Engine::CanvasGroup>());
  Name = Find<Engine::TextLabel>(card, "Name");
  Icon = Find<Engine::Image>(card, "Icon");
  Background = Find<Engine::Image>(card, "Background");
  Card = Find<Engine::Image>(card, "Card");
  Ui.Container = Background ? Engine::Handle<Engine::SceneObject>(Background->GetSceneObject())
                            : Engine::Handle<Engine::SceneObject>();
  // Card is optional here; the other parts are required.
  return Ui.Group && Name && Icon && Background;
}

void GearItemCard::Init() {
  // The lookups run once per component, so children added or renamed later are not picked up.
  if (initted_) return;
  initted_ = true;
  Engine::SceneObject* root = GetSceneObject();
  Parent = Engine::Handle<Engine::SceneObject>(root);
  group = Engine::Handle<Engine::CanvasGroup>(root->GetComponent<Engine::CanvasGroup>());
  Background = FindObject(root, "Background");
  Icon = Find<Engine::Image>(root, "Icon");
  GeneratorIcon = Find<Engine::Image>(root, "GeneratorIcon");
  Rank = Find<Engine::TextLabel>(root, "Rank");
  Name = Find<Engine::TextLabel>(root, "Name");
  AmountBg = Find<Engine::Image>(root, "AmountBg");
  Amount = Find<Engine::TextLabel>(root, "Amount");
  ProgressFill = Find<Engine::Image>(root, "ProgressFill");
  ProgressBar = FindObject(root, "ProgressBar");
  ProgressText = Find<Engine::TextLabel>(root, "ProgressText");
  Card = Find<Engine::Image>(root, "Card");
  RankBg = FindObject(root, "RankBg");
}

// Fills the bar by moving the right anchor of its rect: 0.75 stretches it over three quarters of
// its parent. The value is clamped and stored even when there is no fill image, so Fill() still
// answers.
void GearItemCard::ShowFill(float fill) {
  fill_ = Clamp01(fill);
  if (!ProgressFill) return;
  ProgressFill->Colour = fill_ >= 1 ? ProgressBarComplete : ProgressBarIncomplete;
  ProgressFill->GetSceneObject()->Rect.AnchorMax.x = fill_;
}

void GearItemCard::SetGear(const ItemInstance& gear, bool showProgress, int amount) {
  // Makes sure the handles are bound even if nobody called Init before.
  Init();
  GetSceneObject()->SetName(gear.ItemId);
  Gear = gear;
  const Configs::ItemDefinition& def = gear.Definition;
  if (Name) Name->SetText(def.DisplayName);
  if (Amount) Amount->SetText(fmt::format("x{0}", amount));
  const Managers* managers = Managers::Instance();
  if (Icon) {
    const ItemIcons* icons = managers ? managers->GetIcons(gear.ItemId) : nullptr;
    Icon->SourceSprite = icons ? icons->Icon : nullptr;
  }
  // An item that affects nothing has no rank to show: it gets the common frame and its amount, and
  // the return skips all the progress work below.
  const bool vanity = def.AffectId.empty();
  if (vanity) {
    ShowFrame(Card, Scripts::Rarity::Common);
    if (GeneratorIcon) GeneratorIcon->GetSceneObject()->SetActive(false);
    if (RankBg) RankBg->SetActive(false);
    if (ProgressBar) ProgressBar->SetActive(false);
    if (ProgressText) ProgressText->GetSceneObject()->SetActive(false);
    if (AmountBg) AmountBg->GetSceneObject()->SetActive(true);
    return;
  }
  ShowFrame(Card, def.Rarity);
  if (GeneratorIcon) {
    GeneratorIcon->SourceSprite = managers ? managers->GetAffectIcon(def) : nullptr;
    GeneratorIcon->GetSceneObject()->SetActive(true);
  }
  if (RankBg) RankBg->SetActive(true);
  // Rank counts from zero, so a stored 0 reads as 1 on the card.
  if (Rank) Rank->SetText(fmt::format("{0}", gear.Rank + 1));
  if (ProgressBar) ProgressBar->SetActive(showProgress);
  if (ProgressText) ProgressText->GetSceneObject()->SetActive(showProgress);
  // The amount badge and the progress bar take turns: one is visible exactly when the other is
  // not.
  if (AmountBg) AmountBg->GetSceneObject()->SetActive(!showProgress);

  const auto [spare, needed] = gear.GetRankProgress();
  // Takes the revealed copies off again to show the state before them. With 7 spare, an amount of
  // 3 and 8 needed, the label reads 4/8 and the bar is half full.
  const int shown = spare - amount;
  if (needed) {
    // A need of zero counts as full, which also avoids dividing by zero.
    ShowFill(*needed > 0 ? static_cast<float>(shown) / static_cast<float>(*needed) : 1.f);
    if (ProgressText) ProgressText->SetText(fmt::format("{0}/{1}", shown, *needed));
  } else {
    // Without a needed number there is no target to fill towards, so the bar is full and the label
    // is a bare count.
    ShowFill(1);
    if (ProgressText) ProgressText->SetText(fmt::format("{0}", shown));
  }
}

void GearItemCard::RemoveSheen() {
  if (!sheen_) return;
  if (SheenController* sheens = SheenController::Instance()) sheens->RemoveSheen(sheen_);
  // The handle is dropped even when the controller is gone, so AddSheen can work again.
  sheen_.reset();
}

void GearItemCard::AddSheen() {
  // A held handle means the sheen is already on, so repeated calls do not stack a second one.
  if (sheen_ || !ProgressFill) return;
  if (SheenController* sheens = SheenController::Instance()) sheen_ = sheens->AddSheen(ProgressFill.Get(), &SheenConfig);
}

Engine::Routine GearItemCard::AnimateProgression(int oldNumber, int newNumber, float time) {
  // Cleared at the start, so only a cancel set while the routine runs has effect.
  CancelAnimation = false;
  if (!Gear) co_return;
  const auto [spare, neededOpt] = Gear->GetRankProgress();
  (void)spare;
  CountUpHelper* counter = CountUpHelper::Instance();
  const double start = Engine::Time::TimeSinceStart();
  // With no target only the label counts; the bar stays as SetGear left it.
  if (!neededOpt) {
    if (counter && ProgressText) counter->CountUp(ProgressText.Get(), oldNumber, newNumber, time, "{number}");
    while (Engine::Time::TimeSinceStart() - start < time) {
      co_await Engine::Wait::NextFrame();
      if (CancelAnimation) {
        if (counter && ProgressText) counter->ResetCounter(ProgressText.Get());
        co_return;
      }
    }
    co_return;
  }
  const int needed = *neededOpt;
  // A run that starts at or above the target keeps its sheen, as the bar is full from the start.
  if (oldNumber < needed) RemoveSheen();
  if (counter && ProgressText)
    counter->CountUp(ProgressText.Get(), oldNumber, newNumber, time, fmt::format("{{number}}/{0}", needed));
  // A time of zero skips the loop, so the division by time below never sees zero.
  while (Engine::Time::TimeSinceStart() - start < time) {
    co_await Engine::Wait::NextFrame();
    if (CancelAnimation) {
      if (counter && ProgressText) counter->ResetCounter(ProgressText.Get());
      break;
    }
    const float t = static_cast<float>((Engine::Time::TimeSinceStart() - start) / time);
    // Squaring t starts the bar slowly and speeds it up. From 2 to 10 with 16 needed, halfway
    // through gives 0.25 * 8 + 2 = 4, a quarter of the bar.
    ShowFill(needed > 0 ? (t * t * static_cast<float>(newNumber - oldNumber) + oldNumber) / needed : 1.f);
  }
  // Runs after both a full run and a cancel, since the last frame rarely lands exactly on the end
  // value.
  ShowFill(needed > 0 ? static_cast<float>(newNumber) / needed : 1.f);
  // After a cancel the counter no longer drives the label, so the final numbers are written here.
  if (ProgressText && CancelAnimation) ProgressText->SetText(fmt::format("{0}/{1}", newNumber, needed));
  if (newNumber >= needed) AddSheen();
}

}  // namespace Scripts::CrateReveal
