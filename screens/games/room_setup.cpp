// The games page's rooms are made here: the room template and its models,
// one room per generator of the world with its buttons wired, each room's
// computer by its game card's rank, and the vidling figures at their places.
#include <algorithm>

#include "backend/save_game.h"
#include "core/economy.h"
#include "core/game_definitions.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/tween/tween_shortcuts.h"
#include "screens/games/generators_panel.h"
#include "screens/games/room_builder.h"
#include "screens/games/room_widgets.h"
#include "screens/ui/widget_values.h"
#include "screens/vidlings/manager_details_ui.h"
#include "toolkit/ui/value_extensions.h"

namespace Scripts::UI {

namespace {

using Orrindale::UiExtensions;

// Yields null when there are no definitions loaded or the world's currency has none, so callers
// must accept a null sprite.
Engine::SpritePtr ActiveCurrencyIcon() {
  auto* definitions = GameDefinitions::Instance();
  if (!definitions) return nullptr;
  auto currency = definitions->GetCurrencyDefinition(Economy::ActiveWorldCurrency());
  return currency ? currency->Icon : nullptr;
}

}  // namespace

// Splits the "Generator" template into a bare room, copied once per generator, and separate models
// for computers, milestone card and figure, copied where needed. Runs once: later calls return at
// the guard.
void GeneratorsPanel::PrepareRoomTemplate() {
  if (roomTemplate_) return;
  Generators* generators = Generators::Instance();
  // An already set template is kept. The bundle is asked first whether it holds one, so a package
  // without it falls through to the built room.
  if (!GeneratorTemplate && generators && generators->AssetBundle &&
      generators->AssetBundle->Contains("Template", "Generator"))
    GeneratorTemplate = generators->AssetBundle->LoadTemplate("Generator");
  std::unique_ptr<Engine::SceneObject> room;
  if (GeneratorTemplate) {
    // A clone, because the models holder is cut out of the room below and GeneratorTemplate has to
    // stay whole.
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
    // Stops at the first gap, so a model's index in Computers equals its rank. With Computer0,
    // Computer1 and Computer3 present, only the first two are taken.
    for (int rank = 0;; ++rank) {
      Engine::SceneObject* model = models->FindChild(RoomWidgets::ComputerModelPrefix + std::to_string(rank));
      if (!model) break;
      Computers.push_back(Engine::Scene::CloneDetached(*model));
    }
    if (Engine::SceneObject* card = models->FindChild(RoomWidgets::MilestoneCardModel))
      MilestoneCardTemplate = Engine::Scene::CloneDetached(*card);
    if (Engine::SceneObject* figure = models->FindChild(RoomWidgets::FigureModel))
      FigureTemplate = Engine::Scene::CloneDetached(*figure);
    // Icons and pictures are read here, while the models holder still exists.
    RecordingIcon = RoomWidgets::StatusIcon(*models, "RecordingIcon");
    EditingIcon = RoomWidgets::StatusIcon(*models, "EditingIcon");
    ExportingIcon = RoomWidgets::StatusIcon(*models, "ExportingIcon");
    ComputerSprites = RoomWidgets::ComputerPictures(*models);
    // Destroyed at once and not at the end of the frame, since the room may be instantiated right
    // after this and each copy would otherwise carry the models along.
    Engine::Scene::DestroyImmediate(models);
  }
  if (Computers.empty()) {
    Engine::Log::Warning("The room template \"Generator\" has no computer models (Models/Computer0...); the rooms use the built ones");
    // A whole room is built just to take its computers. They are cloned because the built room is
    // freed at the end of this block. This happens only when no model was found: a template with
    // one computer is not topped up to four.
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
  // Set last, as this pointer is also the guard that marks the preparation as done.
  roomTemplate_ = std::move(room);
}

// Throws away the present rooms and figures and builds them anew from the active generators. With
// no Generators or no Content the page is left with no rooms. Raw pointers to displays or figures
// taken before this call must not be kept across it.
void GeneratorsPanel::InitializeGeneratorDisplays() {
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
    copy->Rect.AnchorMin = copy->Rect.AnchorMax = {0.5f, 0};
    // Bottom anchor and centred pivot are what LayOut counts on: it sets the height of a room's
    // middle above the content's lower edge. The bottom margin comes to 12, so the first room sits
    // at 12 + 250 = 262 and the second at 262 + 516 = 778.
    copy->Rect.Pivot = {0.5f, 0.5f};
    copy->Rect.SizeDelta = {RoomBuilder::RoomWidth, RoomBuilder::RoomHeight};
    std::vector<std::string> missing = RoomWidgets::BindRoom(gd, copy);
    // Every room is the same copy: one warning per missing widget is enough.
    if (!warned)
      for (const std::string& what : missing)
        Engine::Log::Warning("The room template \"Generator\" has no " + what + "; the rooms do without it");
    warned = true;
    // Points into ActiveGenerators itself, so the display is usable only while that container
    // keeps its slots in place.
    gd.ActiveGeneratorSlot = &slot;
    if (House && House->Walls) gd.Walls->SetSprite(House->Walls);
    auto definitionIt = generators->Definitions.find(slot.Id());
    const AssetDefinitions::GenratorDefinition* definition =
        definitionIt == generators->Definitions.end() ? nullptr : definitionIt->second.get();
    if (!definition) Engine::Log::Error("No generator definition for " + slot.Id());
    if (definition) {
      gd.LockedIcon->SetSprite(definition->Icon);
      // A definition without a background leaves the template's own room image showing.
      if (definition->Background) gd.RoomImage->SetSprite(definition->Background);
      gd.Game->SetSprite(definition->Game);
      gd.NameIcon->SetSprite(definition->Icon);
      gd.NameText->SetText(definition->DisplayName);
    } else {
      gd.NameText->SetText(slot.Id());
    }

    // Level 0 means the room is still locked. Every room carries both groups, and exactly one of
    // them is enabled here.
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
        // The skeleton's callbacks hold the display weakly: they don't keep it alive and do
        // nothing once it is gone.
        std::weak_ptr<GeneratorDisplay> weak = gdPtr;
        auto advance = [weak](StatAnimationState reached) {
          // The state only moves forward, which relies on the enumerators' order. If the track's
          // end has already set Finished, a late TextFade changes nothing.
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

    // The click handlers keep this raw pointer. It survives the push into Displays below, because
    // only the shared pointer moves and the display stays where it is on the heap.
    GeneratorDisplay* room = &gd;
    // Clearing first makes the page's handler the only one on the button; the same goes for the
    // three buttons below.
    gd.TapToRecordButton->OnClick.RemoveAllListeners();
    gd.TapToRecordButton->OnClick.AddListener([this, room] { RecordTapped(*room); });
    gd.UpgradeButton->OnClick.RemoveAllListeners();
    gd.UpgradeButton->OnClick.AddListener([this, room] { UpgradeTapped(*room); });
    gd.UnlockButton->OnClick.RemoveAllListeners();
    gd.UnlockButton->OnClick.AddListener([this, room] { UnlockTapped(*room); });
    gd.AutomateButton->OnClick.RemoveAllListeners();
    gd.AutomateButton->OnClick.AddListener([this, room] { AutomateTapped(*room); });
    gd.UpgradeLook = AffordableLook::Of(*gd.UpgradeButton);
    gd.UnlockLook = AffordableLook::Of(*gd.UnlockButton);
    if (gd.VideoMadeTosser) {
      gd.VideoMadeTosser->Sprite = ActiveCurrencyIcon();
      gd.VideoMadeTosser->PrepareCopies();
    }
    SetActive(gd.Character, false);
    SetActive(gd.AutomateButton, false);
    Engine::SceneObject* automate = gd.AutomateButton->GetSceneObject();
    gd.AutomatePulse = Engine::TweenTo::PunchScale(automate, Engine::Vector3{0.1f, 0.1f, 0.1f}, 1, 1, 0);
    // Loops without end and is not killed, so the one tween can be paused and played again as the
    // offer comes and goes.
    gd.AutomatePulse.SetLoops(-1, Engine::LoopType::Restart).SetAutoKill(false).SetTarget(automate);
    gd.AutomatePulse.Pause();
    // Must come before RefreshGeneratorComputer, which looks the room up in Displays by id; the
    // other way round it would find nothing and the room would get no computer. gdPtr is empty
    // after the move.
    Displays.push_back(std::move(gdPtr));
    RefreshGeneratorComputer(slot.Id());
  }
  // Needs the complete list, as the content's height follows from the number of rooms: three rooms
  // give 12 + 3 * 516 + 260 + 470 = 2290.
  RoomBuilder::LayOut(*this);
  // Siblings draw in order, first ones furthest back. The roof goes first, then the background
  // goes before it, and the wall is put between them at index 1. The result is background, wall,
  // roof, then the rooms.
  if (Roof) Roof->SetAsFirstSibling();
  if (Background) Background->SetAsFirstSibling();
  // The house's wall stands on the backdrop and under the roof.
  if (Engine::SceneObject* wall = Content->FindChild("HouseWall")) wall->SetSiblingIndex(1);
  // Runs once all rooms exist and before the walkers start, since it makes the figures that walk.
  SetUpManagers();

  // The figures walk in only in the first seconds of a world's play; later
  // (after a restart, say) they start on their loops.
  if (Calls().StartWalkers) {
    // A world started at 100 with the clock at 107 forces the walk; at 110 it no longer does.
    // Without save data nothing is forced.
    const bool forceWalk = SaveGame::GlobalData && SaveGame::ActiveWorldData &&
                           SaveGame::GlobalData->GameTime - SaveGame::ActiveWorldData->GameStartTime < 10;
    for (auto& gd : Displays) Calls().StartWalkers(*this, *gd, forceWalk);
  }
}

// Replaces one room's computer with the model for its game card's rank. It can be called again for
// a room that already has a computer; an id with no display is ignored.
void GeneratorsPanel::RefreshGeneratorComputer(const std::string& generatorId) {
  GeneratorDisplay* gd = FindDisplay(generatorId);
  if (!gd) return;
  Generators* generators = Generators::Instance();
  const AssetDefinitions::GenratorDefinition* definition = nullptr;
  if (generators) {
    auto it = generators->Definitions.find(generatorId);
    if (it != generators->Definitions.end()) definition = it->second.get();
  }
  // Rank 0 stands when there is no inventory or no card for this generator. The first matching
  // card decides.
  int rank = 0;
  if (Inventory* inventory = Inventory::Instance())
    for (const ItemInstance& card : inventory->PlayerBusinessInventory)
      if (card.Definition.AffectId == generatorId) {
        rank = card.Rank;
        break;
      }
  // Has to precede the clamp, whose upper bound would be -1 for an empty list. With four models, a
  // card of rank 6 gets model 3.
  if (Computers.empty()) return;
  rank = std::clamp(rank, 0, static_cast<int>(Computers.size()) - 1);
  if (gd->CurrentComputer.Root) {
    // Out of the way at once; the object itself goes at the end of the frame.
    gd->CurrentComputer.Root->SetActive(false);
    Engine::Scene::Destroy(gd->CurrentComputer.Root.Get());
  }
  const Engine::SceneObject& model = *Computers[static_cast<size_t>(rank)];
  // Drops every reference to the old computer's widgets, so a widget the new model lacks can't
  // still point into the one being destroyed.
  gd->CurrentComputer = {};
  std::vector<std::string> missing =
      RoomWidgets::BindComputer(gd->CurrentComputer, Engine::Scene::Instantiate(model, gd->ComputerParent.Get(), &model.Name()));
  // Once per model: every room copies the same one.
  if (!missing.empty() && !(computersWarned_ & (1u << (rank & 31)))) {
    // One bit per model: rank 2 sets the value 4. The mask keeps the shift below 32, so ranks 32
    // apart would share a bit.
    computersWarned_ |= 1u << (rank & 31);
    for (const std::string& what : missing)
      Engine::Log::Warning("The room template's computer model " + model.Name() + " has no " + what +
                           "; the computer does without it");
  }
  // The tap area stays above the computer.
  gd->TapToRecordButton->GetSceneObject()->SetAsLastSibling();
  gd->RecordOn = false;
  if (definition) {
    // Without a game background the model keeps its own screen picture.
    if (definition->GameBackground) gd->CurrentComputer.ComputerImage->SetSprite(definition->GameBackground);
    gd->CurrentComputer.GeneratorIcon->SetSprite(definition->Icon);
    gd->CurrentComputer.CircleGameIcon->SetSprite(definition->Icon);
  }
}

// Goes through all manager definitions for each room and stands a figure for the room's automating
// manager and for up to three others that affect its generator. ManagerUis owns the figures; the
// room's Manager1 to Manager3 and AutoManager only point at them.
void GeneratorsPanel::SetUpManagers() {
  Managers* managers = Managers::Instance();
  for (auto& gdPtr : Displays) {
    GeneratorDisplay& gd = *gdPtr;
    gd.Manager1 = gd.Manager2 = gd.Manager3 = gd.AutoManager = nullptr;
    if (!managers) continue;
    int n = 0;
    for (const Configs::ItemDefinition& d : managers->AllManagers) {
      Engine::SceneObject* place = nullptr;
      // Tested first, so the automating manager gets its own place and never uses up one of the
      // three on the floor.
      const bool automating = d.Id == gd.AutomatingManagerId();
      if (automating) {
        place = gd.AutomatingManagerRT.Get();
      } else if (d.AffectId != gd.ActiveGeneratorSlot->Id()) {
        continue;
      } else if (n < 3) {
        // n counts places handed out, not figures made: it goes up even when the template lacks
        // the place and the figure is skipped below.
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
      if (!place) continue;
      place->SetName(d.Id + "_GeneratorDisplay");
      auto figure = std::make_shared<ManagerDisplay>();
      figure->ManagerId = d.Id;
      figure->ManagerFeet = place;
      figure->AutomationManager = automating;
      figure->Display = &gd;
      figure->Definition = d;
      // Creates or fills in the figure's graphic and button under ManagerFeet, so the feet and the
      // definition must be set before it and the button can be used only after it. A null model
      // makes it build the figure in code.
      RoomBuilder::BuildFigure(*figure, FigureTemplate.get());
      // The click handler uses this raw pointer, which holds as long as ManagerUis keeps the
      // figure.
      ManagerDisplay* raw = figure.get();
      figure->Button->OnClick.RemoveAllListeners();
      figure->Button->OnClick.AddListener([raw] {
        // Ownership is looked up at the tap, not when the figure is made, so the details show the
        // inventory as it is then. The loop runs to the end, so the last matching item is used.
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
      // Fills the first free pointer, which need not match the place. If the template lacks the
      // first place, the figure standing on the second becomes Manager1.
      if (automating) gd.AutoManager = raw;
      else if (!gd.Manager1) gd.Manager1 = raw;
      else if (!gd.Manager2) gd.Manager2 = raw;
      else gd.Manager3 = raw;
      ManagerUis.push_back(std::move(figure));
    }
    // Hides the places nobody was given: with one manager, the second and third go inactive.
    if (n < 1) SetActive(gd.Manager1RT, false);
    if (n < 2) SetActive(gd.Manager2RT, false);
    if (n < 3) SetActive(gd.Manager3RT, false);
  }
}

// Matches by the slot's address, so a copy of a slot finds nothing. Null when no room shows it.
GeneratorDisplay* GeneratorsPanel::FindDisplay(const GeneratorSlot* slot) {
  for (auto& gd : Displays)
    if (gd->ActiveGeneratorSlot == slot) return gd.get();
  return nullptr;
}

// Matches by id and passes over displays with no slot yet; null when the generator has no room.
GeneratorDisplay* GeneratorsPanel::FindDisplay(const std::string& generatorId) {
  for (auto& gd : Displays)
    if (gd->ActiveGeneratorSlot && gd->ActiveGeneratorSlot->Id() == generatorId) return gd.get();
  return nullptr;
}

}  // namespace Scripts::UI
