#include "screens/games/generators_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "backend/call_layer/backend_wrappers.h"
#include "backend/save_game.h"
#include "backend/notifications/orr_notifications.h"
#include "backend/wire/games_wire.h"
#include "core/catalog.h"
#include "core/economy.h"
#include "core/gacha.h"
#include "core/game_definitions.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "core/neighbour_services.h"
#include "core/prestige.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/rect_math.h"
#include "screens/games/milestones_crossed.h"
#include "screens/games/room_builder.h"
#include "screens/games/room_widgets.h"
#include "screens/vidlings/manager_details_ui.h"
#include "screens/ui/widget_values.h"
#include "screens/window_manager.h"
#include "toolkit/orr_format.h"
#include "toolkit/orr_time.h"
#include "toolkit/ui/canvas_extensions.h"
#include "toolkit/ui/ui_services.h"
#include "toolkit/ui/value_extensions.h"

namespace Scripts::UI {

namespace {

using Engine::Tweens;
using Orrindale::CanvasExtensions;
using Orrindale::UiExtensions;

void SetAnchorMaxX(Engine::Image* image, float x) {
  if (!image) return;
  Engine::SceneObject* o = image->GetSceneObject();
  if (o->Rect.AnchorMax.x != x) o->Rect.AnchorMax = {x, 1};
}

std::string ActiveCurrencySprite() {
  auto* definitions = GameDefinitions::Instance();
  if (!definitions) return {};
  auto currency = definitions->GetCurrencyDefinition(Economy::ActiveWorldCurrency());
  return currency ? currency->GetSpriteString() : std::string();
}

bool HasSoft(double amount) {
  Economy* economy = Economy::Instance();
  return economy && economy->Has(Economy::ActiveWorldCurrency(), amount);
}

constexpr float StatusBackingAlpha = 0.92f;

}  // namespace

const std::string& GeneratorDisplay::AutomatingManagerId() const {
  static const std::string none;
  return ActiveGeneratorSlot ? ActiveGeneratorSlot->AutomationManagerId() : none;
}

// ---- set-up ----

void GeneratorsPanel::Initialize() {
  Panel::Initialize();
  if (!ScrollView) RoomBuilder::BuildPage(*this);
  currencySprite_ = ActiveCurrencySprite();
  LoadConfiguredHouse();
  InitializeGeneratorDisplays();

  if (Generators* generators = Generators::Instance()) {
    purchasedToken_ = generators->PurchasedGenerator += [this](GeneratorSlot& slot, uint32_t levels) {
      OnPurchased(slot, levels);
    };
    earnedToken_ = generators->GeneratorEarnedMoney += [this](std::pair<GeneratorSlot*, double> paid) {
      OnEarnedMoney(paid);
    };
  }

  // The VIP machine squashes and tosses every 3.5 s; bound to its image so
  // the clean-up kills it by target.
  if (VIPMachine) {
    Engine::SceneObject* vip = VIPMachine->GetSceneObject();
    vipLoop_ = Tweens::NewSequence();
    vipLoop_.AppendInterval(3);
    vipLoop_.Append(Engine::TweenTo::Scale(vip, Engine::Vector3{0.9f, 1.15f, 1}, 0.2f));
    vipLoop_.AppendCallback([this] {
      if (VIPMachineSpriteTosser) VIPMachineSpriteTosser->StartAnimation();
    });
    vipLoop_.Append(Engine::TweenTo::Scale(vip, Engine::Vector3{1, 1, 1}, 0.3f));
    vipLoop_.SetLoops(-1, Engine::LoopType::Restart);
    vipLoop_.SetTarget(vip);
  }

  // Two milestone cards ready; more are made when celebrations overlap.
  for (int i = 0; i < 2; ++i) ReturnMilestoneCard(TakeMilestoneCard());

  // The house rests at the bottom, the first room in view; past prestige 0
  // it then moves up to the goals.
  if (ScrollView) UiExtensions::ScrollToBottom(ScrollView.Get());
  StartRoutine(OpeningScroll());

  if (Calls().WatchActiveMissions) {
    unwatchMissions_ = Calls().WatchActiveMissions([page = Engine::Handle<GeneratorsPanel>(this)](size_t count) {
      if (GeneratorsPanel* self = page.Get()) SetActive(self->OddMissions, ShowsOddMissions(count));
    });
  } else {
    SetActive(OddMissions, ShowsOddMissions(0));
  }
}

Engine::Routine GeneratorsPanel::OpeningScroll() {
  const Prestige* prestige = Prestige::Instance();
  if (!prestige || prestige->CurrentPrestige == 0) co_return;
  co_await Engine::Wait::Until([] {
    const WindowManager* windows = WindowManager::Instance();
    return !windows || !windows->AnyWindowOpen();
  });
  if (!Content) co_return;
  Engine::SceneObject* content = Content.Get();
  Engine::TweenTo::AnchorPosY(content, OpeningScrollY, OpeningScrollSeconds).SetTarget(content);
}

MilestoneCard& GeneratorsPanel::TakeMilestoneCard() {
  for (auto& card : milestoneCards_)
    if (!card->InUse && card->Root) {
      card->InUse = true;
      return *card;
    }
  auto card = std::make_shared<MilestoneCard>();
  Engine::SceneObject* object =
      MilestoneCardTemplate
          ? Engine::Scene::Instantiate(*MilestoneCardTemplate, GetSceneObject(), &MilestoneCardTemplate->Name())
          : RoomBuilder::BuildMilestoneCard(GetSceneObject());
  std::vector<std::string> missing = RoomWidgets::BindMilestoneCard(*card, object);
  if (!milestoneCardChecked_) {
    milestoneCardChecked_ = true;
    for (const std::string& what : missing)
      Engine::Log::Warning("The milestone card of the room template has no " + what + "; the card does without it");
  }
  card->InUse = true;
  milestoneCards_.push_back(std::move(card));
  return *milestoneCards_.back();
}

void GeneratorsPanel::ReturnMilestoneCard(MilestoneCard& card) {
  card.InUse = false;
  if (!card.Root) return;
  Engine::SceneObject* object = card.Root->GetSceneObject();
  object->SetActive(false);
  if (object->Parent() != GetSceneObject()) object->SetParent(GetSceneObject());
}

// ---- per frame ----

void GeneratorsPanel::UpdateDisplay(float /*dt*/) {
  Economy* economy = Economy::Instance();
  const double balance = economy ? economy->ActiveWorldSoftCurrency : 0;
  AdoptGoalsList();
  for (auto& gd : Displays) UpdateRoom(*gd, balance);
  UpdateArrows();
  UpdateFigures();
  if (VIPMachine && !VIPMachine->Enabled()) VIPMachine->SetEnabled(true);
}

void GeneratorsPanel::AdoptGoalsList() {
  // The goals list is built on the page after the rooms; it belongs at the
  // top of the house, scrolling with it.
  if (goalsAdopted_ || !Content) return;
  Engine::SceneObject* goals = GetSceneObject()->FindChild("MissionUI");
  if (!goals) return;
  goalsAdopted_ = true;
  goals->SetParent(Content.Get());
  goals->Rect.AnchorMin = goals->Rect.AnchorMax = {0.5f, 1};
  goals->Rect.Pivot = {0.5f, 1};
  goals->Rect.AnchoredPosition = {0, -20};
}

const ItemInstance* GeneratorsPanel::RoomEditor(const GeneratorDisplay& gd) const {
  if (Inventory* inventory = Inventory::Instance())
    for (const ItemInstance& item : inventory->PlayerManagerInventory)
      if (item.Definition.Id == gd.AutomatingManagerId()) return &item;
  return nullptr;
}

bool GeneratorsPanel::MilestoneAnimationRunning(const std::string& generatorId) const {
  auto running = runningMilestoneAnimations_.find(generatorId);
  return running != runningMilestoneAnimations_.end() && running->second;
}

void GeneratorsPanel::UpdateRoom(GeneratorDisplay& gd, double balance) {
  const GeneratorSlot& slot = *gd.ActiveGeneratorSlot;
  const ItemInstance* editor = RoomEditor(gd);
  // The automate offer is worked out for every room, in view or not: the
  // arrows and the pause reminder read it.
  gd.CanAutomate = ComputeAutomateOffer(slot, balance, editor).Lit;
  if (!ApplyOnScreen(gd)) return;

  const MetaServices& meta = Neighbours::Meta();
  const RoomState state =
      ComputeRoomState(slot, balance, editor, meta.EventsInEvent(), meta.TutorialIsUnlocked("upgrade-button"));
  const bool first = !gd.Shown;
  GeneratorDisplay::LastShown& shown = first ? gd.Shown.emplace() : *gd.Shown;
  ApplyMask(gd);
  ApplyRevenue(gd, state, shown, first);
  ApplyCycle(gd, state);
  ApplyPrice(gd, state, shown, first);
  ApplyRecordPrompt(gd, state);
  ApplyStatus(gd, state, shown, first);
  ApplyMilestoneBar(gd, state, shown, first);
  ApplyButtons(gd, state);
  ApplyLockedState(gd, state, shown, first);
}

bool GeneratorsPanel::ApplyOnScreen(GeneratorDisplay& gd) {
  const int visible =
      ScrollView ? CanvasExtensions::IsElementVisible(*ScrollView, *gd.RoomImage->GetSceneObject(), overlapBuff_) : 0;
  if (visible != 0) {
    if (gd.OnScreen) UiExtensions::TotalDisable(gd.ParentCanvas.Get());
    gd.OnScreen = false;
    return false;
  }
  if (!gd.OnScreen) UiExtensions::TotalEnable(gd.ParentCanvas.Get());
  gd.OnScreen = true;
  return true;
}

void GeneratorsPanel::ApplyMask(GeneratorDisplay& gd) {
  if (Tweens::IsTweening(gd.AnimationMask.Get())) return;
  gd.AnimationMask->SetAlpha(MilestoneAnimationRunning(gd.ActiveGeneratorSlot->Id()) ? 1 : 0);
}

void GeneratorsPanel::ApplyRevenue(GeneratorDisplay& gd, const RoomState& state, GeneratorDisplay::LastShown& shown,
                                   bool first) {
  if (!first && std::abs(shown.Revenue - state.Revenue) <= std::numeric_limits<float>::denorm_min()) return;
  shown.Revenue = state.Revenue;
  std::string number = Orrindale::Orr::FormatAmount(state.Revenue);
  if (!first && number == shown.RevenueText) return;
  shown.RevenueText = std::move(number);
  gd.GeneratesText->SetText(currencySprite_ + shown.RevenueText);
}

void GeneratorsPanel::ApplyCycle(GeneratorDisplay& gd, const RoomState& state) {
  if (gd.CurrentComputer.GenerationProgressFill) gd.CurrentComputer.GenerationProgressFill->SetFillAmount(state.Fill);
  SetAnchorMaxX(gd.BottomGeneratorProgress.Get(), state.Fill);
}

void GeneratorsPanel::ApplyPrice(GeneratorDisplay& gd, const RoomState& state, GeneratorDisplay::LastShown& shown,
                                 bool first) {
  // The price text follows every change of its formatted form, so it never
  // shows a number the player cannot pay.
  if (!first && state.Price == shown.Price) return;
  shown.Price = state.Price;
  std::string number = PriceNumberText(state.Price);
  if (!first && number == shown.PriceText) return;
  shown.PriceText = std::move(number);
  gd.UpgradeCost->SetText(state.Price == 0 ? shown.PriceText : currencySprite_ + shown.PriceText);
}

void GeneratorsPanel::ApplyRecordPrompt(GeneratorDisplay& gd, const RoomState& state) {
  const bool automated = gd.ActiveGeneratorSlot->SaveData->Automated;
  if (gd.Stripes->Enabled() != automated) gd.Stripes->SetEnabled(automated);
  const bool recordable = state.Idle && !automated;
  SetActive(gd.TapToRecordButton, recordable);
  SetActive(gd.CurrentComputer.RecordButton, recordable);

  Computer& computer = gd.CurrentComputer;
  if (automated) {
    if (gd.RecordOn) {
      gd.RecordOn = false;
      Tweens::Kill(computer.RecordIcon.Get());
    }
  } else if (gd.RecordOn && !state.Idle) {
    gd.RecordOn = false;
    Tweens::Kill(computer.RecordIcon.Get());
    Engine::TweenTo::Fade(computer.RecordButton.Get(), 0, 0.1f);
    Engine::TweenTo::Fade(computer.RecordIcon.Get(), 0, 0.1f);
    Engine::TweenTo::Fade(computer.RecordText.Get(), 0, 0.1f);
  } else if (!gd.RecordOn && state.Idle) {
    gd.RecordOn = true;
    StartRecordBlink(gd);
  }
}

void GeneratorsPanel::ApplyStatus(GeneratorDisplay& gd, const RoomState& state, GeneratorDisplay::LastShown& shown,
                                  bool first) {
  if (!first && state.Status == shown.Status) return;
  shown.Status = state.Status;
  gd.ProgressState->SetText(StatusWord(state.Status));
  Engine::Image* icon = gd.ProgressStateIcon.Get();
  Orrindale::ColorExtensions::SetAlpha(gd.ProgressStateBackground.Get(),
                                       state.Status == RoomStatus::Idle ? 0.f : StatusBackingAlpha);
  switch (state.Status) {
    case RoomStatus::Idle: Orrindale::ColorExtensions::SetAlpha(icon, 0); break;
    case RoomStatus::Streaming:
    case RoomStatus::Recording:
      icon->SetSprite(RecordingIcon);
      Orrindale::ColorExtensions::SetAlpha(icon, 1);
      break;
    case RoomStatus::CreatingVideo:
      icon->SetSprite(ExportingIcon);
      Orrindale::ColorExtensions::SetAlpha(icon, 1);
      break;
    // These two leave the icon's alpha as it is.
    case RoomStatus::Editing: icon->SetSprite(EditingIcon); break;
    case RoomStatus::Uploading: icon->SetSprite(ExportingIcon); break;
  }
}

void GeneratorsPanel::ApplyMilestoneBar(GeneratorDisplay& gd, const RoomState& state,
                                        GeneratorDisplay::LastShown& shown, bool first) {
  const uint32_t level = gd.ActiveGeneratorSlot->SaveData->Level;
  if (!first && level == shown.Level && state.Levels == shown.Amount && state.CanAfford == shown.CanAfford) return;
  SetAnchorMaxX(gd.MilestoneProgressFill.Get(), state.MilestoneOwned);
  SetAnchorMaxX(gd.PurchaseUpgradeFill.Get(), state.MilestoneWithPurchase);
  gd.FanText->SetText("+<sprite name=Fan_Icon>" + std::to_string(state.Levels));
  gd.MilestoneText->SetText("<sprite name=Fan_Icon> " + std::to_string(level));
  shown.Level = level;
  shown.Amount = state.Levels;
  shown.CanAfford = state.CanAfford;
}

void GeneratorsPanel::ApplyButtons(GeneratorDisplay& gd, const RoomState& state) {
  SetBuyable(gd.UpgradeButton.Get(), gd.UpgradeLook, state.UpgradeOpen);
  SetActive(gd.AutomateButton, state.Automate.Shown);
  if (state.Automate.Shown) {
    if (gd.CanAutomate && !gd.PulsePlaying) gd.AutomatePulse.Play();
    if (!gd.CanAutomate && gd.PulsePlaying) gd.AutomatePulse.Pause();
    gd.PulsePlaying = gd.CanAutomate;
  }
  SetActive(gd.AutomatePlus, gd.CanAutomate);
}

void GeneratorsPanel::ApplyLockedState(GeneratorDisplay& gd, const RoomState& state,
                                       GeneratorDisplay::LastShown& shown, bool first) {
  if (gd.ActiveGeneratorSlot->SaveData->Level > 0) {
    UiExtensions::TotalDisable(gd.UnavailableContent.Get());
    return;
  }
  UiExtensions::TotalDisable(gd.UnlockedContent.Get());
  UiExtensions::TotalDisable(gd.UnavailableContent.Get());
  UiExtensions::TotalEnable(gd.LockedGroup.Get());
  if (first || state.UnlockPrice != shown.UnlockPrice) {
    shown.UnlockPrice = state.UnlockPrice;
    std::string number = Orrindale::Orr::FormatAmount(state.UnlockPrice);
    if (number != shown.UnlockText) {
      shown.UnlockText = std::move(number);
      gd.UnlockText->SetText(currencySprite_ + shown.UnlockText);
    }
  }
  // Rooms unlock in their order: a later room waits for the ones before it.
  const Generators* generators = Generators::Instance();
  const bool canUnlock = HasSoft(state.UnlockPrice) && !gd.UnlockInProgress && generators &&
                         generators->CanUnlockInOrder(*gd.ActiveGeneratorSlot);
  SetBuyable(gd.UnlockButton.Get(), gd.UnlockLook, canUnlock);
}

void GeneratorsPanel::StartRecordBlink(GeneratorDisplay& gd) {
  Computer& c = gd.CurrentComputer;
  if (!c.RecordIcon) return;
  Tweens::Kill(c.RecordIcon.Get());
  Engine::TweenTo::Fade(c.RecordButton.Get(), 1, 0.1f);
  Engine::TweenTo::Fade(c.RecordText.Get(), 1, 0.1f);
  Engine::Image* icon = c.RecordIcon.Get();
  const float blink = BlinkSpeed;
  Engine::Sequence seq = Tweens::NewSequence();
  seq.Append(Engine::TweenTo::Fade(icon, 1, 0.1f));
  seq.AppendCallback([icon, blink] {
    Engine::TweenTo::Fade(icon, 0, blink).SetLoops(-1, Engine::LoopType::Yoyo).SetTarget(icon);
  });
  seq.SetTarget(icon);
}

bool GeneratorsPanel::WantsAttention(const GeneratorDisplay& gd) const {
  const GeneratorSaveData& save = *gd.ActiveGeneratorSlot->SaveData;
  if (save.Level == 0) return HasSoft(gd.ActiveGeneratorSlot->GetLevelPurchaseData(1).Price);
  return !save.Automated && (!save.Clicked || gd.CanAutomate);
}

void GeneratorsPanel::UpdateArrows() {
  GeneratorDisplay* chosen = nullptr;
  if (canShowArrows_)
    for (auto& gd : Displays)
      if (WantsAttention(*gd)) {
        chosen = gd.get();
        break;
      }
  if (!chosen || !canShowArrows_ || !ScrollView) {
    SetActive(UpArrow, false);
    SetActive(DownArrow, false);
    return;
  }
  if (chosen != displayNeedingAttention_) {
    displayNeedingAttention_ = chosen;
    for (auto* arrow : {UpArrow.Get(), DownArrow.Get()}) {
      arrow->OnClick.RemoveAllListeners();
      arrow->OnClick.AddListener([this] {
        if (scrolling_ || !displayNeedingAttention_) return;
        scroll_ = StartRoutine(ScrollToGenerator(displayNeedingAttention_));
      });
    }
  }
  const int v = CanvasExtensions::IsElementVisible(*ScrollView, *chosen->Parent, {0, 200});
  SetActive(UpArrow, v == 1);
  SetActive(DownArrow, v == -1);
}

void GeneratorsPanel::UpdateFigures() {
  Inventory* inventory = Inventory::Instance();
  for (auto& figure : ManagerUis) {
    const GeneratorDisplay& room = *figure->Display;
    bool show = false;
    if (room.OnScreen) {
      if (figure->AutomationManager) show = room.ActiveGeneratorSlot->SaveData->Automated;
      else show = inventory && inventory->IsOwned(figure->ManagerId);
    }
    SetActive(figure->ManagerFeet, show);
  }
}

Engine::Routine GeneratorsPanel::ScrollToGenerator(GeneratorDisplay* gd) {
  // One scroll at a time; the flags come back however the scroll ends. A
  // stopped routine is destroyed at the scheduler's next sweep, which may
  // come after the page itself is gone: hold the page by handle.
  struct Restore {
    Engine::Handle<GeneratorsPanel> panel;
    ~Restore() {
      GeneratorsPanel* page = panel.Get();
      if (!page) return;
      page->canShowArrows_ = true;
      page->scrolling_ = false;
    }
  } restore{Engine::Handle<GeneratorsPanel>(this)};
  canShowArrows_ = false;
  scrolling_ = true;
  if (gd && gd->Parent && ScrollView) co_await CanvasExtensions::ScrollToTrue(ScrollView, gd->Parent);
}

// ---- clean-up ----

void GeneratorsPanel::CleanUp() {
  // Endless tweens (the VIP machine, every automate pulse, record blinks) are
  // bound to their targets: kill them by target.
  if (VIPMachine) Tweens::Kill(VIPMachine->GetSceneObject());
  vipLoop_ = {};
  for (auto& gd : Displays) {
    if (gd->AutomateButton) Tweens::Kill(gd->AutomateButton->GetSceneObject());
    gd->AutomatePulse = {};
    if (gd->CurrentComputer.RecordIcon) Tweens::Kill(gd->CurrentComputer.RecordIcon.Get());
    gd->RingPunchScale.Kill();
    gd->RingPunchMove.Kill();
  }
  if (Generators* generators = Generators::Instance()) {
    generators->PurchasedGenerator -= purchasedToken_;
    generators->GeneratorEarnedMoney -= earnedToken_;
  }
  purchasedToken_ = {};
  earnedToken_ = {};
  if (unwatchMissions_) unwatchMissions_();
  unwatchMissions_ = {};
}

void GeneratorsPanel::OnDestroy() {
  CleanUp();
  Panel::OnDestroy();
}

}  // namespace Scripts::UI
