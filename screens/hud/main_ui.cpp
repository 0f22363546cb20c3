/*
 * Drives the heads-up display: currency counters, subscriber button, level, shop shortcuts,
 * prestige bar and background gradient. Initialize binds the widgets to the economy, the worlds
 * and the windows, and Cleanup undoes the subscriptions; both a repeated Initialize and OnDestroy
 * go through Cleanup. From then on, economy listeners count the numbers up, UpdateUi polls what
 * has no event, and the world's loaded event rebuilds the prestige bar. The bar and the gradient
 * each keep one running routine, which a newer request stops first. Callbacks hold handles and
 * check them, since they can fire after the display or a label is gone.
 */
#include "screens/hud/main_ui.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "backend/save_game.h"
#include "core/economy.h"
#include "core/generators.h"
#include "core/game_definitions.h"
#include "core/neighbour_services.h"
#include "core/prestige.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/material.h"
#include "presentation/effects/count_up_helper.h"
#include "screens/hud/bottom_bar.h"
#include "screens/window_manager.h"
#include "screens/window_types.h"
#include "toolkit/orr_format.h"

namespace Scripts::UI {

namespace {

constexpr float kCountUpSeconds = 0.8f;

// Gives back a material that surely has the gradient effect. An image with another material gets a
// new one in its place, and no image gives null, so callers test the result before setting
// colours.
Engine::MaterialPtr GradientMaterial(Engine::Image* image) {
  if (!image) return nullptr;
  Engine::MaterialPtr material = image->GetMaterial();
  if (!material || material->Effect() != Engine::MaterialEffect::Gradient) {
    material = Engine::Material::Create(Engine::MaterialEffect::Gradient, "BackgroundGradient");
    image->SetMaterial(material);
  }
  return material;
}

void SetVisible(Engine::SceneObject* o, bool visible) {
  if (o) o->SetActive(visible);
}

// Asks for the current state on each call. Initialize keeps one answer in inEvent_ for UpdateUi,
// while the prestige methods ask afresh.
bool InEvent() { return Neighbours::Meta().EventsInEvent(); }

}  // namespace

// One set of hooks shared by all displays. Each may be empty: no AccountLinkOffered means no dot,
// no TrophyRoadRewardAvailable means an unlit subscriber button, and no PrestigeProgress makes
// Progress read the game's own state.
MainUI::Hooks& MainUI::Calls() {
  static Hooks hooks;
  return hooks;
}

void MainUI::Awake() {
  WorldSingleton::Awake();
  MainUIBackground::Install(this);
}

// Takes things down in the reverse order of Awake, with the base class last.
void MainUI::OnDestroy() {
  MainUIBackground::Uninstall(this);
  Cleanup();
  WorldSingleton::OnDestroy();
}

// Zero and negative amounts stand for "Max"; 10 gives "x10".
std::string MainUI::PurchaseAmountLabel(int amount) { return amount <= 0 ? "Max" : "x" + std::to_string(amount); }

// Share of the bar to fill, held within 0..1: 3 of 5 gives 0.6 and 7 of 5 gives 1. A cost of zero
// or less counts as full, which also avoids the division.
float MainUI::PrestigeFill(double done, double cost) {
  if (cost <= 0) return 1;
  const double fill = done / cost;
  return static_cast<float>(fill < 0 ? 0 : (fill > 1 ? 1 : fill));
}

// Ties one counter to a currency. The code is stored in the display because Cleanup needs the same
// one to remove the listener. Without an economy the counter keeps its text and has no listener.
void MainUI::BindCurrency(CurrencyDisplay& display, const std::string& currency) {
  display.Currency = currency;
  if (auto* definitions = GameDefinitions::Instance())
    if (auto definition = definitions->GetCurrencyDefinition(currency); definition && display.Icon)
      if (definition->Icon) display.Icon->SetSprite(definition->Icon);
  Economy* economy = Economy::Instance();
  if (!economy) return;
  // Decided once, at binding: the active world's own currency is read from
  // ActiveWorldSoftCurrency, any other from its balance. A display that outlives a change of world
  // needs a new Initialize.
  const bool soft = currency == Economy::ActiveWorldCurrency();
  // The listener captures a handle to the label and not the display, so a label destroyed in the
  // meantime makes it return without doing anything.
  Engine::Handle<Engine::TextLabel> text = display.CurrencyText;
  display.Listener = economy->AddListener(currency, [text, currency, soft](double change) {
    Economy* ledger = Economy::Instance();
    Engine::TextLabel* label = text.Get();
    CountUpHelper* counter = CountUpHelper::Instance();
    if (!ledger || !label) return;
    const double balance = soft ? ledger->ActiveWorldSoftCurrency : ledger->Balance(currency);
    // The ledger already holds the new balance here, so the start is worked out backwards: a
    // change of +50 that leads to 150 counts from 100 to 150. Without the helper the final number
    // appears at once.
    if (counter)
      counter->CountUp(label, balance - change, balance, kCountUpSeconds);
    else
      label->SetText(CountUpHelper::FormatNumber(balance));
  });
  if (display.CurrencyText) display.CurrencyText->SetText(economy->GetCurrencyString(currency));
}

// Needs the widget fields filled by the shell first. It may run again: the old subscriptions are
// dropped before new ones are made, otherwise one deposit would reach the same label twice.
void MainUI::Initialize() {
  if (initialized_) Cleanup();
  // The gradient's own colours are the first defaults.
  if (Engine::MaterialPtr material = GradientMaterial(BackgroundGradientNear.Get())) {
    defaultTopColor = currentGradientTop = material->GetColor("_TopColor");
    defaultBottomColor = currentGradientBottom = material->GetColor("_BottomColor");
  }
  inEvent_ = InEvent();

  BindCurrency(SoftCurrency, Economy::ActiveWorldCurrency());
  BindCurrency(SecondaryCurrency, Economy::ActiveWorldSecondaryCurrency());
  BindCurrency(HardCurrency, Economy::HardCurrency);

  const std::pair<CurrencyDisplay*, const char*> shortcuts[] = {
      {&SoftCurrency, "Timewarps"}, {&SecondaryCurrency, "SecondaryCurrency"}, {&HardCurrency, "HardCurrency"}};
  for (auto [display, store] : shortcuts) {
    if (!display->ShopPlusButton) continue;
    // Click listeners are not removed by Cleanup, so they are cleared here before being added; a
    // second Initialize would otherwise leave two on each button.
    display->ShopPlusButton->OnClick.RemoveAllListeners();
    display->ShopPlusButton->OnClick.AddListener([self = Engine::Handle<MainUI>(this)] {
      if (MainUI* hud = self.Get(); hud && hud->BottomUI) hud->BottomUI->SelectShop();
      // Scrolling to the store section comes with the shop page.
    });
  }

  if (TogglePurchaseAmount) {
    TogglePurchaseAmount->OnClick.RemoveAllListeners();
    TogglePurchaseAmount->OnClick.AddListener([self = Engine::Handle<MainUI>(this)] {
      // The amount is switched even if the display has gone; just the label needs a living one.
      Generators::TogglePurchaseAmount();
      if (MainUI* hud = self.Get()) hud->RefreshPurchaseLabel();
    });
    RefreshPurchaseLabel();
  }

  // Makes a button open a window by name. The name is captured as a bare pointer, so pass a
  // literal or a constant that outlives the button. An unknown window type leaves the button
  // disabled, and the manager is looked up at the click, not now.
  auto opens = [](Orrindale::OrrButton* button, const char* windowName) {
    if (!button) return;
    button->Interactable = WindowTypes::Find(windowName) != nullptr;
    button->OnClick.RemoveAllListeners();
    button->OnClick.AddListener([windowName] {
      WindowManager* manager = WindowManager::Instance();
      const WindowClass* windowClass = WindowManager::GetWindowFromString(windowName);
      if (!manager || !windowClass) return;
      if (Window* window = manager->GetWindow(*windowClass)) manager->ShowWindow(window, true);
    });
  };
  opens(PrestigeButton.Get(), "PrestigeDetailsWindow");
  opens(SettingsButton.Get(), SettingsWindow);
  opens(SubsButton.Get(), TrophyRoadWindow);

  // The prestige bar is set up when this event fires, not by Initialize itself. The returned token
  // is kept so that Cleanup can unsubscribe.
  if (Worlds* worlds = Worlds::Instance())
    worldLoaded_ = worlds->WorldLoaded += [self = Engine::Handle<MainUI>(this)] {
      if (MainUI* hud = self.Get()) hud->SetUpPrestigeBar();
    };

  if (SheenController* sheens = SheenController::Instance(); sheens && PrestigeProgressBarFill) {
    ProgressBarSheen = sheens->AddSheen(PrestigeProgressBarFill.Get());
    // The sheen rests until ApplyBarState finds the level-up ready.
    ProgressBarSheen->IsPlaying = false;
  }

  if (BottomUI) BottomUI->Initialize();

  Economy* economy = Economy::Instance();
  if (inEvent_) {
    if (SubsIcon && CrownsIcon) SubsIcon->SetSprite(CrownsIcon);
  } else if (economy) {
    // Adds a zero entry when the currency is unknown to the ledger and leaves an existing balance
    // alone.
    if (!economy->Currencies.contains("SU")) economy->Currencies["SU"] = 0;
    if (SubsText) SubsText->SetText(CountUpHelper::FormatNumber(economy->Balance("SU")));
    // The subscriber counter counts like the other counters.
    Engine::Handle<Engine::TextLabel> text = SubsText;
    subsListener_ = economy->AddListener("SU", [text](double change) {
      Economy* ledger = Economy::Instance();
      Engine::TextLabel* label = text.Get();
      if (!ledger || !label) return;
      const double balance = ledger->Balance("SU");
      if (CountUpHelper* counter = CountUpHelper::Instance())
        counter->CountUp(label, balance - change, balance, kCountUpSeconds);
      else
        label->SetText(CountUpHelper::FormatNumber(balance));
    });
  }
  if (LevelText) {
    const Prestige* prestige = Prestige::Instance();
    // A MainWorldPrestige of zero or more wins; a negative one falls back to the current prestige,
    // or to 0 without that service. The badge counts from one, so prestige 0 shows as "1".
    const int level = Prestige::MainWorldPrestige >= 0 ? Prestige::MainWorldPrestige : (prestige ? prestige->CurrentPrestige : 0);
    LevelText->SetText(std::to_string(level + 1));
  }
  if (NameText) NameText->SetText("");
  // Narrows what `opens` set for this button: during an event it stays disabled even though its
  // window exists.
  if (SubsButton) SubsButton->Interactable = !inEvent_ && WindowTypes::Find(TrophyRoadWindow);
  // Remembers the unlit look so that UpdateUi can restore it after a reward. This has to follow
  // the event's icon swap above, or the wrong icon would be remembered.
  if (SubsBackground) SubsBgNormal = SubsBackground->SourceSprite;
  if (SubsIcon) SubsIconNormal = SubsIcon->SourceSprite;
  initialized_ = true;
}

void MainUI::RefreshPurchaseLabel() {
  if (!TogglePurchaseAmount) return;
  const int amount = Generators::LevelPurchaseAmount();
  if (auto* label = TogglePurchaseAmount->GetSceneObject()->GetComponentInChildren<Engine::TextLabel>())
    label->SetText(PurchaseAmountLabel(amount));
}

// Each token is cleared after use, so a second call finds nothing to remove. Listeners are removed
// under the code stored at binding, because the active world's currency may be a different one by
// now.
void MainUI::Cleanup() {
  if (Economy* economy = Economy::Instance()) {
    for (CurrencyDisplay* display : {&SoftCurrency, &SecondaryCurrency, &HardCurrency}) {
      if (display->Listener) economy->RemoveListener(display->Currency, display->Listener);
      display->Listener = {};
    }
    if (subsListener_) economy->RemoveListener("SU", subsListener_);
  }
  subsListener_ = {};
  if (Worlds* worlds = Worlds::Instance(); worlds && worldLoaded_) worlds->WorldLoaded -= worldLoaded_;
  worldLoaded_ = {};
  // The routine is stopped before its sequence is killed, as it may be waiting for that very
  // sequence.
  barRoutine_.Stop();
  lerpRoutine_.Stop();
  if (barSequence_.IsActive()) barSequence_.Kill();
  initialized_ = false;
}

// Polls on each call the states that have no listener here: the account link, the shop tab, the
// event balance and the waiting reward.
void MainUI::UpdateUi(float /*dt*/) {
  if (BottomBar* bar = BottomUI.Get()) bar->UpdateBar();
  if (LinkMeDot) {
    const bool linked = SaveGame::GlobalData && SaveGame::GlobalData->AccountLinked;
    const bool offered = Calls().AccountLinkOffered && Calls().AccountLinkOffered();
    // Without global save data the account counts as not linked, so the dot depends on the offer
    // alone.
    LinkMeDot->SetAlpha(offered && !linked ? 1 : 0);
  }
  const bool shopOpen = BottomUI && BottomUI->ShopButton && BottomUI->ShopButton->Interactable;
  for (CurrencyDisplay* display : {&SoftCurrency, &SecondaryCurrency, &HardCurrency})
    if (display->ShopPlusButton) display->ShopPlusButton->Interactable = shopOpen;

  // In an event the button shows the "TR" balance, rewritten on each call since no listener was
  // added for it. The reward look below is skipped.
  if (inEvent_) {
    if (SubsText)
      if (Economy* economy = Economy::Instance()) SubsText->SetText(economy->GetCurrencyString("TR"));
    return;
  }
  const bool reward = Calls().TrophyRoadRewardAvailable && Calls().TrophyRoadRewardAvailable();
  if (reward) {
    if (SubsBackground && LitSubsBg) SubsBackground->SetSprite(LitSubsBg);
    if (SubsIcon && LitSubsIcon) SubsIcon->SetSprite(LitSubsIcon);
    // The sheen is added once and its handle kept; without that check each update during a waiting
    // reward would add another.
    if (!SubsSheen && SubsBackground)
      if (SheenController* sheens = SheenController::Instance()) SubsSheen = sheens->AddSheen(SubsBackground.Get());
  } else {
    if (SubsBackground && SubsBgNormal) SubsBackground->SetSprite(SubsBgNormal);
    if (SubsIcon && SubsIconNormal) SubsIcon->SetSprite(SubsIconNormal);
    if (SubsSheen) {
      if (SheenController* sheens = SheenController::Instance()) sheens->RemoveSheen(SubsSheen);
      SubsSheen.reset();
    }
  }
}

// Returns missions done and missions needed. The hook comes first, then the prestige service, then
// the save data with the world's configuration. A cost of 0 means no configuration was found, and
// the bar treats it as full.
std::pair<int, int> MainUI::Progress() const {
  if (Calls().PrestigeProgress) return Calls().PrestigeProgress();
  if (const Prestige* prestige = Prestige::Instance()) return prestige->GetProgress();
  int done = SaveGame::ActiveWorldData ? static_cast<int>(SaveGame::ActiveWorldData->CompletedMissions.size()) : 0;
  int cost = 0;
  if (Worlds* worlds = Worlds::Instance(); worlds && worlds->WorldPrestigeConfigs)
    cost = worlds->WorldPrestigeConfigs->PrestigeCost;
  return {done, cost};
}

// Rebuilds the bar for the loaded world. Events have no prestige, so there the holder is made
// transparent and the old notches stay untouched.
void MainUI::SetUpPrestigeBar() {
  if (InEvent()) {
    if (PrestigeBarHolder) PrestigeBarHolder->SetAlpha(0);
    return;
  }
  if (PrestigeBarHolder) PrestigeBarHolder->SetAlpha(1);
  // The old notches go before the new ones are made.
  for (auto& notch : Notches)
    if (Engine::Image* image = notch.Get()) Engine::Scene::Destroy(image->GetSceneObject());
  Notches.clear();

  const int cost = Progress().second;
  if (cost <= 0) {
    // Logged once per display, as each world load comes through here.
    if (!reportedBadCost_)
      Engine::Log::Error(fmt::format("The prestige row of this world asks for {} missions; the bar shows full", cost));
    reportedBadCost_ = true;
  } else if (NotchTemplate && NotchParent) {
    // One notch between each two missions, so one fewer than the cost: 5 missions give notches at
    // 0.2, 0.4, 0.6 and 0.8, and a single mission gives none. Notch i marks the end of mission i +
    // 1, which the fill code relies on.
    for (int i = 0; i + 1 < cost; ++i) {
      Engine::SceneObject* notch = Engine::Scene::Instantiate(*NotchTemplate, NotchParent.Get());
      notch->SetActive(true);
      const float x = static_cast<float>(i + 1) / static_cast<float>(cost);
      notch->Rect.AnchorMin = {x, 0};
      notch->Rect.AnchorMax = {x, 1};
      Notches.emplace_back(notch->GetComponent<Engine::Image>());
    }
  }
  UpdatePrestigeBar(std::nullopt);
}

// Puts the bar in its final state at once: button or chest with count, sheen, fill width, notches
// and text. The fill's sprite is not touched here; both ways into this method set it beforehand.
void MainUI::ApplyBarState(int done, int cost, bool canPrestige) {
  SetVisible(PrestigeButton ? PrestigeButton->GetSceneObject() : nullptr, canPrestige);
  SetVisible(PrestigeChest ? PrestigeChest->GetSceneObject() : nullptr, !canPrestige);
  SetVisible(MissionAmountText ? MissionAmountText->GetSceneObject() : nullptr, !canPrestige);
  if (ProgressBarSheen) ProgressBarSheen->IsPlaying = canPrestige;
  if (PrestigeProgressBarFill) PrestigeProgressBarFill->GetSceneObject()->Rect.AnchorMax.x = PrestigeFill(done, cost);
  for (size_t i = 0; i < Notches.size(); ++i)
    if (Engine::Image* notch = Notches[i].Get()) {
      // The first `done` notches are filled: with 3 missions done these are indices 0, 1 and 2.
      notch->SetSprite(static_cast<int>(i) < done ? NotchFilled : NotchNotFilled);
      notch->SetColor(canPrestige ? Engine::Color(1, 1, 1, 0) : Engine::Color::White());
    }
  if (MissionAmountText) MissionAmountText->SetText(fmt::format("<size=35>{0}<size=25>/{1}", done, cost));
}

// A completed mission plays the animation; a plain refresh draws the state directly. More missions
// done than needed also animates, unless the cost is zero or less.
void MainUI::UpdatePrestigeBar(std::optional<std::string> completedMission) {
  if (InEvent()) return;
  const auto [done, cost] = Progress();
  const bool animate = completedMission.has_value() || (cost > 0 && done > cost);
  // One bar animation at a time: a newer refresh replaces the running one.
  barRoutine_.Stop();
  if (barSequence_.IsActive()) barSequence_.Kill();
  if (!animate) {
    const bool canPrestige = done >= cost;
    if (PrestigeProgressBarFill)
      PrestigeProgressBarFill->SetSprite(canPrestige ? PrestigeProgressBarFull : PrestigeProgressBarNotFull);
    ApplyBarState(done, cost, canPrestige);
    return;
  }
  barRoutine_ = StartRoutine(PrestigeBarRoutine(true));
}

// Shows the bar as it was before the newest mission, waits until no window covers it, then plays
// the last step. The progress is read twice because it may change during the wait.
Engine::Routine MainUI::PrestigeBarRoutine(bool /*animate*/) {
  {
    const auto [done, cost] = Progress();
    const bool canPrestige = done >= cost;
    for (size_t i = 0; i < Notches.size(); ++i)
      if (Engine::Image* notch = Notches[i].Get()) {
        // Leaves the newest notch empty for now: with 3 done, indices 0 and 1 are filled and index
        // 2 follows in the callback below.
        notch->SetSprite(static_cast<int>(i) + 1 < done ? NotchFilled : NotchNotFilled);
        notch->SetColor(canPrestige ? Engine::Color(1, 1, 1, 0) : Engine::Color::White());
      }
  }
  // Kept for the moment the player sees the bar again.
  co_await Engine::Wait::While([] {
    const WindowManager* manager = WindowManager::Instance();
    return manager && manager->AnyWindowOpen();
  });
  // What happened behind the windows counts: read the progress now.
  const auto [done, cost] = Progress();
  const bool canPrestige = done >= cost;
  if (PrestigeProgressBarFill) {
    PrestigeProgressBarFill->SetSprite(canPrestige ? PrestigeProgressBarFull : PrestigeProgressBarNotFull);
    Engine::SceneObject* fill = PrestigeProgressBarFill->GetSceneObject();
    // Steps the fill back by one mission so that the tween has a distance to cover: 3 of 5 starts
    // at 0.4 and grows to 0.6. With nothing done the clamp keeps it at 0.
    fill->Rect.AnchorMax.x = PrestigeFill(done - 1, cost);
  }
  Engine::Sequence sequence = Engine::Tweens::NewSequence();
  if (PrestigeProgressBarFill) {
    Engine::SceneObject* fill = PrestigeProgressBarFill->GetSceneObject();
    sequence.Append(Engine::TweenTo::AnchorMax(fill, {PrestigeFill(done, cost), fill->Rect.AnchorMax.y}, 0.35f));
  } else {
    // Takes the tween's time when there is no fill, so the callbacks keep their places on the
    // timeline.
    sequence.AppendInterval(0.35f);
  }
  const Engine::Handle<MainUI> self(this);
  // Fires just before the fill arrives at 0.35 seconds. The range check matters for the last
  // mission, which has no notch: 5 of 5 has four notches, so the callback does nothing.
  sequence.InsertCallback(0.3f, [self, done] {
    MainUI* hud = self.Get();
    if (!hud || done < 1 || done > static_cast<int>(hud->Notches.size())) return;
    if (Engine::Image* notch = hud->Notches[static_cast<size_t>(done - 1)].Get()) notch->SetSprite(hud->NotchFilled);
  });
  if (MissionAmountText)
    sequence.Insert(0.375f, Engine::TweenTo::PunchScale(MissionAmountText->GetSceneObject(), {0.1f, 0.1f, 0}, 0.2f, 10, 1));
  // Comes after the fill has arrived and while the count is still punching, and settles
  // everything, including the swap of the chest for the level-up button.
  sequence.InsertCallback(0.435f, [self, done, cost, canPrestige] {
    if (MainUI* hud = self.Get()) hud->ApplyBarState(done, cost, canPrestige);
  });
  // Kept in the member so that a newer refresh or Cleanup can kill it midway.
  barSequence_ = sequence;
  co_await sequence;
}

// Paints without recording: the current colours stay as they are. LerpRoutine depends on this,
// since it blends from those fields on each frame and needs them fixed.
void MainUI::DrawGradient(Engine::Color top, Engine::Color bottom, Engine::Color tiled) {
  if (Engine::MaterialPtr material = GradientMaterial(BackgroundGradientNear.Get())) {
    material->SetColor("_TopColor", top);
    material->SetColor("_BottomColor", bottom);
  }
  if (TiledBG) TiledBG->SetColor(tiled);
}

void MainUI::SetBackgroundGradient(Engine::Color top, Engine::Color bottom, Engine::Color tiled) {
  // A direct set wins over a blend still running.
  lerpRoutine_.Stop();
  DrawGradient(top, bottom, tiled);
  currentGradientTop = top;
  currentGradientBottom = bottom;
  currentTiledColor = tiled;
}

// Stores the colours and paints nothing; they appear at the next ResetBackground.
void MainUI::SetDefaultBackgroundGradient(Engine::Color top, Engine::Color bottom, Engine::Color tiled) {
  defaultTopColor = top;
  defaultBottomColor = bottom;
  defaultTiledColor = tiled;
}

// Without time to blend, or with ForceNoLerp set, the colours are set directly. Otherwise the
// targets go into members, which the routine reads while it runs.
void MainUI::LerpBackgroundGradient(Engine::Color top, Engine::Color bottom, Engine::Color tiled, float time) {
  if (ForceNoLerp || time <= 0) {
    SetBackgroundGradient(top, bottom, tiled);
    return;
  }
  lerpRoutine_.Stop();
  lerpTop_ = top;
  lerpBottom_ = bottom;
  lerpTiled_ = tiled;
  lerpRoutine_ = StartRoutine(LerpRoutine(time));
}

// Blends by elapsed time. With 0.4 seconds and frames of 0.1 the shares are about 0, 0.25, 0.5 and
// 0.75; a share of 1 is not reached in the loop, so the exact targets are drawn after it and
// become the current colours.
Engine::Routine MainUI::LerpRoutine(float time) {
  float t = 0;
  while (t < time) {
    const float f = t / time;
    DrawGradient(Engine::Color::Lerp(currentGradientTop, lerpTop_, f),
                 Engine::Color::Lerp(currentGradientBottom, lerpBottom_, f),
                 Engine::Color::Lerp(currentTiledColor, lerpTiled_, f));
    co_await Engine::Wait::NextFrame();
    t += Engine::Time::DeltaTime();
  }
  currentGradientTop = lerpTop_;
  currentGradientBottom = lerpBottom_;
  currentTiledColor = lerpTiled_;
  DrawGradient(lerpTop_, lerpBottom_, lerpTiled_);
}

// Lends the background to another parent, and does nothing when either object is missing.
// ResetBackground brings it back.
void MainUI::SetBackgroundTemp(Engine::SceneObject* parent) {
  if (BackgroundHolder && parent) BackgroundHolder->SetParent(parent);
}

// Also stops a running blend, through SetBackgroundGradient. Index 0 puts the holder behind any
// other children of its home parent.
void MainUI::ResetBackground() {
  SetBackgroundGradient(defaultTopColor, defaultBottomColor, defaultTiledColor);
  if (BackgroundHolder && BackgroundMainParent) BackgroundHolder->SetParent(BackgroundMainParent.Get(), 0);
}

}  // namespace Scripts::UI
