/*
 * Fills one shared dialog for different offers and clears it again. The mission and can't-afford
 * paths both end in SetData, which sets the texts and the button's action and takes one pooled row
 * per reward. A mission also leaves its goal in mission_, which UpdateIfOpen polls to move the bar
 * and show the button. SetData only adds to what is there, so Reset has to run between two
 * fillings: hiding the window does that, and ShowCantAfford does it itself. None of the filling
 * methods opens the window.
 */
#include "screens/crate_reveal/confirm_purchase.h"

#include <algorithm>

#include "backend/game_settings.h"
#include "core/catalog.h"
#include "core/economy.h"
#include "core/gacha.h"
#include "core/game_definitions.h"
#include "core/idle_earnings.h"
#include "engine/core/log.h"
#include "screens/hud/bottom_bar.h"
#include "toolkit/backend_extensions.h"
#include "toolkit/object_pool.h"
#include "toolkit/orr_format.h"

namespace {

using Scripts::Orrindale::ObjectPool;


// Resumes the search after the inserted text, so a replacement that contains the token is not
// scanned again. `from` must not be empty: an empty match is found at every position and the loop
// would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

template <class T>
Engine::Handle<T> Bound(Engine::SceneObject* root, std::string_view name) {
  Engine::SceneObject* o = root ? root->FindDescendant(name) : nullptr;
  return o ? Engine::Handle<T>(o->GetComponent<T>()) : Engine::Handle<T>();
}

}  // namespace

ConfirmPurchaseCalls& ConfirmPurchase::Calls() {
  static ConfirmPurchaseCalls calls;
  return calls;
}

void ConfirmPurchase::Initialize() {
  Window::Initialize();
  if (Close) {
    Close->OnClick.RemoveAllListeners();
    // The listeners hold a handle instead of `this`, so they do nothing once the window is gone.
    Close->OnClick.AddListener([self = Engine::Handle<ConfirmPurchase>(this)] {
      if (ConfirmPurchase* w = self.Get()) w->Hide();
    });
  }
  OnHide += [self = Engine::Handle<ConfirmPurchase>(this)] {
    if (ConfirmPurchase* w = self.Get()) w->Reset();
  };
  // Readies three rows. The Reset that follows hides the button, icon and mission bar, which the
  // builder leaves active.
  if (ObjectPool* pool = ObjectPool::Instance(); pool && RewardTemplate) pool->PreparePool(RewardTemplate, 3);
  Reset();
}

// Drops the polled mission, the button's action and the rows. Title and price text keep their old
// words until SetData overwrites them.
void ConfirmPurchase::Reset() {
  mission_.reset();
  if (MissionProgressBar) MissionProgressBar->SetActive(false);
  if (BuyButton) {
    BuyButton->OnClick.RemoveAllListeners();
    BuyButton->GetSceneObject()->SetActive(false);
  }
  if (Icon) Icon->GetSceneObject()->SetActive(false);
  if (ObjectPool* pool = ObjectPool::Instance()) {
    pool->ReturnAll(ActiveRewards);
  } else {
    for (auto& row : ActiveRewards)
      if (row) row->SetActive(false);
    ActiveRewards.clear();
  }
}

void ConfirmPurchase::SetRewardItem(Engine::SpritePtr icon, const std::string& amount, const std::string& itemText) {
  ObjectPool* pool = ObjectPool::Instance();
  Engine::SceneObject* row = pool && RewardTemplate ? pool->Get(RewardTemplate) : nullptr;
  if (!row) {
    Engine::Log::Error("No reward row to show " + itemText);
    return;
  }
  if (auto text = Bound<Engine::TextLabel>(row, "AmountText")) text->SetText(amount);
  if (auto image = Bound<Engine::Image>(row, "EntryImage")) image->SourceSprite = std::move(icon);
  if (auto text = Bound<Engine::TextLabel>(row, "EntryItem")) text->SetText(itemText);
  row->SetParent(RewardInfo.Get());
  row->Rect.LocalScale = {1, 1, 1};
  row->SetActive(true);
  ActiveRewards.emplace_back(row);
}

// Shows the widgets that Reset hid, then fills them. The action is added beside any listener
// already on the button, so a second call without a Reset would run both actions on one tap and
// keep both sets of rows.
void ConfirmPurchase::SetData(const std::string& title, Engine::SpritePtr icon, const std::vector<RewardRow>& rewards,
                              const std::string& priceText, std::function<void()> onBuy) {
  if (Icon) {
    Icon->GetSceneObject()->SetActive(true);
    Icon->SourceSprite = std::move(icon);
  }
  if (BuyButton) {
    BuyButton->GetSceneObject()->SetActive(true);
    if (onBuy) BuyButton->OnClick.AddListener(std::move(onBuy));
  }
  if (Title) Title->SetText(title);
  if (BuyButtonText) BuyButtonText->SetText(priceText);
  for (const RewardRow& row : rewards) SetRewardItem(row.Icon, row.Amount, row.Name);
}

// A drop of 5 to 5 reads "+" and the formatted 5; one of 1 to 3 reads "Up to " and the formatted
// 3. Card codes take their label and sprite from a fixed table, other codes are looked up as
// currencies.
std::vector<ConfirmPurchase::RewardRow> ConfirmPurchase::BundleRows(const ::Reward& reward) const {
  std::vector<RewardRow> rows;
  if (!reward.Data) return rows;
  const auto* defs = Scripts::UI::GameDefinitions::Instance();
  for (const auto& line : reward.Data->Rewards) {
    std::string amount = line.Min == line.Max ? "+" + Scripts::Orrindale::Orr::FormatAmount(line.Min) : "Up to " + Scripts::Orrindale::Orr::FormatAmount(line.Max);
    static const std::pair<const char*, const char*> kCards[] = {{"Cards", "Cards"},
                                                                 {"CommonCards", "Common Cards"},
                                                                 {"RareCards", "Rare Cards"},
                                                                 {"EpicCards", "Epic Cards"},
                                                                 {"LegendaryCards", "Legendary Cards"}};
    // Same order as kCards: one index picks both label and sprite, so the two lists must change
    // together.
    const Engine::SpritePtr cardSprites[] = {GenericCards, CommonCards, RareCards, EpicCards, LegendaryCards};
    bool card = false;
    for (size_t i = 0; i < std::size(kCards); ++i)
      if (line.Drop == kCards[i].first) {
        rows.push_back({amount, cardSprites[i], kCards[i].second});
        card = true;
      }
    if (card) continue;
    std::string id = line.Drop;
    if (id == "SOFT") {
      // The grant never gives less than its floor, so neither does the row.
      const double floor = Scripts::GameSettings::SettingsOrDefaults().MinGachaSoftCurrency * 0.75;
      // The drop's Max goes in as the time away to simulate, and the earnings that come out are
      // the amount shown. With a MinGachaSoftCurrency of 100 the floor is 75, so earnings of 40
      // show as 75 and earnings of 200 as 200.
      const double soft = std::max(floor, Scripts::IdleEarnings::SimulateTimeAway(line.Max, true, false, false));
      id = Scripts::Economy::ActiveWorldCurrency();
      amount = (line.Min != line.Max ? "Up to " : "") + Scripts::Orrindale::Orr::FormatAmount(soft);
    }
    auto it = defs ? defs->Currencies.find(id) : decltype(defs->Currencies.cend()){};
    // `defs` is tested first, since without it `it` is a default iterator that must not be
    // compared. A drop with no definition is skipped, leaving fewer rows than drops.
    if (!defs || it == defs->Currencies.end() || !it->second) {
      Engine::Log::Warning("No currency definition for " + id + ": no reward row");
      continue;
    }
    rows.push_back({amount, it->second->Icon, it->second->DisplayName});
  }
  return rows;
}

void ConfirmPurchase::SetBundleData(const ::Reward& reward, Engine::SpritePtr icon, const std::string& title,
                                    const std::string& priceText, std::function<void()> onBuy) {
  SetData(title, std::move(icon), BundleRows(reward), priceText, std::move(onBuy));
}

// Looks the reward up before filling anything, so the failure path leaves mission_ as it was.
bool ConfirmPurchase::SetMissionData(MissionView mission) {
  const Scripts::Catalog* catalog = Scripts::Catalog::Instance();
  auto it = catalog ? catalog->CatalogItems.find(mission.RewardId) : decltype(catalog->CatalogItems.cend()){};
  if (!catalog || it == catalog->CatalogItems.end()) {
    Engine::Log::Error("Mission reward " + mission.RewardId + " is not in the catalog");
    Hide();
    return false;
  }
  if (ProgressBarTitle) ProgressBarTitle->SetText(mission.Objective);
  Engine::SpritePtr crate;
  if (const Scripts::Gacha* gacha = Scripts::Gacha::Instance()) {
    std::optional<std::string> crateId;
    if (it->second.ItemImageUrl) crateId = Scripts::Orrindale::BackendExtensions::CrateId(*it->second.ItemImageUrl);
    if (auto def = gacha->GetCrateDefinition(crateId)) crate = def->CrateImage;
  }
  auto reward = ::Rewards::GetRewards(mission.RewardId);
  Engine::Handle<ConfirmPurchase> self(this);
  // Copied out because `mission` is moved into mission_ below, and because hiding, which the
  // listener does before it collects, resets mission_.
  auto collect = mission.Collect;
  SetBundleData(reward ? *reward : ::Reward{}, crate, "Rewards", "Collect", [self, collect] {
    ConfirmPurchase* w = self.Get();
    if (!w) return;
    w->Hide();
    if (collect) collect();
  });
  mission_ = std::move(mission);
  UpdateMission();
  if (MissionProgressBar) MissionProgressBar->SetActive(true);
  // Shown once so the layout settles; from the next frame it follows the goal.
  if (BuyButton) BuyButton->GetSceneObject()->SetActive(true);
  return true;
}

void ConfirmPurchase::UpdateIfOpen(float) { UpdateMission(); }

// Progress is capped at the goal, and a missing Progress function counts as 0. With Required 10, a
// progress of 4 sets the bar to 0.4 and hides the button; 12 is cut to 10, which fills the bar and
// shows the button. A goal of 0 skips the division and gives a full bar.
void ConfirmPurchase::UpdateMission() {
  if (!mission_) return;
  const double required = std::max(mission_->Required, 0.0);
  const double progress = std::min(mission_->Progress ? mission_->Progress() : 0.0, required);
  if (BuyButton) BuyButton->GetSceneObject()->SetActive(progress >= required);
  if (ProgressBarFill)
    ProgressBarFill->Rect.AnchorMax.x = required > 0 ? std::clamp(static_cast<float>(progress / required), 0.f, 1.f) : 1.f;
  if (ProgressBarText) {
    std::string text = ProgressTextFormat;
    ReplaceAll(text, "{current}", Scripts::Orrindale::Orr::FormatAmount(progress));
    ReplaceAll(text, "{total}", Scripts::Orrindale::Orr::FormatAmount(required));
    ProgressBarText->SetText(text);
  }
}

// Compares with the active world's currencies at the time of the call, which for "Go To Store!" is
// the tap, not the filling of the dialog.
std::string ConfirmPurchase::StoreSection(const std::string& code) {
  if (code == Scripts::Economy::HardCurrency) return "HardCurrency";
  if (code == Scripts::Economy::ActiveWorldSecondaryCurrency()) return "SecondaryCurrency";
  if (code == Scripts::Economy::ActiveWorldCurrency()) return "Timewarps";
  return {};
}

// Resets first, as the dialog may still hold another offer's action and rows. A currency without a
// definition shows its code as the name and has no icon.
void ConfirmPurchase::ShowCantAfford(const std::string& code) {
  Reset();
  const auto* defs = Scripts::UI::GameDefinitions::Instance();
  auto it = defs ? defs->Currencies.find(code) : decltype(defs->Currencies.cend()){};
  const auto def = defs && it != defs->Currencies.end() ? it->second : nullptr;
  const Engine::SpritePtr icon = def ? def->Icon : nullptr;
  const std::string name = def ? def->DisplayName : code;
  Engine::Handle<ConfirmPurchase> self(this);
  SetData("Can't Afford!", icon, {{"", icon, "Need " + name}}, "Go To Store!", [self, code] {
    if (ConfirmPurchase* w = self.Get()) w->Hide();
    if (!Calls().OpenStore) {
      static bool logged = false;
      if (!logged) {
        logged = true;
        Engine::Log::Info("There is no shop yet: \"Go To Store!\" only closes the dialog");
      }
      return;
    }
    // Fires the shop button's own listeners, then passes the section on; without a bottom bar
    // OpenStore still runs.
    if (Scripts::UI::BottomBar* bar = Scripts::UI::BottomBar::Instance(); bar && bar->ShopButton)
      bar->ShopButton->OnClick.Invoke();
    Calls().OpenStore(StoreSection(code));
  });
}
