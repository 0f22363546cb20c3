// The rooms' buttons, the production effects, milestones with their stat-up
// celebration, and the pause reminder.
#include <algorithm>
#include <cmath>

#include "backend/call_layer/backend_wrappers.h"
#include "backend/notifications/orr_notifications.h"
#include "backend/wire/games_wire.h"
#include "core/catalog.h"
#include "core/economy.h"
#include "core/gacha.h"
#include "core/game.h"
#include "core/items/milestone_seed.h"
#include "core/game_definitions.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "core/neighbour_services.h"
#include "core/worlds.h"
#include "backend/analytics/orr_analytics.h"
#include "engine/core/time.h"
#include "presentation/effects/sprite_sprayer.h"
#include "engine/core/log.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/rect_math.h"
#include "screens/games/automate_window.h"
#include "screens/games/generators_panel.h"
#include "screens/window_manager.h"
#include "screens/games/milestones_crossed.h"
#include "screens/games/room_builder.h"
#include "screens/hud/bottom_bar.h"
#include "screens/hud/main_ui.h"
#include "toolkit/orr_time.h"
#include "toolkit/ui/canvas_extensions.h"
#include "toolkit/ui/ui_services.h"
#include "toolkit/ui/value_extensions.h"

namespace Scripts::UI {

namespace {

using Engine::Tweens;
using Orrindale::CanvasExtensions;
using Orrindale::UiExtensions;

// Plays a named one-shot through the shared button sound service, so this file's taps, milestones
// and spray arrivals share one path.
void PlaySound(const std::string& name) { Orrindale::IButtonSound::Current().PlayOneShot(name); }

// Folds the tick count into 32 bits before the cast, because casting a double beyond the range of
// uint32_t is undefined. For example, 4294967296 ticks leave a remainder of 1.
uint32_t ClockSeed() { return static_cast<uint32_t>(std::fmod(Orrindale::OrrTime::GetTicks(), 4294967295.0)); }

constexpr PurchaseDisplayFlags kSilentGrant{true, true, true, false};

// The local opening of the request's reward with its seed, granted, and the
// server asked to repeat it. A reply that disagrees with the prediction shows
// the server error, which reloads and refetches the inventory the server
// holds; a call that fails stays queued and is sent again, so nothing is lost
// or doubled.
template <class Request>
void GrantAndConfirm(Request params, const std::string& functionName, const std::string& source,
                     std::map<std::string, int32_t>& currencies, std::map<std::string, int32_t>& cards,
                     std::function<void()> onConfirmed) {
  // On these early exits the caller's currencies and cards stay as they were passed in, nothing is
  // sent and onConfirmed never runs.
  Catalog* catalog = Catalog::Instance();
  Gacha* gacha = Gacha::Instance();
  if (!catalog || !gacha) return;
  auto it = catalog->CatalogItems.find(params.RewardId);
  if (it == catalog->CatalogItems.end()) {
    Engine::Log::Error("No catalog item for " + params.RewardId);
    return;
  }
  // The seed is read here, before params is moved into the request below. The local opening and
  // the server call must carry the same seed, or the prediction could not match the reply.
  Gacha::GrantResult granted = gacha->LocalGrantBundleItemToPlayer(it->second, params.Seed, source, kSilentGrant);
  // The results are handed out before the wrappers check, so a caller can still show the reward
  // when there is no call layer to confirm it.
  currencies = granted.Currencies;
  cards = granted.Items;
  auto* wrappers = Backend::BackendWrappers::Instance();
  if (!wrappers) return;
  Backend::ServerScriptRequest<Request> request;
  request.FunctionName = functionName;
  request.FunctionParameter = std::move(params);
  // The prediction travels with the call as separate copies, leaving the caller's maps intact for
  // its own animation.
  Backend::BackendWrappers::Cards predictedCards(cards.begin(), cards.end());
  Backend::BackendWrappers::Currencies predictedCurrencies(currencies.begin(), currencies.end());
  wrappers->ExecuteAzureGrantItemsFunction(
      std::move(request),
      [onConfirmed = std::move(onConfirmed)](const Backend::GrantItemsResponse&) {
        if (onConfirmed) onConfirmed();
      },
      std::move(predictedCards), std::move(predictedCurrencies));
}

}  // namespace

// The tap is forwarded to the slot as a click; this handler pays nothing itself. Money shown on
// the page comes through OnEarnedMoney.
void GeneratorsPanel::RecordTapped(GeneratorDisplay& gd) {
  PlaySound(GeneratorRecordingSound);
  if (gd.ActiveGeneratorSlot) gd.ActiveGeneratorSlot->Click();
}

// Plays the glow and text punch, then asks the slot for the purchase. The effects start before the
// purchase and do not depend on its outcome; a crossed milestone is celebrated separately through
// OnPurchased.
void GeneratorsPanel::UpgradeTapped(GeneratorDisplay& gd) {
  if (!gd.ActiveGeneratorSlot) return;
  // Finishes the flash and punch of an earlier tap first, so quick taps start from the resting
  // look instead of stacking on a half-played one.
  Tweens::Complete(gd.Glow.Get());
  Tweens::Complete(gd.MilestoneText->GetSceneObject());
  Engine::Image* glow = gd.Glow.Get();
  Engine::Sequence seq = Tweens::NewSequence();
  // The glow rises to half opacity in 0.15 seconds and is gone 0.3 seconds later, 0.45 seconds in
  // all.
  seq.Append(Engine::TweenTo::Fade(glow, 0.5f, 0.15f));
  seq.Append(Engine::TweenTo::Fade(glow, 0, 0.3f));
  seq.SetTarget(glow);
  Engine::SceneObject* text = gd.MilestoneText->GetSceneObject();
  Engine::TweenTo::PunchScale(text, Engine::Vector3{0.2f, 0.2f, 0.2f}, 0.2f, 10, 1).OnComplete([text] {
    // Sets the exact resting scale, so repeated punches cannot leave a small error behind.
    text->Rect.LocalScale = {1, 1, 1};
  });
  // One purchase per tap: the core refuses what the balance does not cover.
  gd.ActiveGeneratorSlot->PurchaseLevels();
}

// Starts the unlock effect only; the purchase itself happens in FinishUnlock, called from the
// middle of the animation. Nothing is bought here, so the balance can still change before that
// callback.
void GeneratorsPanel::UnlockTapped(GeneratorDisplay& gd) {
  GeneratorSlot* slot = gd.ActiveGeneratorSlot;
  const Generators* generators = Generators::Instance();
  if (!slot || gd.UnlockInProgress || !generators || !generators->CanUnlockInOrder(*slot)) return;
  // The button is off from the tap on: a second tap in the effect buys nothing.
  gd.UnlockInProgress = true;
  // UnlockInProgress guards the handler while this guards the button, so a tap is stopped at both
  // places.
  gd.UnlockButton->SetInteractable(false);
  PlaySound(GeneratorUnlockSound);

  Engine::SceneObject* locked = gd.LockedGroup->GetSceneObject();
  Engine::SceneObject* unlocked = gd.UnlockedContent->GetSceneObject();
  GeneratorDisplay* room = &gd;
  Engine::Sequence seq = Tweens::NewSequence();
  // Locked and unlocked content scale together, so the swap between them in FinishUnlock happens
  // at matching sizes and does not jump.
  seq.Append(Engine::TweenTo::Scale(locked, 1.15f, 0.1f));
  seq.Join(Engine::TweenTo::Scale(unlocked, 1.15f, 0.1f));
  seq.Append(Engine::TweenTo::Scale(locked, 1.f, 0.2f).SetEase(Engine::Ease::OutCubic));
  seq.Join(Engine::TweenTo::Scale(unlocked, 1.f, 0.2f).SetEase(Engine::Ease::OutCubic));
  // The growth ends at 0.1 seconds and the shrink at 0.3, so the swap at 0.15 falls just after the
  // peak, while both groups are still moving.
  seq.InsertCallback(0.15f, [this, room] { FinishUnlock(*room); });
  seq.SetTarget(locked);
}

// Buys the first level and swaps the room's look, in that order: the level after the purchase
// decides whether the room opens and whether its card is granted.
void GeneratorsPanel::FinishUnlock(GeneratorDisplay& gd) {
  GeneratorSlot* slot = gd.ActiveGeneratorSlot;
  gd.UnlockInProgress = false;
  // A room that gained a level by another route during the effect is not charged for a second one
  // here.
  if (!slot || slot->SaveData->Level > 0) return;
  // PurchaseLevels returns nothing used here, so success is read from the level: still 0 means the
  // purchase was refused.
  slot->PurchaseLevels(1);
  if (slot->SaveData->Level == 0) {
    // Refused (the balance moved): the room stays locked and nothing is granted.
    gd.LockedGroup->GetSceneObject()->Rect.LocalScale = {1, 1, 1};
    gd.UnlockedContent->GetSceneObject()->Rect.LocalScale = {1, 1, 1};
    return;
  }
  // Reached only with a level above 0, so the locked cover never disappears from a room that was
  // not bought.
  UiExtensions::TotalDisable(gd.LockedGroup.Get());
  UiExtensions::TotalEnable(gd.UnlockedContent.Get());
  GrantGameCard(gd);
}

// Gives the player the card that belongs to the freshly unlocked room, unless it is already owned.
// The card is opened locally at once and confirmed by the server through GrantAndConfirm.
void GeneratorsPanel::GrantGameCard(GeneratorDisplay& gd) {
  Managers* managers = Managers::Instance();
  Inventory* inventory = Inventory::Instance();
  if (!managers || !inventory) return;
  std::string cardId;
  for (const Configs::ItemDefinition& business : managers->AllBusinesses)
    if (business.AffectId == gd.ActiveGeneratorSlot->Id()) {
      // The card is matched through AffectId, the room it acts on, and the first match wins.
      cardId = business.Id;
      break;
    }
  // The ownership check keeps a room that is unlocked again from granting its card a second time.
  if (cardId.empty() || inventory->IsOwned(cardId)) return;
  std::map<std::string, int32_t> currencies, cards;
  Engine::Handle<GeneratorsPanel> self(this);
  TimeBoxRewardRequest claim;
  claim.RewardId = cardId;
  // This seed comes from the clock, unlike the milestone rewards, whose seeds are built from the
  // player and the milestone.
  claim.Seed = ClockSeed();
  GrantAndConfirm(std::move(claim), ClaimTimeBoxRewardFunction, "unlock", currencies, cards, [self] {
    ::Orrindale::OrrAnalytics::SendEvent("timebox_granted");
    // The reply can arrive after the page is gone, so the counter is reached through a handle that
    // is tested first.
    if (self) ++self->CardsConfirmed;
  });
  // CardGrants rises at once, while CardsConfirmed waits for the server's reply, so the two can
  // differ while a call is under way.
  ++CardGrants;
  // Runs after the local grant, so the computer is redrawn with the new card already counted.
  RefreshGeneratorComputer(gd.ActiveGeneratorSlot->Id());
}

// Opens the window for this room and changes nothing itself. The window gets a callback that leads
// to OnAutomated, and a room already automated never opens it.
void GeneratorsPanel::AutomateTapped(GeneratorDisplay& gd) {
  if (!gd.ActiveGeneratorSlot || gd.ActiveGeneratorSlot->SaveData->Automated) return;
  WindowManager* windows = WindowManager::Instance();
  AutomateWindow* window = windows ? windows->GetWindow<AutomateWindow>() : nullptr;
  if (!window) return;
  Engine::Handle<GeneratorsPanel> self(this);
  GeneratorDisplay* room = &gd;
  window->ShowManager(*gd.ActiveGeneratorSlot, [self, room] {
    // The room pointer is used only while the page handle is alive, since the displays belong to
    // the page.
    if (self) self->OnAutomated(*room);
  });
}

void GeneratorsPanel::OnAutomated(GeneratorDisplay& gd) {
  // With walkers the editor walks in on its own path once the room is
  // automated; without them it slides in from the room's door to the desk.
  if (!Calls().StartWalkers && gd.AutoManager && gd.AutoManager->ManagerFeet) {
    // The current position is remembered as the goal; the feet then jump to x -40 at the same
    // height and slide back to it in 1.2 seconds.
    Engine::SceneObject* feet = gd.AutoManager->ManagerFeet.Get();
    const Engine::Vector2 place = feet->Rect.AnchoredPosition;
    Engine::Tweens::Kill(feet);
    feet->Rect.AnchoredPosition = {-40, place.y};
    Engine::TweenTo::AnchorPos(feet, place, 1.2f).SetEase(Engine::Ease::OutQuad).SetTarget(feet);
    ++WalkIns;
  }
  // Runs with or without the slide-in, so listeners hear of each automation reported here.
  if (OnRoomAutomated) OnRoomAutomated(gd);
}

// ---- production effects ----

void GeneratorsPanel::OnEarnedMoney(std::pair<GeneratorSlot*, double> paid) {
  // Payouts below 1 show nothing, so a room earning 0.4 per cycle stays still.
  if (paid.second < 1 || !paid.first) return;
  GeneratorDisplay* gd = FindDisplay(paid.first);
  if (!gd || !gd->Parent || !ScrollView) return;
  // Rooms scrolled out of view are skipped before any tween or spray is made; only a result of 0
  // goes on.
  if (CanvasExtensions::IsElementVisible(*ScrollView, *gd->Parent, {0, 200}) != 0) return;
  if (gd->ActiveGeneratorSlot->SaveData->Automated) {
    if (gd->VideoMadeTosser) gd->VideoMadeTosser->StartAnimation();
    if (OnRoomToss) OnRoomToss(*gd);
  } else {
    SpraySoftCurrency(*gd);
  }
  Engine::Image* fill = gd->CurrentComputer.GenerationProgressFill.Get();
  if (!fill || !fill->GetSceneObject()->Parent()) return;
  // The punch moves the parent of the fill image, so the whole ring reacts and not just its filled
  // part.
  Engine::SceneObject* ring = fill->GetSceneObject()->Parent();
  // One pair of punches per computer, made once and replayed: a room on short
  // cycles pays many times a second and must not build tweens each time.
  if (gd->PunchedRing.Get() != ring || !gd->RingPunchScale.IsActive() || !gd->RingPunchMove.IsActive()) {
    gd->RingPunchScale.Kill(true);
    gd->RingPunchMove.Kill(true);
    gd->PunchedRing = ring;
    gd->RingPunchScale = Engine::TweenTo::PunchScale(ring, Engine::Vector3{0.15f, 0.15f, 0.15f}, 0.2f, 10, 1);
    gd->RingPunchMove = Engine::TweenTo::PunchPosition(ring, Engine::Vector3{0, 10, 0}, 0.2f, 10, 1);
    // Without this the tweens would be discarded at their end, IsActive would fail and each payout
    // would build a new pair.
    gd->RingPunchScale.SetAutoKill(false);
    gd->RingPunchMove.SetAutoKill(false);
    // New tweens already play from their creation, so the replay below is not needed for this
    // payout.
    return;
  }
  // Short cycles pay faster than the punch lasts: finish the running one first.
  gd->RingPunchScale.Complete();
  gd->RingPunchMove.Complete();
  gd->RingPunchScale.Restart();
  gd->RingPunchMove.Restart();
}

// Sends five icons from the room's progress ring to the currency counter of the HUD. The number is
// fixed and does not follow the amount paid.
void GeneratorsPanel::SpraySoftCurrency(GeneratorDisplay& gd) {
  SpriteSprayer* sprayer = SpriteSprayer::Instance();
  MainUI* hud = MainUI::Instance();
  auto* definitions = GameDefinitions::Instance();
  Engine::Image* fill = gd.CurrentComputer.GenerationProgressFill.Get();
  if (!sprayer || !hud || !definitions || !fill || !hud->SoftCurrency.Icon) return;
  auto currency = definitions->GetCurrencyDefinition(Economy::ActiveWorldCurrency());
  if (!currency) return;
  const Engine::Vector3 from = Engine::RectMath::GetWorldPosition(*fill->GetSceneObject());
  const Engine::Vector3 to = Engine::RectMath::GetWorldPosition(*hud->SoftCurrency.Icon->GetSceneObject());
  // The sound name is copied into the callback because the currency definition held here is
  // released before the icons land.
  std::string sound = currency->LerpSound;
  // The money is already deposited; the icons only show it arriving.
  sprayer->Spray(currency->Icon, 5, {from.x, from.y}, {to.x, to.y}, [sound] {
    if (!sound.empty()) PlaySound(sound);
  });
  ++Sprays;
}

// ---- milestones ----

void GeneratorsPanel::OnPurchased(GeneratorSlot& slot, uint32_t levels) {
  const uint32_t newLevel = slot.SaveData->Level;
  // The test prevents an unsigned wrap when levels exceeds the current level. Normally 3 levels
  // ending at 26 give an old level of 23, so a milestone at 25 counts as crossed.
  const uint32_t oldLevel = levels > newLevel ? 0 : newLevel - levels;
  const std::vector<uint32_t> crossed = MilestonesCrossed(slot.PrestigeSlotDefinition.Milestone, oldLevel, newLevel);
  if (crossed.empty()) return;

  std::map<std::string, int32_t> currencies, cards;
  if (Neighbours::Meta().TutorialIsUnlocked("milestone-rewards")) {
    Worlds* worlds = Worlds::Instance();
    const std::string rewardId =
        worlds && worlds->ActiveWorldConfig ? worlds->ActiveWorldConfig->MilestoneReward : std::string();
    if (!rewardId.empty()) {
      // One reward per milestone crossed, each with the milestone's own seed.
      const std::string playerId = Game::BackendPlayerId();
      const int32_t prestige = Gacha::RunPrestige();
      // Each milestone is a separate claim with its own level, so a jump over two milestones sends
      // two requests and merges both results into one celebration.
      for (const uint32_t level : crossed) {
        std::map<std::string, int32_t> c, k;
        Engine::Handle<GeneratorsPanel> self(this);
        MilestoneHitRequest claim;
        claim.RewardId = rewardId;
        claim.Slot = slot.Slot();
        claim.Level = level;
        // The world pointer needs no new test here: a non-empty rewardId proves that the world and
        // its config were found above.
        claim.Seed = MilestoneSeed(playerId, worlds->ActiveWorldConfig->Id, prestige, claim.Slot, level);
        GrantAndConfirm(std::move(claim), MilestoneReachedFunction, "milestone", c, k, [self] {
          if (self) ++self->MilestonesConfirmed;
        });
        // Sums by id, so two milestones that each give 10 of one currency appear as a single entry
        // of 20.
        for (auto& [id, n] : c) currencies[id] += n;
        for (auto& [id, n] : k) cards[id] += n;
        ++MilestoneGrants;
      }
    }
  }
  GeneratorDisplay* gd = FindDisplay(&slot);
  // Without a display only the celebration is left out; the rewards above have already been
  // granted.
  if (!gd) return;
  PlaySound(GeneratorRankUpSound);
  // The maps are moved into the routine, which runs on after this method and its locals are gone.
  StartRoutine(LevelUpAnimation(gd, slot.GetMilestone(oldLevel).second, slot.GetMilestone().second,
                                std::move(currencies), std::move(cards), false, false));
}

void GeneratorsPanel::PauseScrolling() {
  // Pauses are counted, so overlapping ones share a single lock: the first turns scrolling off,
  // and with two held the first resume (2 to 1) leaves it off.
  if (scrollPauses_++ == 0 && ScrollView) ScrollView->Vertical = false;
}

void GeneratorsPanel::ResumeScrolling() {
  // Keeps an unmatched resume from taking the count below zero, which would unbalance later
  // pauses.
  if (scrollPauses_ == 0) return;
  if (--scrollPauses_ == 0 && ScrollView) ScrollView->Vertical = true;
}

Engine::Routine GeneratorsPanel::LevelUpAnimation(GeneratorDisplay* gd, double oldMultiplier, double newMultiplier,
                                                  std::map<std::string, int32_t> currencies,
                                                  std::map<std::string, int32_t> cards, bool isSpeedUp,
                                                  bool pauseScrolling) {
  co_await Engine::Wait::NextFrame();
  if (!gd || !gd->ActiveGeneratorSlot) co_return;
  // The flag is kept per room id, so celebrations of one room wait for each other while different
  // rooms can play together. A room not yet in the map reads as false.
  const std::string id = gd->ActiveGeneratorSlot->Id();
  while (runningMilestoneAnimations[id]) co_await Engine::Wait::NextFrame();
  runningMilestoneAnimations[id] = true;
  // Every way out of the celebration gives the room and the scrolling back,
  // unless the page itself is gone (a routine outliving its page at shutdown).
  struct Restore {
    Engine::Handle<GeneratorsPanel> panel;
    std::string id;
    bool scrolling;
    GeneratorDisplay* room;
    ~Restore() {
      GeneratorsPanel* page = panel.Get();
      if (!page) return;
      // Lets the next celebration waiting for this room leave its loop.
      page->runningMilestoneAnimations[id] = false;
      // Only a celebration that paused the scrolling resumes it, which keeps the pause count
      // balanced.
      if (scrolling) page->ResumeScrolling();
      if (room && room->StatUpSkeleton) room->StatUpSkeleton->GetSceneObject()->SetActive(false);
    }
  } restore{Engine::Handle<GeneratorsPanel>(this), id, pauseScrolling, gd};
  if (pauseScrolling) PauseScrolling();

  gd->StatText->SetText(MultiplierText(oldMultiplier, newMultiplier));
  // Fades left from an earlier celebration are stopped, so they cannot pull the mask or text back
  // while the new fades run.
  Tweens::Kill(gd->AnimationMask.Get());
  Tweens::Kill(gd->StatUpText.Get());
  Engine::TweenTo::Fade(gd->AnimationMask.Get(), 1, 0.25f);
  gd->StatUpText->SetAlpha(0);
  if (isSpeedUp) {
    gd->StatUpTextText->SetText("<sprite name=\"Hourglass\"> Speed Up!");
  } else {
    std::string caption;
    if (auto* definitions = GameDefinitions::Instance())
      if (auto currency = definitions->GetCurrencyDefinition(Economy::ActiveWorldCurrency()))
        caption = currency->GetSpriteString() + " " + currency->DisplayName;
    gd->StatUpTextText->SetText(caption);
  }

  // The stat-up plays as a timed track; its named moments advance the state.
  // The track's own end and a time-out also finish it, so a missing moment
  // never leaves the room dark.
  gd->StatAnimation = StatAnimationState::Started;
  const double started = Engine::Time::TimeSinceStart();
  // All waits below measure from this one start, so their limits are points on a shared timeline
  // and not lengths of single stages.
  auto elapsed = [started] { return Engine::Time::TimeSinceStart() - started; };
  // A skeleton track advances the state through its named moments; without
  // one the moments come on a timetable of the same length.
  bool tracked = true;
  // An installed PlayStatUp counts as a track, so it has to advance StatAnimation itself;
  // otherwise each wait lasts until StatUpTimeout.
  if (PlayStatUp) PlayStatUp(*gd);
  else tracked = PlayStatUpSkeleton(*gd);
  Engine::SceneObject* text = gd->StatUpText->GetSceneObject();
  text->Rect.LocalScale = {0.6f, 0.6f, 1};
  Engine::TweenTo::Scale(text, 1.f, 0.35f).SetEase(Engine::Ease::OutBack);
  // Compares by enum order, so a later state also satisfies the earlier waits. That is why the
  // state is reset to Started first: the Finished left by the previous celebration would pass all
  // three loops at once.
  auto reached = [gd](StatAnimationState s) { return static_cast<int>(gd->StatAnimation) >= static_cast<int>(s); };
  while (!reached(StatAnimationState::StatUpAppear) && elapsed() < StatUpTimeout) {
    // Without a track the text appears at 0.25 seconds, fades out from 1.4 and the celebration
    // ends at 1.7.
    if (!tracked && elapsed() >= 0.25) gd->StatAnimation = StatAnimationState::StatUpAppear;
    co_await Engine::Wait::NextFrame();
  }
  Engine::TweenTo::Fade(gd->StatUpText.Get(), 1, 0.15f);
  while (!reached(StatAnimationState::TextFadeOut) && elapsed() < StatUpTimeout) {
    if (!tracked && elapsed() >= 1.4) gd->StatAnimation = StatAnimationState::TextFadeOut;
    co_await Engine::Wait::NextFrame();
  }
  Engine::TweenTo::Fade(gd->AnimationMask.Get(), 0, 0.25f);
  Engine::TweenTo::Fade(gd->StatUpText.Get(), 0, 0.25f);
  while (!reached(StatAnimationState::Finished) && elapsed() < StatUpTimeout) {
    if (!tracked && elapsed() >= 1.7) gd->StatAnimation = StatAnimationState::Finished;
    co_await Engine::Wait::NextFrame();
  }
  if (gd->StatUpSkeleton) gd->StatUpSkeleton->GetSceneObject()->SetActive(false);
  gd->StatAnimation = StatAnimationState::Finished;
  ++StatUpsFinished;
  // The rewards fly in a routine of their own, so this one can end and free the room while the
  // cards are still on their way.
  if (!currencies.empty() || !cards.empty())
    StartRoutine(CardsAndCurrencies(gd, std::move(currencies), std::move(cards)));
}

Engine::Routine GeneratorsPanel::CardsAndCurrencies(GeneratorDisplay* gd, std::map<std::string, int32_t> currencies,
                                                    std::map<std::string, int32_t> cards) {
  Gacha* gacha = Gacha::Instance();
  // The start point is read once, before any wait, and shared by the sprays of all currencies.
  const Engine::Vector3 from = Engine::RectMath::GetWorldPosition(*gd->MilestoneCardSpawnLocation);
  for (const auto& [code, amount] : currencies)
    if (gacha) gacha->QueueCurrencySpray(code, 5, 0, "milestone", {from.x, from.y});
  co_await Engine::Wait::Seconds(0.5);
  // One card at a time, each flight about two seconds.
  for (const auto& [id, count] : cards) {
    if (FlyCard) FlyCard(*gd, id, count);
    else FlyMilestoneCard(*gd, id, count);
    // A built-in card flight takes 1.8 seconds, so this wait leaves half a second between one card
    // and the next.
    co_await Engine::Wait::Seconds(2.3);
  }
}

// Returns whether a skeleton track is really playing. On false the caller falls back to its
// timetable, so a missing or invalid skeleton still gives a complete celebration.
bool GeneratorsPanel::PlayStatUpSkeleton(GeneratorDisplay& gd) {
  Engine::SkeletonGraphic* skeleton = gd.StatUpSkeleton.Get();
  if (!skeleton) return false;
  skeleton->GetSceneObject()->SetActive(true);
  Engine::Skeletal::AnimationState* state = skeleton->IsValid() ? skeleton->GetAnimationState() : nullptr;
  if (!state || !state->SetAnimation(0, "animation", false)) {
    // Hidden again so that a skeleton without its animation does not stand over the room in a
    // still pose.
    skeleton->GetSceneObject()->SetActive(false);
    return false;
  }
  skeleton->ApplyPose();
  return true;
}

void GeneratorsPanel::FlyMilestoneCard(GeneratorDisplay& gd, const std::string& itemId, int32_t count) {
  MainUI* hud = MainUI::Instance();
  BottomBar* bar = hud ? hud->BottomUI.Get() : nullptr;
  Managers* managers = Managers::Instance();
  const Configs::ItemDefinition* definition = managers ? managers->GetItemDefinition(itemId) : nullptr;
  if (!gd.MilestoneCardSpawnLocation || !bar || !definition) {
    if (!definition) Engine::Log::Error("No item definition for the milestone card " + itemId);
    return;
  }
  // Manager cards fly to the managers tab and all other types to the game library tab.
  const bool vidling = definition->Type == ItemType::Manager;
  Engine::SceneObject* tab = (vidling ? bar->ManagerButtonMiddle : bar->GameLibraryButtonMiddle).Get();
  Engine::Image* tabIcon = (vidling ? bar->ManagersIcon : bar->GameLibraryIcon).Get();
  Engine::SceneObject* overlay = hud->MainOverlay ? hud->MainOverlay->GetSceneObject() : hud->GetSceneObject();
  if (!tab) return;

  // A card is taken only after the early exits, because the last callback of the sequence is what
  // gives it back.
  MilestoneCard& card = TakeMilestoneCard();
  const ItemIcons* icons = managers->GetIcons(itemId);
  // A manager prefers its head picture and falls back to the normal icon; without an icon set the
  // card has no picture.
  Engine::SpritePtr picture = icons ? (vidling && icons->HeadIcon ? icons->HeadIcon : icons->Icon) : nullptr;
  card.Icon->SetSprite(picture);
  card.AmountText->SetText("x" + std::to_string(count));
  Engine::SceneObject* object = card.Root->GetSceneObject();
  object->SetParent(gd.MilestoneCardSpawnLocation.Get());
  object->Rect.AnchoredPosition = {0, 0};
  // A reused card arrives with scale 0 from the end of its last flight, so it must be restored
  // here.
  object->Rect.LocalScale = {1, 1, 1};
  object->SetActive(true);
  card.Root->SetAlpha(0);
  ++CardsFlown;

  // Shown at the room, then carried over the display to its tab.
  Engine::Handle<Engine::SceneObject> overlayHandle(overlay), tabHandle(tab);
  Engine::Handle<Engine::Image> iconHandle(tabIcon);
  MilestoneCard* flying = &card;
  Engine::Sequence seq = Tweens::NewSequence();
  seq.Append(Engine::TweenTo::Fade(card.Root.Get(), 1, 0.3f));
  seq.AppendInterval(1);
  seq.AppendCallback([flying, overlayHandle, tabHandle] {
    Engine::SceneObject* o = flying->Root->GetSceneObject();
    if (overlayHandle) {
      // The world position is saved and put back around the change of parent, so the card does not
      // jump when it enters the overlay's coordinates.
      const Engine::Vector3 at = Engine::RectMath::GetWorldPosition(*o);
      o->SetParent(overlayHandle.Get());
      Engine::RectMath::SetWorldPosition(*o, at);
    }
    if (tabHandle)
      Engine::TweenTo::Move(o, Engine::RectMath::GetWorldPosition(*tabHandle), 0.5f).SetEase(Engine::Ease::InQuad);
  });
  // The move starts at 1.3 seconds and lasts 0.5. Waiting 0.35 before the 0.15 second shrink makes
  // both end together at 1.8.
  seq.AppendInterval(0.35f);
  seq.Append(Engine::TweenTo::Scale(object, 0.f, 0.15f));
  seq.Join(Engine::TweenTo::Fade(card.Root.Get(), 0, 0.15f));
  seq.AppendCallback([this, flying, iconHandle] {
    if (iconHandle) {
      Engine::SceneObject* icon = iconHandle->GetSceneObject();
      // Brings the icon to rest first, so cards landing close together do not shift it for good.
      Tweens::Complete(icon);
      Engine::TweenTo::PunchPosition(icon, Engine::Vector3{0, 5, 0}, 0.1f, 10, 1);
    }
    // Returned only at the very end; an earlier return could hand the card to another flight while
    // this one still moves it.
    ReturnMilestoneCard(*flying);
  });
  seq.SetTarget(object);
}
// ---- pause reminder ----

void GeneratorsPanel::OnApplicationPause(bool paused) {
  auto* notifications = ::Orrindale::OrrNotifications::Instance();
  if (!paused) {
    // Back before it fired: the reminder is no longer wanted.
    if (reminderPending_ && notifications) notifications->CancelNotification(::Orrindale::NotificationSlot::Automate);
    // Cleared even without a notification service, so the next return does not act on an old
    // reminder.
    reminderPending_ = false;
    return;
  }
  const bool anyCanAutomate =
      std::any_of(Displays.begin(), Displays.end(), [](const auto& gd) { return gd->CanAutomate; });
  if (!anyCanAutomate) return;
  reminderPending_ = true;
  if (notifications)
    notifications->ScheduleNotification(3, NotAutomatedNotificationTitle, NotAutomatedNotificationContent,
                                        ::Orrindale::NotificationSlot::Automate);
}

}  // namespace Scripts::UI
