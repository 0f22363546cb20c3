/*
 * Builds the games page, one room per active generator, and keeps it in step with the save data.
 * Set-up prepares one template, copies it for each slot, adds a computer model by rank and places
 * the vidling figures. Each frame UpdateRoom works out a room's automate offer and, if the room is
 * in view, its texts, bars and buttons; the arrows and figures then read the CanAutomate and
 * OnScreen flags it left. Cached values keep unchanged texts from being rebuilt. Event listeners
 * and endless tweens hold on to the page or its widgets, so CleanUp has to release them before the
 * page goes.
 */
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
using Orrindale::Orr::FormatDouble;

// Called every frame for many objects, so it touches the object only when its state differs. An
// empty handle is ignored, which lets a room do without the widget.
void SetActive(Engine::Handle<Engine::SceneObject> object, bool on) {
  if (object && object->ActiveSelf() != on) object->SetActive(on);
}
template <class W>
void SetActive(const Engine::Handle<W>& widget, bool on) {
  if (widget && widget->GetSceneObject()->ActiveSelf() != on) widget->GetSceneObject()->SetActive(on);
}
// Bars grow by moving their right anchor: x = 0.4 puts the bar's edge at 40% of its parent's
// width. The top anchor is set to 1 along with it.
void SetAnchorMaxX(Engine::Image* image, float x) {
  if (!image) return;
  Engine::SceneObject* o = image->GetSceneObject();
  if (o->Rect.AnchorMax.x != x) o->Rect.AnchorMax = {x, 1};
}

// Empty when there are no definitions or no such currency; the prices then show as bare numbers.
std::string ActiveCurrencySprite() {
  auto* definitions = GameDefinitions::Instance();
  if (!definitions) return {};
  auto currency = definitions->GetCurrencyDefinition(Economy::ActiveWorldCurrency());
  return currency ? currency->GetSpriteString() : std::string();
}

Engine::SpritePtr ActiveCurrencyIcon() {
  auto* definitions = GameDefinitions::Instance();
  if (!definitions) return nullptr;
  auto currency = definitions->GetCurrencyDefinition(Economy::ActiveWorldCurrency());
  return currency ? currency->Icon : nullptr;
}

bool HasSoft(double amount) {
  Economy* economy = Economy::Instance();
  return economy && economy->Has(Economy::ActiveWorldCurrency(), amount);
}

// UpdateRoom uses these values as indexes into its list of status words, so the two must keep the
// same order.
enum Status : int { kIdle = 0, kStreaming, kCreating, kRecording, kEditing, kUploading };

}  // namespace

const std::string& GeneratorDisplay::AutomatingManagerId() const {
  // The method returns a reference, so the empty answer for a room without a slot has to outlive
  // the call.
  static const std::string none;
  return ActiveGeneratorSlot ? ActiveGeneratorSlot->AutomationManagerId() : none;
}

// ---- set-up ----

void GeneratorsPanel::Initialize() {
  Panel::Initialize();
  // A page that already has its scroll view keeps its layout; otherwise the whole page is built in
  // code.
  if (!ScrollView) RoomBuilder::BuildPage(*this);
  // Read once here and put in front of the prices by UpdateRoom, so a change of world currency
  // needs another Initialize.
  currencySprite_ = ActiveCurrencySprite();
  LoadConfiguredHouse();
  InitializeGeneratorDisplays();

  if (Generators* generators = Generators::Instance()) {
    // These listeners hold the bare page pointer. The tokens are kept so that CleanUp can take
    // them off before the page is gone.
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
    // Fires at the bottom of the squash, 3.2 s into each round, so the toss seems to be pushed out
    // as the machine springs back.
    vipLoop_.AppendCallback([this] {
      if (VIPMachineSpriteTosser) VIPMachineSpriteTosser->StartAnimation();
      if (OnVipToss) OnVipToss();
    });
    vipLoop_.Append(Engine::TweenTo::Scale(vip, Engine::Vector3{1, 1, 1}, 0.3f));
    vipLoop_.SetLoops(-1, Engine::LoopType::Restart);
    vipLoop_.SetTarget(vip);
  }

  // Two milestone cards ready; more are made when celebrations overlap.
  for (int i = 0; i < 2; ++i) ReturnMilestoneCard(TakeMilestoneCard());

  if (ScrollView) UiExtensions::ScrollToBottom(ScrollView.Get());
}

// Hands out an idle card whose object still exists, and makes a new one when there is none. The
// caller holds it through InUse until ReturnMilestoneCard. The pool stores pointers, so a
// reference already handed out stays good while the list grows.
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
  // Each card is a copy of the same model, so missing widgets are reported for the first one only.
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
  // A card may have been moved under another object while it was in use; it comes home to the page
  // before it is lent again.
  if (object->Parent() != GetSceneObject()) object->SetParent(GetSceneObject());
}

void GeneratorsPanel::PrepareRoomTemplate() {
  // The finished template is kept, so rebuilding the rooms does not load or take apart the
  // package's template again.
  if (roomTemplate_) return;
  Generators* generators = Generators::Instance();
  if (!GeneratorTemplate && generators && generators->AssetBundle &&
      generators->AssetBundle->Contains("Template", "Generator"))
    GeneratorTemplate = generators->AssetBundle->LoadTemplate("Generator");
  std::unique_ptr<Engine::SceneObject> room;
  if (GeneratorTemplate) {
    // Worked on as a separate copy, because the models are cut out of it below and
    // GeneratorTemplate must stay whole.
    room = Engine::Scene::CloneDetached(*GeneratorTemplate);
  } else {
    Engine::Log::Warning("No room template \"Generator\" in the generator package: the rooms are built in code");
    room = RoomBuilder::BuildRoomTemplate();
  }
  // The models are copied on demand, not with every room.
  Computers.clear();
  MilestoneCardTemplate.reset();
  FigureTemplate.reset();
  if (Engine::SceneObject* models = room->FindChild(RoomWidgets::ModelsHolder)) {
    // Models are looked up by number until the first gap. With Computer0, Computer1 and Computer3
    // present, the list ends after two, so a model's index always equals its rank.
    for (int rank = 0;; ++rank) {
      Engine::SceneObject* model = models->FindChild(RoomWidgets::ComputerModelPrefix + std::to_string(rank));
      if (!model) break;
      Computers.push_back(Engine::Scene::CloneDetached(*model));
    }
    if (Engine::SceneObject* card = models->FindChild(RoomWidgets::MilestoneCardModel))
      MilestoneCardTemplate = Engine::Scene::CloneDetached(*card);
    if (Engine::SceneObject* figure = models->FindChild(RoomWidgets::FigureModel))
      FigureTemplate = Engine::Scene::CloneDetached(*figure);
    RecordingIcon = RoomWidgets::StatusIcon(*models, "RecordingIcon");
    EditingIcon = RoomWidgets::StatusIcon(*models, "EditingIcon");
    ExportingIcon = RoomWidgets::StatusIcon(*models, "ExportingIcon");
    ComputerSprites = RoomWidgets::ComputerPictures(*models);
    // Removed at once rather than at the end of the frame: the caller copies this template
    // straight away, and each room would otherwise carry the models too.
    Engine::Scene::DestroyImmediate(models);
  }
  if (Computers.empty()) {
    Engine::Log::Warning("The room template \"Generator\" has no computer models (Models/Computer0...); the rooms use the built ones");
    // Only the computer models are taken from the built room here; the rest of the package's
    // template stays in use. RefreshGeneratorComputer needs at least one model to show anything.
    std::unique_ptr<Engine::SceneObject> built = RoomBuilder::BuildRoomTemplate();
    Engine::SceneObject* models = built->FindChild(RoomWidgets::ModelsHolder);
    for (int rank = 0; rank < RoomBuilder::ComputerModels; ++rank)
      Computers.push_back(Engine::Scene::CloneDetached(
          *models->FindChild(RoomWidgets::ComputerModelPrefix + std::to_string(rank))));
  }
  if (GeneratorTemplate && (!RecordingIcon || !EditingIcon || !ExportingIcon))
    Engine::Log::Warning("The room template \"Generator\" lacks status icons (Models/StatusIcons/RecordingIcon, "
                         "EditingIcon, ExportingIcon); the rooms show no picture for those states");
  if (GeneratorTemplate && ComputerSprites.empty())
    Engine::Log::Warning("The room template \"Generator\" has no computer pictures (Models/ComputerPictures/Computer0...); "
                         "the game's rank-up scene shows none");
  if (!FigureTemplate)
    Engine::Log::Warning("The room template \"Generator\" has no vidling figure (Models/ManagerGraphic); the page builds its own");
  if (!MilestoneCardTemplate)
    Engine::Log::Warning("The room template \"Generator\" has no milestone card (Models/MilestoneCard); the page builds its own");
  // Stored last, since a filled roomTemplate_ is what makes the next call return early.
  roomTemplate_ = std::move(room);
}

void GeneratorsPanel::InitializeGeneratorDisplays() {
  // The figures point to their displays with bare pointers, so they are dropped before the
  // displays are.
  ManagerUis.clear();
  for (auto& gd : Displays)
    if (gd->Parent) Engine::Scene::Destroy(gd->Parent.Get());
  Displays.clear();
  Generators* generators = Generators::Instance();
  if (!generators || !Content) return;
  PrepareRoomTemplate();
  bool warned = false;
  for (GeneratorSlot& slot : generators->ActiveGenerators) {
    auto gdPtr = std::make_shared<GeneratorDisplay>();
    GeneratorDisplay& gd = *gdPtr;
    // The page places and sizes the rooms.
    Engine::SceneObject* copy = Engine::Scene::Instantiate(*roomTemplate_, Content.Get(), &slot.Id());
    // Anchored to the bottom centre of the content; LayOut gives each room its position once all
    // of them exist.
    copy->Rect.AnchorMin = copy->Rect.AnchorMax = {0.5f, 0};
    copy->Rect.Pivot = {0.5f, 0.5f};
    copy->Rect.SizeDelta = {RoomBuilder::RoomWidth, RoomBuilder::RoomHeight};
    std::vector<std::string> missing = RoomWidgets::BindRoom(gd, copy);
    // Every room is the same copy: one warning per missing widget is enough.
    if (!warned)
      for (const std::string& what : missing)
        Engine::Log::Warning("The room template \"Generator\" has no " + what + "; the rooms do without it");
    warned = true;
    gd.ActiveGeneratorSlot = &slot;
    if (House && House->Walls) gd.Walls->SetSprite(House->Walls);
    auto definitionIt = generators->Definitions.find(slot.Id());
    const AssetDefinitions::GenratorDefinition* definition =
        definitionIt == generators->Definitions.end() ? nullptr : definitionIt->second.get();
    // A slot without a definition still gets a working room, with its id as the name and the
    // template's own pictures.
    if (!definition) Engine::Log::Error("No generator definition for " + slot.Id());
    if (definition) {
      gd.LockedIcon->SetSprite(definition->Icon);
      if (definition->Background) gd.RoomImage->SetSprite(definition->Background);
      gd.Game->SetSprite(definition->Game);
      gd.NameIcon->SetSprite(definition->Icon);
      gd.NameText->SetText(definition->DisplayName);
    } else {
      gd.NameText->SetText(slot.Id());
    }

    // The two faces of a room exclude each other: level 0 shows the locked group, any higher level
    // the unlocked content.
    if (slot.SaveData->Level > 0) {
      UiExtensions::TotalEnable(gd.UnlockedContent.Get());
      UiExtensions::TotalDisable(gd.LockedGroup.Get());
    } else {
      UiExtensions::TotalDisable(gd.UnlockedContent.Get());
      UiExtensions::TotalEnable(gd.LockedGroup.Get());
    }

    // The stat-up skeleton's named moments advance the room's celebration.
    if (Engine::SkeletonGraphic* statUp = gd.StatUpSkeleton.Get())
      if (statUp->IsValid() || statUp->Initialize()) {
        // The callbacks sit on the skeleton and may still fire after the room has been dropped,
        // for instance when the displays are rebuilt. A weak pointer neither keeps the room alive
        // nor reaches a dead one.
        std::weak_ptr<GeneratorDisplay> weak = gdPtr;
        // The state only moves forward within a celebration: once Finished (3) is reached, a late
        // TextFade (2) cannot set it back.
        auto advance = [weak](StatAnimationState reached) {
          if (auto room = weak.lock())
            if (static_cast<int>(room->StatAnimation) < static_cast<int>(reached)) room->StatAnimation = reached;
        };
        statUp->GetAnimationState()->Event = [advance](Engine::Skeletal::TrackEntry&, const Engine::Skeletal::EventKey&,
                                                       std::string_view name) {
          if (name == "StatUpAppear") advance(StatAnimationState::StatUpAppear);
          else if (name == "TextFade") advance(StatAnimationState::TextFadeOut);
          else if (name == "TextDisappear") advance(StatAnimationState::Finished);
        };
        // The track's own end finishes it too, so a missing moment never leaves the room dark.
        statUp->GetAnimationState()->Complete = [advance](Engine::Skeletal::TrackEntry&) {
          advance(StatAnimationState::Finished);
        };
      }

    // The bare pointer stays valid when Displays grows, because the list holds pointers and the
    // room itself does not move. It is good for as long as the display is in the list.
    GeneratorDisplay* room = &gd;
    gd.TapToRecordButton->OnClick.RemoveAllListeners();
    gd.TapToRecordButton->OnClick.AddListener([this, room] { RecordTapped(*room); });
    gd.UpgradeButton->OnClick.RemoveAllListeners();
    gd.UpgradeButton->OnClick.AddListener([this, room] { UpgradeTapped(*room); });
    gd.UnlockButton->OnClick.RemoveAllListeners();
    gd.UnlockButton->OnClick.AddListener([this, room] { UnlockTapped(*room); });
    gd.AutomateButton->OnClick.RemoveAllListeners();
    gd.AutomateButton->OnClick.AddListener([this, room] { AutomateTapped(*room); });
    if (gd.VideoMadeTosser) {
      // The sprite has to be set before the copies are prepared, so that they are made with the
      // currency's icon.
      gd.VideoMadeTosser->Sprite = ActiveCurrencyIcon();
      gd.VideoMadeTosser->PrepareCopies();
    }
    SetActive(gd.Character, false);
    SetActive(gd.AutomateButton, false);
    Engine::SceneObject* automate = gd.AutomateButton->GetSceneObject();
    // Made once and left paused; UpdateRoom plays and pauses this same tween as the offer becomes
    // affordable or not. Switching off auto-kill keeps it available for that.
    gd.AutomatePulse = Engine::TweenTo::PunchScale(automate, Engine::Vector3{0.1f, 0.1f, 0.1f}, 1, 1, 0);
    gd.AutomatePulse.SetLoops(-1, Engine::LoopType::Restart).SetAutoKill(false).SetTarget(automate);
    gd.AutomatePulse.Pause();
    // Added to the list before the computer is made, because RefreshGeneratorComputer finds the
    // room there by its id.
    Displays.push_back(std::move(gdPtr));
    RefreshGeneratorComputer(slot.Id());
  }
  RoomBuilder::LayOut(*this);
  // Later calls push earlier ones up. The roof goes first, then the background in front of it in
  // the list, then the wall to index 1, which leaves background, wall, roof from back to front.
  if (Roof) Roof->SetAsFirstSibling();
  if (Background) Background->SetAsFirstSibling();
  // The house's wall stands on the backdrop and under the roof.
  if (Engine::SceneObject* wall = Content->FindChild("HouseWall")) wall->SetSiblingIndex(1);
  SetUpManagers();

  // The figures walk in only in the first seconds of a world's play; later
  // (after a restart, say) they start on their loops.
  if (Calls().StartWalkers) {
    // A world started at 1000 forces the walk at game time 1007, as 7 < 10, but no longer at 1010.
    // Without save data the figures start on their loops.
    const bool forceWalk = SaveGame::GlobalData && SaveGame::ActiveWorldData &&
                           SaveGame::GlobalData->GameTime - SaveGame::ActiveWorldData->GameStartTime < 10;
    for (auto& gd : Displays) Calls().StartWalkers(*this, *gd, forceWalk);
  }
}

void GeneratorsPanel::RefreshGeneratorComputer(const std::string& generatorId) {
  // Replaces the room's computer with the model for the rank of its business card. Set-up uses it
  // for the first computer too, when there is no old one to remove.
  GeneratorDisplay* gd = FindDisplay(generatorId);
  if (!gd) return;
  Generators* generators = Generators::Instance();
  const AssetDefinitions::GenratorDefinition* definition = nullptr;
  if (generators) {
    auto it = generators->Definitions.find(generatorId);
    if (it != generators->Definitions.end()) definition = it->second.get();
  }
  // Rank 0, the first model, also stands for a player who has no card for this generator.
  int rank = 0;
  if (Inventory* inventory = Inventory::Instance())
    for (const ItemInstance& card : inventory->PlayerBusinessInventory)
      if (card.Definition.AffectId == generatorId) {
        rank = card.Rank;
        break;
      }
  if (Computers.empty()) return;
  // Ranks past the last model keep using it: with five models, rank 7 becomes 4.
  rank = std::clamp(rank, 0, static_cast<int>(Computers.size()) - 1);
  if (gd->CurrentComputer.Root) {
    // Out of the way at once; the object itself goes at the end of the frame.
    gd->CurrentComputer.Root->SetActive(false);
    Engine::Scene::Destroy(gd->CurrentComputer.Root.Get());
  }
  const Engine::SceneObject& model = *Computers[static_cast<size_t>(rank)];
  // Cleared before binding, so a widget the new model lacks is left empty and does not still point
  // into the old computer.
  gd->CurrentComputer = {};
  std::vector<std::string> missing =
      RoomWidgets::BindComputer(gd->CurrentComputer, Engine::Scene::Instantiate(model, gd->ComputerParent.Get(), &model.Name()));
  // Once per model: every room copies the same one.
  if (!missing.empty() && !(computersWarned_ & (1u << (rank & 31)))) {
    computersWarned_ |= 1u << (rank & 31);
    for (const std::string& what : missing)
      Engine::Log::Warning("The room template's computer model " + model.Name() + " has no " + what +
                           "; the computer does without it");
  }
  // The tap area stays above the computer.
  gd->TapToRecordButton->GetSceneObject()->SetAsLastSibling();
  // The new record icon has no blink yet. Clearing the flag makes UpdateRoom start one on its next
  // pass if the room is idle.
  gd->RecordOn = false;
  if (definition) {
    if (definition->GameBackground) gd->CurrentComputer.ComputerImage->SetSprite(definition->GameBackground);
    gd->CurrentComputer.GeneratorIcon->SetSprite(definition->Icon);
    gd->CurrentComputer.CircleGameIcon->SetSprite(definition->Icon);
  }
}

void GeneratorsPanel::SetUpManagers() {
  Managers* managers = Managers::Instance();
  for (auto& gdPtr : Displays) {
    GeneratorDisplay& gd = *gdPtr;
    // Cleared even without a Managers instance, so the display does not keep pointers to figures
    // that are gone.
    gd.Manager1 = gd.Manager2 = gd.Manager3 = gd.AutoManager = nullptr;
    if (!managers) continue;
    int n = 0;
    for (const Configs::ItemDefinition& d : managers->AllManagers) {
      Engine::SceneObject* place = nullptr;
      // The automating editor is matched by id first and has a place of its own, so it does not
      // use up one of the three places. Others belong to the room through their AffectId.
      const bool automating = d.Id == gd.AutomatingManagerId();
      if (automating) {
        place = gd.AutomatingManagerRT.Get();
      } else if (d.AffectId != gd.ActiveGeneratorSlot->Id()) {
        continue;
      } else if (n < 3) {
        place = (n == 0 ? gd.Manager1RT : n == 1 ? gd.Manager2RT : gd.Manager3RT).Get();
        ++n;
      } else {
        // A room whose template lacks a place has fewer figures than places counted.
        std::string standing;
        for (const ManagerDisplay* m : {gd.Manager1, gd.Manager2, gd.Manager3})
          if (m) standing += m->ManagerId + ", ";
        Engine::Log::Warning("More than 3 managers (not including auto) on generator " + gd.ActiveGeneratorSlot->Id() +
                             " with managers " + standing + "and " + d.Id);
        continue;
      }
      // The place was already counted in n, so the vidling after this one still gets its own place
      // and not this missing one.
      if (!place) continue;
      place->SetName(d.Id + "_GeneratorDisplay");
      auto figure = std::make_shared<ManagerDisplay>();
      figure->ManagerId = d.Id;
      figure->ManagerFeet = place;
      figure->AutomationManager = automating;
      figure->Display = &gd;
      figure->Definition = d;
      RoomBuilder::BuildFigure(*figure, FigureTemplate.get());
      ManagerDisplay* raw = figure.get();
      figure->Button->OnClick.RemoveAllListeners();
      // The owned item is looked up at the tap and not stored, because the inventory may have
      // changed since the figure was made. The figure itself is kept by ManagerUis.
      figure->Button->OnClick.AddListener([raw] {
        Inventory* inventory = Inventory::Instance();
        const ItemInstance* owned = nullptr;
        if (inventory)
          for (const ItemInstance& item : inventory->PlayerManagerInventory)
            if (item.ItemId == raw->ManagerId) owned = &item;
        if (!owned) {
          Engine::Log::Error("Player can click on manager but manager does not exist. " + raw->ManagerId);
          return;
        }
        ManagerDetailsUI::Open(*owned);
      });
      if (automating) gd.AutoManager = raw;
      else if (!gd.Manager1) gd.Manager1 = raw;
      else if (!gd.Manager2) gd.Manager2 = raw;
      else gd.Manager3 = raw;
      ManagerUis.push_back(std::move(figure));
    }
    // Places with no vidling are hidden: with n = 1, the second and third go.
    if (n < 1) SetActive(gd.Manager1RT, false);
    if (n < 2) SetActive(gd.Manager2RT, false);
    if (n < 3) SetActive(gd.Manager3RT, false);
  }
}

GeneratorDisplay* GeneratorsPanel::FindDisplay(const GeneratorSlot* slot) {
  // A plain search over the rooms, giving null when there is none, for instance for a slot without
  // a room on this page.
  for (auto& gd : Displays)
    if (gd->ActiveGeneratorSlot == slot) return gd.get();
  return nullptr;
}

GeneratorDisplay* GeneratorsPanel::FindDisplay(const std::string& generatorId) {
  for (auto& gd : Displays)
    if (gd->ActiveGeneratorSlot && gd->ActiveGeneratorSlot->Id() == generatorId) return gd.get();
  return nullptr;
}

// ---- per frame ----

void GeneratorsPanel::UpdateDisplay(float /*dt*/) {
  Economy* economy = Economy::Instance();
  // Read once per frame, so the rooms weigh their automate and upgrade prices against the same
  // balance.
  const double balance = economy ? economy->ActiveWorldSoftCurrency : 0;
  AdoptGoalsList();
  // Rooms come first: UpdateArrows relies on CanAutomate and UpdateFigures on OnScreen, both set
  // here for this frame.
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
  // Set only once the list has been found, so the search repeats each frame until it exists and
  // stops after that.
  goalsAdopted_ = true;
  goals->SetParent(Content.Get());
  goals->Rect.AnchorMin = goals->Rect.AnchorMax = {0.5f, 1};
  goals->Rect.Pivot = {0.5f, 1};
  goals->Rect.AnchoredPosition = {0, -20};
}

void GeneratorsPanel::UpdateRoom(GeneratorDisplay& gd, double balance) {
  // The work is split by visibility. The automate offer is settled first, then a room out of view
  // returns early, and only a room in view pays for texts, bars and buttons.
  GeneratorSlot& slot = *gd.ActiveGeneratorSlot;
  const GeneratorSaveData& save = *slot.SaveData;

  // The automate offer is worked out for every room, in view or not: the
  // arrows and the pause reminder read it.
  bool showAutomate = false;
  const ItemInstance* editor = nullptr;
  if (Inventory* inventory = Inventory::Instance())
    for (const ItemInstance& item : inventory->PlayerManagerInventory)
      if (item.Definition.Id == gd.AutomatingManagerId()) {
        editor = &item;
        break;
      }
  if (editor && !save.Automated && save.Level > 0) {
    showAutomate = true;
    // Rank counts from zero: an offer that needs level 5 opens at Rank 4. The price may equal the
    // balance exactly.
    gd.CanAutomate = editor->Rank >= slot.AutomationManagerLevel() - 1 && slot.AutomationCost() <= balance;
  } else {
    gd.CanAutomate = false;
  }

  const int visible = ScrollView ? CanvasExtensions::IsElementVisible(*ScrollView, *gd.RoomImage->GetSceneObject(),
                                                                      overlapBuff)
                                 : 0;
  if (visible != 0) {
    // The canvas is switched off only on the frame the room leaves the view, not again while it
    // stays out.
    if (gd.OnScreen) UiExtensions::TotalDisable(gd.ParentCanvas.Get());
    gd.OnScreen = false;
    return;
  }
  if (!gd.OnScreen) UiExtensions::TotalEnable(gd.ParentCanvas.Get());
  gd.OnScreen = true;

  auto running = runningMilestoneAnimations.find(slot.Id());
  const bool animating = running != runningMilestoneAnimations.end() && running->second;
  // The mask is forced to its resting value, dark during a milestone celebration and clear
  // otherwise, but only while no tween is fading it. Otherwise this line would cut the fade short
  // every frame.
  if (!animating && !Tweens::IsTweening(gd.AnimationMask.Get())) gd.AnimationMask->SetAlpha(0);
  else if (animating && !Tweens::IsTweening(gd.AnimationMask.Get())) gd.AnimationMask->SetAlpha(1);

  const float time = slot.GetProductionTime();
  const double progress = save.ProductionProgress;
  // A production time of zero or less counts as no progress, which avoids the division.
  const double ratio = time > 0 ? progress / time : 0;
  const double revenue = slot.GetSingleTickRevenue();

  // Two steps save work: the number is formatted only when the revenue changes, and the label is
  // touched only when the formatted text differs. A change too small to show leaves the label
  // alone.
  if (std::abs(gd.CachedSingleTickRev - revenue) > std::numeric_limits<float>::denorm_min()) {
    std::string number = FormatDouble(revenue, 4, 2, " ", false);
    gd.CachedSingleTickRev = revenue;
    if (number != gd.CachedSingleTickRevString) {
      gd.CachedSingleTickRevString = std::move(number);
      gd.GeneratesText->SetText(currencySprite_ + gd.CachedSingleTickRevString);
    }
  }

  float fill = 0;
  bool idle = true;
  if (save.Clicked || save.Automated) {
    // Cycles shorter than a quarter second would only flicker, so their bar stays full once there
    // is progress. Longer ones follow the ratio, held at 1: 2 s of 8 s gives 0.25.
    fill = (time < 0.25f && ratio > 0) ? 1.f : static_cast<float>(std::min(ratio, 1.0));
    idle = false;
  }
  if (gd.CurrentComputer.GenerationProgressFill) gd.CurrentComputer.GenerationProgressFill->SetFillAmount(fill);
  SetAnchorMaxX(gd.BottomGeneratorProgress.Get(), fill);

  const LevelPurchaseData purchase = slot.GetLevelPurchaseData();
  const double price = purchase.Price;
  const uint32_t amount = purchase.Levels;

  // The price text follows every change of its formatted form, so it never
  // shows a number the player cannot pay.
  if (price != gd.CachedCost) {
    gd.CachedCost = price;
    // The cached text has no currency icon; it is added for the label, except for "Free!".
    std::string number = price == 0 ? std::string("Free!") : FormatDouble(price, 4, 2, " ", false);
    if (number != gd.CachedCostText) {
      gd.CachedCostText = std::move(number);
      gd.UpgradeCost->SetText(price == 0 ? gd.CachedCostText : currencySprite_ + gd.CachedCostText);
    }
  }

  if (gd.Stripes->Enabled() != save.Automated) gd.Stripes->SetEnabled(save.Automated);
  // Recording by hand is offered only when no cycle runs and no editor does it, so the tap area
  // and the record button go together.
  const bool recordable = idle && !save.Automated;
  SetActive(gd.TapToRecordButton, recordable);
  SetActive(gd.CurrentComputer.RecordButton, recordable);

  Computer& computer = gd.CurrentComputer;
  // The record button was already hidden above, so for an automated room it is enough to stop the
  // endless blink.
  if (save.Automated) {
    if (gd.RecordOn) {
      gd.RecordOn = false;
      Tweens::Kill(computer.RecordIcon.Get());
    }
  } else if (gd.RecordOn && !idle) {
    gd.RecordOn = false;
    Tweens::Kill(computer.RecordIcon.Get());
    Engine::TweenTo::Fade(computer.RecordButton.Get(), 0, 0.1f);
    Engine::TweenTo::Fade(computer.RecordIcon.Get(), 0, 0.1f);
    Engine::TweenTo::Fade(computer.RecordText.Get(), 0, 0.1f);
  } else if (!gd.RecordOn && idle) {
    gd.RecordOn = true;
    StartRecordBlink(gd);
  }

  int status = kIdle;
  if (!idle) {
    // An event comes before the rest, then short cycles, which would flash through the stages too
    // fast to read. For an 8 s cycle, 2 s done is 0.25 and reads "Recording", 4 s is 0.5 and
    // "Editing", 6 s is 0.75 and "Uploading".
    if (Neighbours::Meta().EventsInEvent()) status = kStreaming;
    else if (time < 2) status = kCreating;
    else if (ratio < 0.4) status = kRecording;
    else if (ratio < 0.75) status = kEditing;
    else status = kUploading;
  }
  if (status != gd.CachedStatus) {
    gd.CachedStatus = status;
    static constexpr std::string_view words[] = {"", "Streaming", "Creating Video", "Recording", "Editing", "Uploading"};
    gd.ProgressState->SetText(words[status]);
    Engine::Image* icon = gd.ProgressStateIcon.Get();
    switch (status) {
      case kIdle: Orrindale::ColorExtensions::SetAlpha(icon, 0); break;
      case kStreaming:
      case kRecording:
        icon->SetSprite(RecordingIcon);
        Orrindale::ColorExtensions::SetAlpha(icon, 1);
        break;
      case kCreating:
        icon->SetSprite(ExportingIcon);
        Orrindale::ColorExtensions::SetAlpha(icon, 1);
        break;
      case kEditing: icon->SetSprite(EditingIcon); break;
      case kUploading: icon->SetSprite(ExportingIcon); break;
    }
  }

  const bool canAfford = balance >= price;
  // The bars depend on level, offered amount and affordability, so they are rebuilt when one of
  // these changes. The cached affordability is empty at first, which forces the first build.
  if (save.Level != gd.CachedLevel || amount != gd.CachedAmount || !gd.CachedCanAfford ||
      *gd.CachedCanAfford != canAfford) {
    const std::optional<Milestone> next = slot.GetNextMilestone();
    if (next) {
      const uint32_t prev = slot.GetMilestone().first;
      const float span = static_cast<float>(next->first - prev);
      const float owned = static_cast<float>(save.Level - prev);
      // The second bar previews the purchase, and only if it can be paid. With milestones at 10
      // and 25 and level 13, the span is 15 and the owned bar 3/15 = 0.2; ten affordable levels
      // preview 13/15, about 0.87. The clamp holds purchases that pass the milestone at 1.
      const float withPurchase = static_cast<float>(save.Level + (canAfford ? amount : 0) - prev);
      SetAnchorMaxX(gd.MilestoneProgressFill.Get(), std::clamp(owned / span, 0.f, 1.f));
      SetAnchorMaxX(gd.PurchaseUpgradeFill.Get(), std::clamp(withPurchase / span, 0.f, 1.f));
    } else {
      // With no milestone left, both bars stay full.
      SetAnchorMaxX(gd.MilestoneProgressFill.Get(), 1);
      SetAnchorMaxX(gd.PurchaseUpgradeFill.Get(), 1);
    }
    gd.FanText->SetText("+<sprite name=Fan_Icon>" + std::to_string(amount));
    gd.MilestoneText->SetText("<sprite name=Fan_Icon> " + std::to_string(save.Level));
    gd.CachedLevel = save.Level;
    gd.CachedAmount = amount;
    gd.CachedCanAfford = canAfford;
  }

  // Money alone does not open the button: the tutorial must have reached it as well.
  const bool upgradeOpen = canAfford && Neighbours::Meta().TutorialIsUnlocked("upgrade-button");
  if (gd.UpgradeButton->Interactable != upgradeOpen) gd.UpgradeButton->SetInteractable(upgradeOpen);

  SetActive(gd.AutomateButton, showAutomate);
  if (showAutomate) {
    // Play and Pause are sent only when affordability changes; PulsePlaying remembers the last
    // state.
    if (gd.CanAutomate && !gd.PulsePlaying) gd.AutomatePulse.Play();
    if (!gd.CanAutomate && gd.PulsePlaying) gd.AutomatePulse.Pause();
    gd.PulsePlaying = gd.CanAutomate;
  }
  SetActive(gd.AutomatePlus, gd.CanAutomate);

  // What follows concerns locked rooms only, so an opened room ends here.
  if (save.Level > 0) {
    UiExtensions::TotalDisable(gd.UnavailableContent.Get());
    return;
  }
  // Asks for the price of exactly one level, since the first level is what unlocks the room.
  const double unlockPrice = slot.GetLevelPurchaseData(1).Price;
  UiExtensions::TotalDisable(gd.UnlockedContent.Get());
  UiExtensions::TotalDisable(gd.UnavailableContent.Get());
  UiExtensions::TotalEnable(gd.LockedGroup.Get());
  std::string number = FormatDouble(unlockPrice, 4, 2, " ", false);
  if (number != gd.CachedUnlockText) {
    gd.CachedUnlockText = std::move(number);
    gd.UnlockText->SetText(currencySprite_ + gd.CachedUnlockText);
  }
  const Generators* generators = Generators::Instance();
  // Needs the money, no unlock already under way, and this slot's turn in the order the generators
  // open.
  const bool canUnlock = HasSoft(unlockPrice) && !gd.UnlockInProgress && generators &&
                         generators->CanUnlockInOrder(slot);
  if (gd.UnlockButton->Interactable != canUnlock) gd.UnlockButton->SetInteractable(canUnlock);
}

void GeneratorsPanel::StartRecordBlink(GeneratorDisplay& gd) {
  Computer& c = gd.CurrentComputer;
  if (!c.RecordIcon) return;
  // Ends any earlier blink on this icon first, so two of them do not work against each other on
  // its alpha.
  Tweens::Kill(c.RecordIcon.Get());
  Engine::TweenTo::Fade(c.RecordButton.Get(), 1, 0.1f);
  Engine::TweenTo::Fade(c.RecordText.Get(), 1, 0.1f);
  Engine::Image* icon = c.RecordIcon.Get();
  const float blink = BlinkSpeed;
  Engine::Sequence seq = Tweens::NewSequence();
  seq.Append(Engine::TweenTo::Fade(icon, 1, 0.1f));
  // The endless blink starts from a callback after the icon has reached full alpha, so the short
  // fade-in is not part of the loop. Each fade, out or back, lasts BlinkSpeed.
  seq.AppendCallback([icon, blink] {
    Engine::TweenTo::Fade(icon, 0, blink).SetLoops(-1, Engine::LoopType::Yoyo).SetTarget(icon);
  });
  // The sequence and the blink both have the icon as target, so one Kill on the icon stops
  // whichever is running.
  seq.SetTarget(icon);
}

bool GeneratorsPanel::WantsAttention(const GeneratorDisplay& gd) const {
  const GeneratorSaveData& save = *gd.ActiveGeneratorSlot->SaveData;
  // A locked room asks for attention once its first level can be paid. An open one does so while
  // it has no editor and is either waiting for a tap or able to hire.
  if (save.Level == 0) return HasSoft(gd.ActiveGeneratorSlot->GetLevelPurchaseData(1).Price);
  return !save.Automated && (!save.Clicked || gd.CanAutomate);
}

void GeneratorsPanel::UpdateArrows() {
  GeneratorDisplay* chosen = nullptr;
  if (canShowArrows)
    for (auto& gd : Displays)
      if (WantsAttention(*gd)) {
        // The first room in the order of Displays wins, even if another one is nearer to the view.
        chosen = gd.get();
        break;
      }
  if (!chosen || !canShowArrows || !ScrollView) {
    SetActive(UpArrow, false);
    SetActive(DownArrow, false);
    return;
  }
  // The arrows get new listeners only when the chosen room changes, not every frame. The listener
  // reads displayNeedingAttention at the tap and does nothing while a scroll is running.
  if (chosen != displayNeedingAttention) {
    displayNeedingAttention = chosen;
    for (auto* arrow : {UpArrow.Get(), DownArrow.Get()}) {
      arrow->OnClick.RemoveAllListeners();
      arrow->OnClick.AddListener([this] {
        if (scrolling_ || !displayNeedingAttention) return;
        scroll_ = StartRoutine(ScrollToGenerator(displayNeedingAttention));
      });
    }
  }
  const int v = CanvasExtensions::IsElementVisible(*ScrollView, *chosen->Parent, {0, 200});
  // The visibility result also gives the direction: 1 shows the up arrow, -1 the down arrow, and
  // 0, a room in view, hides both.
  SetActive(UpArrow, v == 1);
  SetActive(DownArrow, v == -1);
}

void GeneratorsPanel::UpdateFigures() {
  Inventory* inventory = Inventory::Instance();
  for (auto& figure : ManagerUis) {
    const GeneratorDisplay& room = *figure->Display;
    bool show = false;
    if (room.OnScreen) {
      // The automating editor appears only after being hired; owning it is not enough. The other
      // vidlings appear as soon as they are owned.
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
      // Runs on a normal end and also when the routine is destroyed halfway. Without it, a stopped
      // scroll would leave the arrows hidden and their taps ignored.
      GeneratorsPanel* page = panel.Get();
      if (!page) return;
      page->canShowArrows = true;
      page->scrolling_ = false;
    }
  } restore{Engine::Handle<GeneratorsPanel>(this)};
  // Hides both arrows in UpdateArrows for the length of the scroll, while scrolling_ blocks a
  // second one.
  canShowArrows = false;
  scrolling_ = true;
  // With no room or scroll view there is nothing to wait for: the routine ends at once and the
  // flags are restored.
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
    // The ring's punches are kept for replay and are ended through their own handles, not by
    // target.
    gd->RingPunchScale.Kill();
    gd->RingPunchMove.Kill();
  }
  if (Generators* generators = Generators::Instance()) {
    generators->PurchasedGenerator -= purchasedToken_;
    generators->GeneratorEarnedMoney -= earnedToken_;
  }
  // Emptied so that another CleanUp, such as the one from OnDestroy, does not hold on to tokens
  // already handed back.
  purchasedToken_ = {};
  earnedToken_ = {};
}

void GeneratorsPanel::OnDestroy() {
  // Comes before the base class tears down, while the widgets that the tweens are bound to can
  // still be reached.
  CleanUp();
  Panel::OnDestroy();
}

}  // namespace Scripts::UI
