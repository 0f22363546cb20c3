#pragma once
// MainUI: the heads-up display of the loaded world. The three currency
// counters with their shop shortcuts, the level badge, the subscriber counter
// (trophies during an event), the settings, buy-amount and prestige buttons
// and the prestige bar with one notch per mission to complete. It owns the
// bottom bar and drives it every frame, and it owns the screen's background
// (a two-colour gradient and a tiled layer behind the tab pages) whose
// colours follow the shown page and which a window on top may borrow.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "presentation/effects/sheen_controller.h"
#include "screens/ui/main_ui_background.h"
#include "toolkit/event.h"
#include "toolkit/ui/orr_button.h"
#include "toolkit/world_singleton.h"

namespace Scripts::UI {

class BottomBar;

class MainUI : public Orrindale::WorldSingleton<MainUI>, public IMainUIBackground {
  VH_COMPONENT(MainUI, Orrindale::WorldSingleton<MainUI>)

 public:
  struct CurrencyDisplay {
    Engine::Handle<Engine::SceneObject> Parent;
    Engine::Handle<Engine::TextLabel> CurrencyText;
    Engine::Handle<Engine::Image> Icon;
    // Where currency sprays fly to.
    Engine::Handle<Engine::SceneObject> LerpPosition;
    Engine::Handle<Orrindale::OrrButton> ShopPlusButton;
    std::string Currency;
    Orrindale::ListenerToken Listener;
  };

  // What the display reads from game services that other work provides;
  // unset entries show the neutral state.
  struct Hooks {
    std::function<bool()> TrophyRoadRewardAvailable;
    // (completed missions, missions required) of the world's prestige.
    std::function<std::pair<int, int>()> PrestigeProgress;
    // Whether the settings offer to link the account; unset: nothing to link,
    // and the settings' dot stays dark.
    std::function<bool()> AccountLinkOffered;
  };

  // The windows the settings and subscriber buttons open, which come with the
  // settings and the trophy road. Until a world has its window, the button
  // takes no taps.
  static constexpr const char* SettingsWindow = "SettingsPanel";
  static constexpr const char* TrophyRoadWindow = "SubTrophyRoad";
  static Hooks& Calls();

  Engine::Handle<Engine::Image> TiledBG;
  Engine::Handle<Engine::Image> BackgroundGradientNear;
  Engine::Handle<Engine::SceneObject> BackgroundHolder;
  Engine::Handle<Engine::SceneObject> BackgroundMainParent;
  bool ForceNoLerp = false;
  Engine::SpritePtr LitSubsBg, LitSubsIcon, CrownsIcon;
  CurrencyDisplay SoftCurrency, SecondaryCurrency, HardCurrency;
  Engine::Handle<Engine::TextLabel> NameText, LevelText, SubsText;
  Engine::Handle<Orrindale::OrrButton> SubsButton;
  Engine::Handle<Engine::Image> SubsIcon, SubsBackground;
  Engine::Handle<Orrindale::OrrButton> SettingsButton;
  Engine::Handle<Engine::Image> LinkMeDot;
  Engine::Handle<Orrindale::OrrButton> TogglePurchaseAmount;
  Engine::Handle<Orrindale::OrrButton> PrestigeButton;
  Engine::Handle<Engine::Image> PrestigeProgressBarFill;
  Engine::SpritePtr PrestigeProgressBarFull, PrestigeProgressBarNotFull;
  Engine::Handle<Engine::SceneObject> NotchParent;
  Engine::Handle<Engine::Image> PrestigeChest;
  Engine::Handle<Engine::TextLabel> MissionAmountText;
  Engine::Handle<BottomBar> BottomUI;
  SheenController::SheenHandle ProgressBarSheen;
  Engine::Handle<Engine::Image> MainOverlay;
  Engine::Handle<Engine::CanvasGroup> PrestigeBarHolder;
  std::vector<Engine::Handle<Engine::Image>> Notches;
  Engine::Handle<Engine::SceneObject> NotchTemplate;
  Engine::SpritePtr NotchFilled, NotchNotFilled;
  SheenController::SheenHandle SubsSheen;
  Engine::Color currentGradientTop, currentGradientBottom, currentTiledColor;
  Engine::Color defaultTopColor, defaultBottomColor, defaultTiledColor;
  Engine::SpritePtr SubsBgNormal, SubsIconNormal;

  void Awake() override;
  void OnDestroy() override;

  void Initialize();
  void Cleanup();
  void UpdateUi(float dt);

  void SetUpPrestigeBar();
  // `completedMission` set: a mission was just completed (animated refresh).
  void UpdatePrestigeBar(std::optional<std::string> completedMission = std::nullopt);

  // Background, used by the window manager and the tab pages.
  void SetBackgroundGradient(Engine::Color top, Engine::Color bottom, Engine::Color tiled) override;
  void SetDefaultBackgroundGradient(Engine::Color top, Engine::Color bottom, Engine::Color tiled);
  // One blend at a time: a new blend or a direct set replaces the running one.
  void LerpBackgroundGradient(Engine::Color top, Engine::Color bottom, Engine::Color tiled, float time);
  void SetBackgroundTemp(Engine::SceneObject* parent) override;
  void ResetBackground() override;

  bool Initialized() const { return initialized_; }
  bool BarAnimating() const { return barRoutine_.IsRunning(); }

  // Label of the buy-amount switch for an amount (0 or less: "Max").
  static std::string PurchaseAmountLabel(int amount);
  // The bar's fill for (done, cost): clamped to [0, 1], full when cost <= 0.
  static float PrestigeFill(double done, double cost);

 private:
  void BindCurrency(CurrencyDisplay& display, const std::string& currency);
  void DrawGradient(Engine::Color top, Engine::Color bottom, Engine::Color tiled);
  void ApplyBarState(int done, int cost, bool canPrestige);
  std::pair<int, int> Progress() const;
  Engine::Routine PrestigeBarRoutine(bool animate);
  Engine::Routine LerpRoutine(float time);
  void RefreshPurchaseLabel();

  bool initialized_ = false;
  bool inEvent_ = false;
  Orrindale::ListenerToken worldLoaded_, subsListener_;
  Engine::RoutineHandle barRoutine_, lerpRoutine_;
  Engine::Sequence barSequence_;
  Engine::Color lerpTop_, lerpBottom_, lerpTiled_;
  bool reportedBadCost_ = false;
};

}  // namespace Scripts::UI
