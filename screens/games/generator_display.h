#pragma once
// The widgets of one room of the games page, its computer and its vidling
// figures. They are bound by path on the room's copy of the room template
// (room_widgets.h), once, when the room is made.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "backend/config/config_tables.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "presentation/effects/sprite_tosser.h"
#include "screens/games/room_state.h"
#include "screens/ui/affordable_look.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts {
class GeneratorSlot;
}

namespace Scripts::UI {

enum class StatAnimationState : int32_t { Started = 0, StatUpAppear = 1, TextFadeOut = 2, Finished = 3 };

struct Computer {
  Engine::Handle<Engine::SceneObject> Root;
  Engine::Handle<Engine::Image> ComputerImage;
  Engine::Handle<Engine::Image> CircleGameIcon;
  Engine::Handle<Engine::Image> GenerationProgressFill;
  Engine::Handle<Engine::Image> GeneratorIcon;
  Engine::Handle<Engine::Image> RecordButton;
  Engine::Handle<Engine::Image> RecordIcon;
  Engine::Handle<Engine::TextLabel> RecordText;
};

struct GeneratorDisplay;

// A reward card of a milestone, pooled by the page: shown at the room, then
// flown to its tab.
struct MilestoneCard {
  Engine::Handle<Engine::CanvasGroup> Root;
  Engine::Handle<Engine::Image> Icon;
  Engine::Handle<Engine::TextLabel> AmountText;
  bool InUse = false;
};

struct ManagerDisplay {
  bool AutomationManager = false;
  std::string ManagerId;
  Configs::ItemDefinition Definition;
  GeneratorDisplay* Display = nullptr;
  bool Active = true;
  // The walker: the figure's place object, moved along the room's paths.
  Engine::Handle<Engine::SceneObject> ManagerFeet;
  // The vidling skeleton in the vidling's skin.
  Engine::Handle<Engine::SkeletonGraphic> ManagerGraphic;
  Engine::Handle<Orrindale::OrrButton> Button;
};

struct GeneratorDisplay {
  Engine::Handle<Engine::SceneObject> Parent;
  Computer CurrentComputer;
  GeneratorSlot* ActiveGeneratorSlot = nullptr;
  bool OnScreen = false;

  // What the room's texts and bars were last built for; none until the
  // room's first frame in view, which builds everything.
  struct LastShown {
    double Revenue = 0;
    std::string RevenueText;
    double Price = 0;
    std::string PriceText;  // the formatted number of the price text
    double UnlockPrice = 0;
    std::string UnlockText;
    uint32_t Level = 0;
    uint32_t Amount = 0;
    bool CanAfford = false;
    RoomStatus Status = RoomStatus::Idle;
  };
  std::optional<LastShown> Shown;

  StatAnimationState StatAnimation = StatAnimationState::Finished;
  // The stat-up skeleton; its named events advance StatAnimation.
  Engine::Handle<Engine::SkeletonGraphic> StatUpSkeleton;
  Engine::Handle<Engine::CanvasGroup> ParentCanvas;
  bool CanAutomate = false;
  std::deque<std::string> SequenceOrder;
  bool PulsePlaying = false;
  // Set at the unlock tap until the purchase is done, so a second tap buys nothing.
  bool UnlockInProgress = false;

  Engine::Handle<Engine::Image> Walls;
  Engine::Handle<Engine::Image> RoomImage;
  // Holder of the figure places (and the walkers' paths), below the room's buttons.
  Engine::Handle<Engine::SceneObject> Figures;
  Engine::Handle<Engine::SceneObject> AutomatingManagerRT, Manager1RT, Manager2RT, Manager3RT;
  ManagerDisplay* Manager1 = nullptr;
  ManagerDisplay* Manager2 = nullptr;
  ManagerDisplay* Manager3 = nullptr;
  ManagerDisplay* AutoManager = nullptr;
  Engine::Handle<Engine::Image> Game, Stripes;
  Engine::Handle<Engine::SceneObject> ComputerParent;
  Engine::Handle<Engine::CanvasGroup> UnlockedContent;
  Engine::Handle<Orrindale::OrrButton> TapToRecordButton;
  Engine::Handle<Engine::TextLabel> ProgressState;
  Engine::Handle<Engine::Image> ProgressStateIcon;
  // Behind the status words; clear while the room is idle.
  Engine::Handle<Engine::Image> ProgressStateBackground;
  Engine::Handle<Engine::Image> BottomGeneratorProgress;
  Engine::Handle<Engine::TextLabel> GeneratesText;
  Engine::Handle<Orrindale::OrrButton> UpgradeButton;
  Engine::Handle<Engine::TextLabel> UpgradeCost;
  Engine::Handle<Engine::TextLabel> FanText;
  Engine::Handle<Engine::Image> Glow;
  Engine::Handle<Engine::Image> MilestoneProgressFill, PurchaseUpgradeFill;
  Engine::Handle<Engine::TextLabel> MilestoneText;
  Engine::Handle<Engine::CanvasGroup> AnimationMask;
  Engine::Handle<Engine::TextLabel> StatUpTextText;
  Engine::Handle<Engine::CanvasGroup> StatUpText;
  Engine::Handle<Engine::TextLabel> StatText;
  Engine::Handle<Engine::SceneObject> Character;
  Engine::Handle<Engine::TextLabel> NameText;
  Engine::Handle<Engine::Image> NameIcon;
  Engine::Handle<Engine::SceneObject> MilestoneCardSpawnLocation;
  bool RecordOn = false;
  Engine::Handle<Engine::CanvasGroup> LockedGroup;
  Engine::Handle<Orrindale::OrrButton> UnlockButton;
  Engine::Handle<Engine::TextLabel> UnlockText;
  Engine::Handle<Engine::Image> LockedIcon;
  Engine::Handle<Orrindale::OrrButton> AutomateButton;
  Engine::Handle<Engine::Image> AutomatePlus;
  Engine::Handle<Engine::CanvasGroup> UnavailableContent;
  // The faces of the buy and unlock buttons, affordable or not.
  AffordableLook UpgradeLook, UnlockLook;
  Engine::Tween AutomatePulse;
  // The cycle ring's punches on a pay, kept and replayed (see OnEarnedMoney).
  Engine::Tween RingPunchScale, RingPunchMove;
  Engine::Handle<Engine::SceneObject> PunchedRing;
  Engine::Handle<SpriteTosser> VideoMadeTosser;

  const std::string& AutomatingManagerId() const;
};

}  // namespace Scripts::UI
