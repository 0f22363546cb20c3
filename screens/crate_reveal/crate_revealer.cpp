/*
 * Drives the reveal as one long coroutine over cards that short synchronous helpers prepare.
 * DisplayCrate opens the window and starts a brief entrance. DisplayRewards then starts
 * RevealRoutine, which waits for that entrance, opens the crate, walks through currencies, items
 * and display items, lays the cards out together and hides the window. Card tweens are kept per
 * card object and restarted, and what a card does after landing is read from the single slot
 * entrance_. That slot can point at locals of the running coroutine, so it has to be emptied
 * before they go out of scope. Hiding, however it comes about, does the cleanup and then runs the
 * waiting callbacks.
 */
#include "screens/crate_reveal/crate_revealer.h"

#include <algorithm>

#include <fmt/format.h>

#include "backend/config/config.h"
#include "core/definitions/crate_definition.h"
#include "core/economy.h"
#include "core/gacha.h"
#include "core/game_definitions.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/input.h"
#include "presentation/effects/count_up_helper.h"
#include "screens/hud/main_ui.h"
#include "toolkit/object_pool.h"
#include "toolkit/orr_format.h"
#include "toolkit/ui/ui_services.h"
#include "screens/ui/widget_values.h"

namespace Scripts::CrateReveal {
namespace {

using Engine::Wait::NextFrame;
using Engine::Wait::Seconds;


using UI::SetActive;
using UI::SetAlpha;
using UI::SetText;

bool Tapped() { return Engine::Input::GetMouseButtonDown(0); }

enum class ItemKind { None, Manager, Business, Gear };

// The tables are asked in a fixed order, so an id held by two of them counts as the earlier kind.
// None covers both a missing config and an unknown id, and RevealRoutine skips such an item.
ItemKind KindOf(const std::string& id) {
  const Configs::Config* config = Configs::Config::Instance();
  if (!config) return ItemKind::None;
  if (config->Managers.count(id)) return ItemKind::Manager;
  if (config->Businesses.count(id)) return ItemKind::Business;
  if (config->Gear.count(id)) return ItemKind::Gear;
  return ItemKind::None;
}

// The rank-progress lines of an item card, from its multipliers now and next.
void DetailLines(const ItemInstance& item, std::string& money, std::string& speed, std::string& tag) {
  const auto softDef = UI::GameDefinitions::Instance()
                           ? UI::GameDefinitions::Instance()->GetCurrencyDefinition(Economy::ActiveWorldCurrency())
                           : nullptr;
  // The string views below read from this definition, so softDef has to stay in scope until
  // DetailLinesInto has returned.
  const auto* soft = softDef.get();
  IconTagInto(tag, soft ? std::string_view(soft->InTextIconName) : std::string_view());
  const std::string_view softName = soft ? std::string_view(soft->DisplayName) : std::string_view();
  const auto [spare, needed] = item.GetRankProgress();
  RankProgress progress;
  progress.Soft = item.GetSoftMultiplier();
  progress.Time = item.GetTimeMultiplier();
  // The next rank's multipliers are asked for only when a needed count exists and the spare cards
  // reach it. With 7 spare of 10 needed the flag is false and the Next values keep their defaults;
  // with 10 of 10 both are filled in for Rank + 1.
  progress.NextRankInReach = needed && spare >= *needed;
  if (progress.NextRankInReach) {
    progress.NextSoft = item.GetSoftMultiplier(item.Rank + 1);
    progress.NextTime = item.GetTimeMultiplier(item.Rank + 1);
  }
  DetailLinesInto(progress, tag, softName, money, speed);
}

// A null definition gives default names, so a world that lacks one of the currencies can still
// fill every place in DescriptionCurrencies.
CurrencyNames NamesOf(const AssetDefinitions::CurrencyDefinition* def) {
  return def ? CurrencyNames{def->InTextIconName, def->DisplayName} : CurrencyNames{};
}

}  // namespace

// ---- window -------------------------------------------------------------

void CrateRevealer::Initialize() {
  Window::Initialize();
  if (CurrencyCards.empty()) CreateNewCurrencyCard();
  if (GearCards.empty()) CreateNewGearCard();
  // The handler holds a handle instead of a plain pointer, so a hide that arrives after the window
  // is gone returns early. The callbacks run last: one that calls DisplayCrate again would
  // otherwise have its new stage and flags overwritten by the resets here.
  OnHide += [self = Engine::Handle<CrateRevealer>(this)] {
    CrateRevealer* w = self.Get();
    if (!w) return;
    // Whatever ended this showing, the grant layer learns that its animation is over.
    w->ReturnCards();
    w->entrance_ = {};  // the reveal's routine and its locals are gone
    w->PrestigeDropDone = true;
    w->AnimatingIn = false;
    w->stage_ = Stage::Closed;
    w->RunHiddenHandlers();
  };
  if (Orrindale::ObjectPool* pool = Orrindale::ObjectPool::Instance(); pool && ItemCardTemplate)
    pool->PreparePool(ItemCardTemplate, 4);
}

// A finished reveal comes through here twice, once at the end of RevealRoutine and once from the
// hide that follows. Clearing pooled_ and shrinking GearCards leaves the second call nothing to
// do, so no card is returned to the pool twice.
void CrateRevealer::ReturnCards() {
  // Pooled cards go back; gear cards made for this reveal are dropped.
  if (Orrindale::ObjectPool* pool = Orrindale::ObjectPool::Instance())
    for (auto& o : pooled_)
      if (o) pool->Return(o);
  pooled_.clear();
  // Index 0 is the card made by Initialize and is kept; later ones belong to the reveal.
  for (size_t i = 1; i < GearCards.size(); ++i)
    if (GearCards[i]) Engine::Scene::Destroy(GearCards[i]->GetSceneObject());
  // Taking the minimum keeps an empty list empty, where a plain resize to 1 would add a null
  // handle. Three cards become one, none stay none.
  GearCards.resize(std::min<size_t>(GearCards.size(), 1));
}

// The list is taken out before anything is called. A callback that registers a new one through
// DisplayCrate therefore adds it to the emptied member, where it waits for the next hide, and the
// loop is not iterating over a vector that grows under it.
void CrateRevealer::RunHiddenHandlers() {
  auto handlers = std::move(onHidden_);
  onHidden_.clear();
  for (auto& h : handlers)
    if (h) h();
}

// The returned reference points into CurrencyCards and is invalid once another card is added. A
// failed Bind is logged, but the card is still added, so the list grows by one on each call.
CurrencyCard& CrateRevealer::CreateNewCurrencyCard() {
  Engine::SceneObject* o = Engine::Scene::Instantiate(*CurrencyCardTemplate, CardPresentLocation.Get());
  CurrencyCard card;
  if (!card.Bind(o)) Engine::Log::Error("The currency card template lacks a named child");
  o->SetActive(false);
  CurrencyCards.push_back(card);
  return CurrencyCards.back();
}

// Returns null when the template holds no GearItemCard, and PrepareItemCard then logs it and drops
// the item from the reveal. The object stays inactive until ResetCard turns it on.
GearItemCard* CrateRevealer::CreateNewGearCard() {
  Engine::SceneObject* o = Engine::Scene::Instantiate(*GearCardTemplate, CardPresentLocation.Get());
  GearItemCard* card = o->GetComponentInChildren<GearItemCard>(true);
  if (card) {
    card->Init();
    GearCards.emplace_back(card);
  }
  o->SetActive(false);
  return card;
}

DisplayItemCard& CrateRevealer::CreateNewDisplayCard() {
  Engine::SceneObject* o = Engine::Scene::Instantiate(*DisplayCardTemplate, CardPresentLocation.Get());
  DisplayItemCard card;
  card.Bind(o);
  o->SetActive(false);
  DisplayItemCards.push_back(card);
  return DisplayItemCards.back();
}

// An empty name is silence, which lets a crate definition leave its sound out.
void CrateRevealer::PlaySound(const std::string& name) {
  if (!name.empty()) Orrindale::IButtonSound::Current().PlayOneShot(name);
}

// The start time lives in a member, so one wait may run at a time, and it is taken at the call,
// not at the co_await. With mustTap the seconds are ignored. The return type is deduced, so this
// definition has to stay above RevealRoutine, which uses it.
auto CrateRevealer::WaitForSecondsOrTap(float seconds, bool mustTap) {
  waitStart_ = Engine::Time::TimeSinceStart();
  return Engine::Wait::Until([this, seconds, mustTap] {
    if (Tapped()) return true;
    return !mustTap && Engine::Time::TimeSinceStart() - waitStart_ >= seconds;
  });
}

// Puts a card into the pose its entrance starts from, so it has to run before CardEntrance. Item
// and display cards get it inside their Prepare method; for currency cards RevealRoutine calls it
// a frame ahead of PrepareCurrencyCard.
void CrateRevealer::ResetCard(const CardUi& card) {
  Engine::SceneObject* root = card.Root();
  if (!root) return;
  root->Rect.LocalEulerAngles = {0, 0, 0};
  root->Rect.AnchoredPosition = {0, 0};
  root->Rect.LocalScale = {4, 4, 4};
  card.Group->SetAlpha(0);
  root->SetActive(true);
}

// Finds the tweens by the card's root object, making an empty entry on first sight. The reference
// is good until the next call, because both the erasing and the push_back can move the entries.
CrateRevealer::CardMotion& CrateRevealer::MotionFor(const CardUi& card) {
  Engine::SceneObject* root = card.Root();
  // Cards destroyed since (gear cards of an earlier reveal) give their place back.
  for (auto it = motions_.begin(); it != motions_.end();) {
    if (!it->Root) {
      // The sequences do not kill themselves, so they are ended here before the entry that holds
      // them goes.
      if (it->Entrance.IsActive()) it->Entrance.Kill();
      if (it->Overview.IsActive()) it->Overview.Kill();
      it = motions_.erase(it);
    } else {
      ++it;
    }
  }
  for (CardMotion& m : motions_)
    if (m.Root.Get() == root) return m;
  motions_.push_back({Engine::Handle<Engine::SceneObject>(root), {}, {}});
  return motions_.back();
}

void CrateRevealer::CardEntrance(const CardUi& card, const EntranceAction& action) {
  // The previous entrance is finished before the new action is stored. In the other order, a
  // landing callback still due from the old card could take the action meant for the new one.
  if (hasCurrent_ && current_.IsActive() && !current_.IsComplete()) current_.Complete();
  entrance_ = action;
  CardMotion& motion = MotionFor(card);
  if (!motion.Entrance.IsActive()) {
    // Made on the first showing, from the start the card is reset to (scale 4,
    // transparent), which every later showing starts from again.
    Engine::Sequence s = Engine::Tweens::NewSequence();
    // The card grows in from 0.1 s to 0.5 s, with its fade running alongside, then the details
    // fade in for 0.2 s. The callback thus comes about 0.7 s after the start, or 0.5 s when there
    // are no details.
    s.AppendInterval(0.1f);
    s.Append(Engine::TweenTo::Scale(card.Root(), 1.f, 0.4f).SetEase(Engine::Ease::OutElastic, 2, 1));
    s.Join(Engine::TweenTo::Fade(card.Group.Get(), 1.f, 0.2f));
    if (PresentationDetails) s.Append(Engine::TweenTo::Fade(PresentationDetails.Get(), 1.f, 0.2f));
    // The callback names no card and reads entrance_ when it fires. That is what lets one sequence
    // serve a reused card that shows a different reward each time.
    s.AppendCallback([this] { RunEntranceAction(); });
    // A finished sequence has to survive for Restart to work on the next showing.
    s.SetAutoKill(false);
    motion.Entrance = s;
  } else {
    motion.Entrance.Restart();
  }
  current_ = motion.Entrance;
  hasCurrent_ = true;
}

// The slot is copied and emptied first, so an action runs at most once. Cancelled and Started
// point at locals of RevealRoutine, which clears the slot after each card's first wait, while
// those locals still exist.
void CrateRevealer::RunEntranceAction() {
  const EntranceAction a = entrance_;
  entrance_ = {};
  if (a.Cancelled && *a.Cancelled) return;
  CountUpHelper* counter = CountUpHelper::Instance();
  switch (a.What) {
    case EntranceAction::Kind::None: return;
    case EntranceAction::Kind::CountCurrency:
      if (counter && Amount) counter->CountUp(Amount.Get(), 0, a.Target, DurationOfCountUp, "+{number}");
      return;
    case EntranceAction::Kind::ItemProgress: {
      // A new card has no earlier progress to fill from. Started stays false, which tells
      // RevealRoutine to write the amount itself.
      if (a.IsNew) return;
      GearItemCard* c = a.Card.Get();
      if (!c) return;
      // Spare already includes the cards just received, so the bar starts at the difference: 7
      // spare after receiving 3 runs from 4 to 7. With 2 spare after receiving 3 the start is held
      // at 0 instead of -1.
      c->StartRoutine(c->AnimateProgression(std::max(0, a.Spare - a.Count), a.Spare, DurationOfCountUp));
      if (counter && Amount) counter->CountUp(Amount.Get(), 0, a.Shown, DurationOfCountUp, "+{number}");
      if (a.Started) *a.Started = true;
      return;
    }
  }
}

// Plays from the state LayOutOverview sets: transparent, with the container at 1.25 of its size.
void CrateRevealer::CardToOverview(const CardUi& card) {
  CardMotion& motion = MotionFor(card);
  if (!motion.Overview.IsActive()) {
    Engine::Sequence s = Engine::Tweens::NewSequence();
    s.Append(Engine::TweenTo::Fade(card.Group.Get(), 1.f, 0.35f));
    if (card.Container) s.Join(Engine::TweenTo::Scale(card.Container.Get(), 1.f, 0.35f));
    s.SetAutoKill(false);
    motion.Overview = s;
  } else {
    motion.Overview.Restart();
  }
}

// Kept sequences would outlive the window otherwise, and their landing callback captures this
// window. OnDestroy therefore calls it before the base class takes the window down. Clearing
// hasCurrent_ keeps CardEntrance from touching the killed sequence.
void CrateRevealer::KillMotions() {
  for (CardMotion& m : motions_) {
    if (m.Entrance.IsActive()) m.Entrance.Kill();
    if (m.Overview.IsActive()) m.Overview.Kill();
  }
  motions_.clear();
  hasCurrent_ = false;
}

void CrateRevealer::OnDestroy() {
  KillMotions();
  Window::OnDestroy();
}

void CrateRevealer::DisplayCrate(const std::string& crateId, std::function<void()> onHidden) {
  // The callback is stored before anything else, so it is in place for whichever hide or cancel
  // ends this showing.
  if (onHidden) onHidden_.push_back(std::move(onHidden));
  stage_ = Stage::Entering;
  const Gacha* gacha = Gacha::Instance();
  Gacha::CratePtr def = gacha ? gacha->GetCrateDefinition(crateId) : nullptr;
  // An unknown crate id falls back to a default definition, so the window still opens and the
  // rewards can follow.
  const AssetDefinitions::CrateDefinition look = def ? *def : AssetDefinitions::CrateDefinition{};
  PlaySound(look.RevealSound);
  if (TapText) TapText->SetAlpha(0);
  AnimatingIn = true;
  SetAlpha(PresentationDetails, 0);
  // The amount and the cards-left badge wait for the rewards.
  SetActive(AmountBg, false);
  SetAlpha(CardsAmountBg, 0);
  // ClearOverview switched the crate object off at the end of an earlier reveal, so it is turned
  // on again before ShowCrate.
  if (CrateAnimator && CrateAnimator->CrateAnimation) CrateAnimator->CrateAnimation->GetSceneObject()->SetActive(true);
  if (CrateAnimator) CrateAnimator->ShowCrate(look);
  Show(true);
  if (UI::MainUI* hud = UI::MainUI::Instance())
    hud->LerpBackgroundGradient(look.TopColor, look.BottomColor, look.TileColor, 0.3f);
  // On an inactive object the entrance is not started, and nothing else would clear the flag until
  // a hide. RevealRoutine would then wait on AnimatingIn for ever, so it is cleared at once.
  if (GetSceneObject()->ActiveInHierarchy())
    StartRoutine(EntranceRoutine());
  else
    AnimatingIn = false;
}

// Either branch runs the waiting callbacks: an open window does so through its hide handler, a
// closed one directly.
void CrateRevealer::CancelCrate() {
  if (IsOpen)
    Hide();
  else
    RunHiddenHandlers();
}

Engine::Routine CrateRevealer::EntranceRoutine() {
  co_await Seconds(0.5);
  if (CrateAnimator) CrateAnimator->QueueClosedIdle();
  AnimatingIn = false;
  // Rewards may arrive during the half second above and move the stage on to Opening. The check
  // keeps this routine from setting it back to Idling.
  if (stage_ == Stage::Entering) stage_ = Stage::Idling;
}

void CrateRevealer::DisplayRewards(const RevealedRewards& rewards) {
  SetAlpha(PresentationDetails, 0);
  if (!GetSceneObject()->ActiveInHierarchy()) {
    // Nothing opened the window: show it now rather than drop the rewards.
    Show(false);
    // Giving up here leaves PrestigeDropDone as it was, so Revealing() does not report a reveal
    // that never started.
    if (!GetSceneObject()->ActiveInHierarchy()) {
      Engine::Log::Error("The crate reveal cannot open: the rewards are not shown");
      return;
    }
  }
  PrestigeDropDone = false;
  StartRoutine(RevealRoutine(rewards));
  if (CardsAmountBg) Engine::TweenTo::Fade(CardsAmountBg.Get(), 0.f, 0.2f);
}

// ---- the steps of a reveal ------------------------------------------------

void CrateRevealer::PrepareCurrencyCard(const CurrencyCard& card, const std::string& code, double amount,
                                        const DescriptionCurrencies& named, const bool* skipped) {
  // Expects a card that ResetCard has already prepared. Without a definition the name is blank and
  // the icon keeps its old sprite; RevealRoutine filters such currencies out beforehand.
  const UI::GameDefinitions* defs = UI::GameDefinitions::Instance();
  const auto def = defs ? defs->GetCurrencyDefinition(code) : nullptr;
  SetAlpha(PresentationDetails, 0);
  if (card.CurrencyIcon && def) card.CurrencyIcon->SourceSprite = def->Icon;
  SetText(card.Name, def ? def->DisplayName : std::string());
  CurrencyDescriptionInto(description_, def ? std::string_view(def->Description) : std::string_view(), named, tag_);
  SetText(Description, description_);
  // This is the window's own large label, which stays at zero until the landing callback starts
  // the count. The card has a separate Amount, already filled in and hidden by the caller.
  SetText(Amount, "+0");
  CardEntrance(card.Ui, EntranceAction::CountCurrency(skipped, amount));
}

std::optional<CrateRevealer::ItemShowing> CrateRevealer::PrepareItemCard(const ItemInstance& item, const std::string& id,
                                                                         int count, bool isNewId, const bool* tapped,
                                                                         bool* started) {
  const ItemKind kind = KindOf(id);
  SetActive(NewManagerBanner, isNewId);
  SetText(NewManagerBannerText, kind == ItemKind::Business ? "New Game!"
                                : kind == ItemKind::Manager ? "New Vidling!"
                                                            : "New Gear!");
  const Configs::ItemDefinition& def = item.Definition;
  if (def.AffectId.empty()) {
    SetText(Description, "Vanity");
  } else {
    std::string& text = description_;
    text = kind == ItemKind::Gear       ? GearDescription
           : kind == ItemKind::Business ? BusinessDescription
                                        : ManagerDescription;
    ReplaceAll(text, "{name}", def.DisplayName);
    const Managers* managers = Managers::Instance();
    ReplaceAll(text, "{affect}", managers ? managers->GetAffectName(def) : def.AffectId);
    SetText(Description, text);
    DetailLines(item, money_, speed_, tag_);
    SetText(Details, money_);
    SetText(Details2, speed_);
  }
  // The item already includes this grant, so taking the count off gives what was owned before.
  // Owning 3 after receiving 3 leaves 0 and is new; owning 5 after receiving 3 leaves 2 and is
  // not.
  const bool isNew = item.ItemCount - count < 1;
  const int spare = item.Count();
  GearItemCard* card = nullptr;
  if (kind == ItemKind::Gear) {
    card = CreateNewGearCard();
  } else {
    Orrindale::ObjectPool* pool = Orrindale::ObjectPool::Instance();
    Engine::SceneObject* pooledObject = pool && ItemCardTemplate ? pool->Get(ItemCardTemplate) : nullptr;
    if (pooledObject) {
      pooledObject->SetParent(CardPresentLocation.Get());
      pooledObject->SetActive(true);
      card = pooledObject->GetComponentInChildren<GearItemCard>(true);
      // Recorded even if no GearItemCard was found in it, so that ReturnCards gives the object
      // back in that case too.
      pooled_.emplace_back(pooledObject);
    }
  }
  if (!card) {
    Engine::Log::Error("No card for " + id + ": the reveal goes on without it");
    return std::nullopt;
  }
  SetActive(AmountBg, true);
  // A new item that affects something shows one less than was received: 3 copies read "+2". A
  // vanity item, or one owned before, shows the full 3. A single new copy hides the amount
  // altogether.
  const int shownAmount = isNew && !def.AffectId.empty() ? count - 1 : count;
  if (isNew) {
    card->SetGear(item, true, shownAmount);
    SetText(Amount, fmt::format("+{0}", shownAmount));
    if (count == 1) SetActive(AmountBg, false);
  } else {
    // Before the grant: the spare cards held then.
    card->SetGear(item, true, count);
    SetText(Amount, "+0");
  }
  // Either sign is enough for the banner: the count says nothing was owned before, or the grant
  // lists the id as new. This replaces the setting made at the top from the list alone.
  SetActive(NewManagerBanner, isNew || isNewId);
  const CardUi ui = card->Ui();
  cards_.push_back(ui);
  ResetCard(ui);
  SetAlpha(PresentationDetails, 0);
  CardEntrance(ui, EntranceAction::ItemProgress(tapped, started, Engine::Handle<GearItemCard>(card), spare, count,
                                                shownAmount, isNew));
  return ItemShowing{card, shownAmount, isNew};
}

DisplayItemCard& CrateRevealer::PrepareDisplayCard(const RevealedDisplayItem& other) {
  if (DisplayItemCards.size() <= static_cast<size_t>(index_)) CreateNewDisplayCard();
  DisplayItemCard& card = DisplayItemCards.back();
  SetText(card.Name, other.DisplayName);
  if (card.Icon) card.Icon->SourceSprite = other.Image;
  if (card.Card) card.Card->Colour = RarityColour(other.Rarity);
  SetText(Description, other.Description);
  // An item card shown just before may have left the banner on.
  SetActive(NewManagerBanner, false);
  ResetCard(card.Ui);
  CardEntrance(card.Ui, EntranceAction::Nothing());
  return card;
}

void CrateRevealer::LayOutOverview(const CardUi& card) {
  Engine::SceneObject* root = card.Root();
  if (!root || !CardSummary) return;
  // The root keeps scale 1 inside the grid and the shrinking is done on the container, so the move
  // does not change the size of the root itself. The start values have to be set before
  // CardToOverview plays the tween.
  root->SetParent(CardSummary.Get());
  root->Rect.LocalScale = {1, 1, 1};
  root->Rect.LocalEulerAngles = {0, 0, 0};
  card.Group->SetAlpha(0);
  if (card.Container) card.Container->Rect.LocalScale = {1.25f, 1.25f, 1.25f};
  root->SetActive(true);
  CardToOverview(card);
}

void CrateRevealer::ClearOverview() {
  for (const CardUi& card : cards_) {
    Engine::SceneObject* root = card.Root();
    if (!root) continue;
    if (card.Container) card.Container->Rect.LocalScale = {1, 1, 1};
    // Currency cards are reused by position and get their parent only when created, so they have
    // to be moved back here or the next reveal would present them inside the grid.
    root->SetParent(CardPresentLocation.Get());
    card.Group->SetAlpha(0);
    root->SetActive(false);
  }
  if (CrateAnimator && CrateAnimator->CrateAnimation) CrateAnimator->CrateAnimation->GetSceneObject()->SetActive(false);
}

// The rewards are taken by value because the routine runs on for many frames after DisplayRewards
// has returned.
Engine::Routine CrateRevealer::RevealRoutine(RevealedRewards rewards) {
  const bool single = rewards.Single;
  // 1. Opening.
  if (!single) {
    // The rewards can come while the crate is still dropping in, so the opening waits for
    // EntranceRoutine to clear AnimatingIn, and the cards wait for the burst. A single reward
    // passes over both waits.
    stage_ = Stage::Opening;
    while (AnimatingIn) co_await NextFrame();
    if (CrateAnimator) CrateAnimator->OpenCrate();
    while (CrateAnimator && !CrateAnimator->DidExplode) co_await NextFrame();
    if (TapText) Engine::TweenTo::Fade(TapText.Get(), 1.f, 0.25f);
  }

  // 2. Set-up. A currency without a definition is left out (logged once per reveal).
  const UI::GameDefinitions* defs = UI::GameDefinitions::Instance();
  auto currencyDef = [defs](const std::string& code) {
    return defs ? defs->GetCurrencyDefinition(code) : nullptr;
  };
  const std::string softCode = Economy::ActiveWorldCurrency();
  std::vector<std::pair<std::string, double>> currencies;
  for (const auto& [code, amount] : rewards.Currencies) {
    // The grant's generic code SOFT is turned into the currency of the active world before the
    // definition is looked up.
    const std::string id = code == "SOFT" ? softCode : code;
    if (currencyDef(id))
      currencies.emplace_back(id, amount);
    else
      Engine::Log::Error("No currency definition for " + id + ": left out of the reveal");
  }
  Inventory* inventory = Inventory::Instance();
  const int total = static_cast<int>(rewards.Items.size() + currencies.size() + rewards.Other.size());
  int remaining = total;
  cards_.clear();
  SetText(CardsLeft, fmt::format("{0}", remaining));
  if (CardsAmountBg) Engine::TweenTo::Fade(CardsAmountBg.Get(), 1.f, 0.2f);
  // Only for the description's placeholders: a world without one of them is no error.
  auto quietDef = [defs](const std::string& code) -> UI::GameDefinitions::CurrencyPtr {
    if (!defs) return nullptr;
    auto it = defs->Currencies.find(code);
    return it != defs->Currencies.end() ? it->second : nullptr;
  };
  const auto soft = quietDef(softCode);
  const auto secondary = quietDef(Economy::ActiveWorldSecondaryCurrency());
  const auto hard = quietDef(Economy::HardCurrency);
  const auto crown = quietDef("TR");
  const DescriptionCurrencies named{NamesOf(soft.get()), NamesOf(secondary.get()), NamesOf(hard.get()),
                                    NamesOf(crown.get())};
  SetAlpha(PresentationDetails, 0);
  SetActive(AmountBg, true);
  SetActive(DetailsBg, false);
  SetActive(DetailsBg2, false);
  index_ = 0;
  CountUpHelper* counter = CountUpHelper::Instance();

  // 3. Currency cards.
  stage_ = Stage::Currencies;
  size_t position = 0;
  for (const auto& [code, amount] : currencies) {
    if (position >= CurrencyCards.size()) CreateNewCurrencyCard();
    // Copied, because a reference into CurrencyCards would have to stay valid across every wait
    // below.
    CurrencyCard card = CurrencyCards[position++];
    ResetCard(card.Ui);
    SetActive(card.AmountBg, false);
    SetText(card.Amount, "+" + Orrindale::Orr::FormatAmount(amount));
    co_await NextFrame();
    bool skipped = false;
    PrepareCurrencyCard(card, code, amount, named, &skipped);
    // The badge counts the cards still to come after this one: with six rewards the first card
    // shows 5.
    SetText(CardsLeft, fmt::format("{0}", --remaining));
    PlaySound(CardRevealSound);
    co_await Seconds(0.25);
    // With the default 2 s count-up this ends 2.75 s after the entrance began, counting the
    // quarter second above. The count starts at about 0.7 s and is done by 2.7 s, so it can finish
    // untouched. A tap cuts it short.
    co_await WaitForSecondsOrTap(DurationOfCountUp + 0.5f, false);
    skipped = true;
    // Emptied while skipped still exists. An entrance that lands after an early tap then finds no
    // action and cannot start counting over the final amount.
    entrance_ = {};
    // The counter is reset before the final text is written, so the text is the last thing to
    // reach the label.
    if (counter && Amount) counter->ResetCounter(Amount.Get());
    SetText(Amount, "+" + Orrindale::Orr::FormatAmount(amount));
    // The frame and the quarter second keep the press that cut the count short from also
    // dismissing the card.
    co_await NextFrame();
    co_await Seconds(0.25);
    co_await WaitForSecondsOrTap(0, true);
    // Turned on as the card leaves the stage, so the overview shows the amount on the card itself.
    SetActive(card.AmountBg, true);
    card.Ui.Root()->SetActive(false);
    cards_.push_back(card.Ui);
    ++index_;
  }

  // 4./5. Item cards.
  SetActive(DetailsBg, true);
  SetActive(DetailsBg2, true);
  stage_ = Stage::Items;
  for (const auto& [id, count] : rewards.Items) {
    const ItemKind kind = KindOf(id);
    ItemInstance* owned = inventory ? inventory->GetItem(id) : nullptr;
    if (kind == ItemKind::None || !owned) continue;  // not a card: no card, no counter change
    // A copy taken at this moment, so changes to the inventory during the waits do not alter the
    // card, and no pointer into it is held across them.
    const ItemInstance item = *owned;
    co_await NextFrame();
    const bool isNewId = std::find(rewards.NewItems.begin(), rewards.NewItems.end(), id) != rewards.NewItems.end();
    bool tapped = false, started = false;
    const std::optional<ItemShowing> showing = PrepareItemCard(item, id, count, isNewId, &tapped, &started);
    if (!showing) continue;
    const int shownAmount = showing->Shown;
    // A handle, because the card may be destroyed during the waits; each later use checks it
    // again.
    Engine::Handle<GearItemCard> handle(showing->Card);
    SetText(CardsLeft, fmt::format("{0}", --remaining));
    PlaySound(CardRevealSound);
    co_await Seconds(0.25);
    co_await WaitForSecondsOrTap(DurationOfCountUp + 0.5f, false);
    tapped = true;
    entrance_ = {};
    // Started means the count and the rank bar are running and have to be stopped. Otherwise the
    // card was new, or the tap came before the landing at about 0.7 s, and the amount is written
    // directly.
    if (started) {
      if (counter && Amount) counter->ResetCounter(Amount.Get());
      if (GearItemCard* c = handle.Get()) c->CancelAnimation = true;
    } else {
      SetText(Amount, fmt::format("+{0}", shownAmount));
    }
    co_await NextFrame();
    co_await Seconds(0.25);
    co_await WaitForSecondsOrTap(0, true);
    if (GearItemCard* c = handle.Get()) {
      // Any progress routine is stopped first, so it cannot write over the values set for the
      // overview.
      c->StopAllRoutines();
      c->SetGear(item, false, count);  // the overview shows the count received
      c->GetSceneObject()->SetActive(false);
    }
    ++index_;
  }

  // 6. Display items: a card each, counted like the others.
  for (const auto& other : rewards.Other) {
    // This refers into DisplayItemCards across two waits. It holds because the list grows only in
    // the next turn's PrepareDisplayCard, and cards_ receives a copy of the Ui part.
    DisplayItemCard& card = PrepareDisplayCard(other);
    SetText(CardsLeft, fmt::format("{0}", --remaining));
    PlaySound(CardRevealSound);
    co_await Seconds(0.25);
    co_await WaitForSecondsOrTap(0, true);
    card.Ui.Root()->SetActive(false);
    cards_.push_back(card.Ui);
    ++index_;
  }

  SetActive(DetailsBg2, false);
  SetActive(NewManagerBanner, false);
  // The whole object is switched off for the overview and has to come back on at the end, or the
  // next reveal would fade in details nobody sees.
  if (PresentationDetails) PresentationDetails->GetSceneObject()->SetActive(false);
  SetAlpha(CardsAmountBg, 0);
  SetAlpha(PresentationDetails, 0);

  if (!single) {
    // 7. Overview.
    stage_ = Stage::Overview;
    PlaySound(OverviewSound);
    // The loop waits between cards while iterating, so cards_ must not be changed until it ends.
    for (const CardUi& card : cards_) {
      if (!card.Root() || !CardSummary) continue;
      LayOutOverview(card);
      co_await NextFrame();
      // Sets the pace of the layout: eight cards take about 1.2 s plus a frame each, and a tap
      // brings on the next card early.
      co_await WaitForSecondsOrTap(0.15f, false);
    }
    // 8. The last tap.
    co_await Seconds(0.5);
    co_await WaitForSecondsOrTap(0, true);
    stage_ = Stage::Finishing;
    ClearOverview();
  }
  // Comes after ClearOverview, which still needs the card objects: this hands the pooled ones back
  // and destroys the extra gear cards.
  ReturnCards();
  cards_.clear();
  if (PresentationDetails) PresentationDetails->GetSceneObject()->SetActive(true);
  PrestigeDropDone = true;
  // Last, because the hide handler resets the state and runs the callbacks, which then find the
  // reveal finished.
  Hide();
}

}  // namespace Scripts::CrateReveal
