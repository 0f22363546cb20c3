#pragma once
// ConfirmPurchase: the one dialog that shows what the player is about to buy
// or collect and asks for the tap that does it: a shop item's reward rows, a
// bundle's drops, a daily deal, a mission's reward with its progress bar and
// "Collect", and the "Can't Afford!" notice that sends the player to the shop.
// It buys nothing itself: the button runs the caller's action. Every close
// resets it, so each opening shows only what its caller filled in.
#include <functional>
#include <string>
#include <vector>

#include "core/rewards.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts::AssetDefinitions {
struct CurrencyDefinition;
}

struct ConfirmPurchaseCalls {
  // Where "Go To Store!" leads; unset: the shop does not exist yet (logged once).
  std::function<void(const std::string& section)> OpenStore;
};

class ConfirmPurchase : public Scripts::UI::Window {
  VH_COMPONENT(ConfirmPurchase, Scripts::UI::Window)

 public:
  struct RewardRow {
    std::string Amount;
    Engine::SpritePtr Icon;
    std::string Name;
  };
  // What the dialog needs of a mission (the missions service lies above the screens).
  struct MissionView {
    std::string Id;
    std::string RewardId;
    std::string Objective;
    std::function<double()> Progress;  // saved progress
    double Required = 1;
    std::function<void()> Collect;     // completes and collects the mission
  };

  Engine::SpritePtr GenericCards, CommonCards, RareCards, EpicCards, LegendaryCards;
  Engine::Handle<Engine::SceneObject> RewardTemplate;
  Engine::Handle<Scripts::Orrindale::OrrButton> Close;
  Engine::Handle<Engine::Image> Icon;
  Engine::Handle<Engine::TextLabel> Title;
  Engine::Handle<Engine::SceneObject> RewardInfo;
  Engine::Handle<Engine::SceneObject> ProgressBarFill, MissionProgressBar;
  Engine::Handle<Engine::TextLabel> ProgressBarText, ProgressBarTitle;
  Engine::Handle<Scripts::Orrindale::OrrButton> BuyButton;
  Engine::Handle<Engine::TextLabel> BuyButtonText;
  std::string ProgressTextFormat = "{current}/{total}";
  std::vector<Engine::Handle<Engine::SceneObject>> ActiveRewards;

  static ConfirmPurchaseCalls& Calls();

  void Initialize() override;
  void UpdateIfOpen(float dt) override;
  void BackgroundClicked() override { Hide(); }

  void Reset();
  void SetRewardItem(Engine::SpritePtr icon, const std::string& amount, const std::string& itemText);
  void SetData(const std::string& title, Engine::SpritePtr icon, const std::vector<RewardRow>& rewards,
               const std::string& priceText, std::function<void()> onBuy);
  void SetBundleData(const ::Reward& reward, Engine::SpritePtr icon, const std::string& title,
                     const std::string& priceText, std::function<void()> onBuy);
  // False (and the dialog hides) when the mission's reward is not in the catalog.
  bool SetMissionData(MissionView mission);
  void ShowCantAfford(const std::string& currencyCode);

  // The rows a bundle's reward definitions make.
  std::vector<RewardRow> BundleRows(const ::Reward& reward) const;
  // The shop section "Go To Store!" opens for a currency ("" for none).
  static std::string StoreSection(const std::string& currencyCode);
  bool HasMission() const { return mission_.has_value(); }

 private:
  void UpdateMission();
  std::optional<MissionView> mission_;
};
