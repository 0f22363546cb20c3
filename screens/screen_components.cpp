/*
 * Fills two registries in one pass: first the component types, then the window classes that can be
 * looked up by name. The one function keeps no state of its own and leaves the cut-scene types to
 * a helper called among the window entries. The window classes listed here also appear in the
 * component block, so a new window of this kind needs a line in both.
 */
#include "screens/screen_components.h"

#include "engine/core/component_registry.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/overlays/data_sync_error.h"
#include "screens/overlays/full_screen_fade.h"
#include "screens/overlays/loading_screen.h"
#include "screens/idle_earnings_window.h"
#include "screens/overlays/toast_text.h"
#include "screens/overlays/world_window_layer.h"
#include "presentation/effects/count_up_helper.h"
#include "presentation/effects/sheen_controller.h"
#include "presentation/effects/sprite_sprayer.h"
#include "presentation/effects/sprite_tosser.h"
#include "screens/booster/battery_window.h"
#include "screens/crate_reveal/confirm_purchase.h"
#include "screens/cut_scenes/cut_scene_components.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "screens/crate_reveal/purchase_blocker.h"
#include "screens/hud/bottom_bar.h"
#include "screens/hud/main_ui.h"
#include "screens/cards/manager_card.h"
#include "screens/games/automate_window.h"
#include "screens/games/generators_panel.h"
#include "screens/games/new_room_pop_up.h"
#include "screens/pages/panel.h"
#include "screens/tutorial/tutorial_text.h"
#include "screens/vidlings/manager_details_ui.h"
#include "screens/vidlings/card_grid_layout.h"
#include "screens/vidlings/not_enough_cards_window.h"
#include "screens/window.h"
#include "screens/window_manager.h"
#include "screens/window_types.h"

namespace Scripts::UI {

void RegisterScreenComponents() {
  using Engine::ComponentRegistry;
  ComponentRegistry::Register<Window>();
  ComponentRegistry::Register<WindowManager>();
  ComponentRegistry::Register<DataSyncError>();
  ComponentRegistry::Register<IdleEarningsWindow>();
  ComponentRegistry::Register<AlertsCanvas>();
  ComponentRegistry::Register<LoadingScreen>();
  ComponentRegistry::Register<ToastText>();
  ComponentRegistry::Register<FullScreenFade>();
  ComponentRegistry::Register<WorldWindowLayer>();
  ComponentRegistry::Register<Panel>();
  ComponentRegistry::Register<GeneratorsPanel>();
  ComponentRegistry::Register<AutomateWindow>();
  ComponentRegistry::Register<NewRoomPopUp>();
  ComponentRegistry::Register<ManagerCard>();
  ComponentRegistry::Register<ManagerPanel>();
  ComponentRegistry::Register<CardGridLayout>();
  ComponentRegistry::Register<NotEnoughCardsWindow>();
  ComponentRegistry::Register<GameLibraryPanel>();
  ComponentRegistry::Register<ManagerDetailsUI>();
  ComponentRegistry::Register<MainUI>();
  ComponentRegistry::Register<TutorialText>();
  ComponentRegistry::Register<BatteryWindow>();
  ComponentRegistry::Register<CrateReveal::CrateRevealer>();
  ComponentRegistry::Register<CrateReveal::CrateRevealAnimator>();
  ComponentRegistry::Register<CrateReveal::GearItemCard>();
  // ConfirmPurchase sits in the global namespace. The leading :: names it directly and keeps doing
  // so even if a class of the same name is added to Scripts::UI.
  ComponentRegistry::Register<::ConfirmPurchase>();
  ComponentRegistry::Register<PurchaseBlocker>();
  ComponentRegistry::Register<BottomBar>();
  ComponentRegistry::Register<CountUpHelper>();
  ComponentRegistry::Register<SheenController>();
  ComponentRegistry::Register<Sheener>();
  ComponentRegistry::Register<SpriteSprayer>();
  ComponentRegistry::Register<SpriteTosser>();

  // An entry with a string is registered under exactly that text, so the string has to change
  // together with the code or data that asks for it. Entries without one leave the name to
  // WindowTypes.
  WindowTypes::Register<DataSyncError>("Scripts.UI.DataSyncError");
  WindowTypes::Register<BatteryWindow>();
  WindowTypes::Register<CrateReveal::CrateRevealer>("Scripts.CrateReveal.CrateRevealer");
  WindowTypes::Register<::ConfirmPurchase>();
  WindowTypes::Register<ManagerDetailsUI>();
  WindowTypes::Register<PurchaseBlocker>("Scripts.UI.PurchaseBlocker");
  // This name is neither the class name nor a namespaced one like its neighbours, so a lookup has
  // to use the short form "IdleEarnings".
  WindowTypes::Register<IdleEarningsWindow>("IdleEarnings");
  RegisterCutSceneComponents();
  WindowTypes::Register<NotEnoughCardsWindow>("Scripts.UI.NotEnoughCardsWindow");
}

}  // namespace Scripts::UI
