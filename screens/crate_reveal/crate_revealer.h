#pragma once
// CrateRevealer: the window that shows what a grant gave. A crate drops in
// and idles closed; when the rewards arrive it bursts open and the cards are
// presented one at a time (currencies first, then vidlings, businesses and
// gear), each with its description, multipliers and a counting amount, and
// then all together in an overview grid. The reward service is its only
// driver (DisplayCrate, then DisplayRewards); a single reward may skip the
// crate and the overview.
//
// Currency cards are kept and reused by position, vidling and business cards
// come from the object pool, gear cards are made for each gear revealed.
#include <functional>
#include <string>
#include <vector>

#include "core/reward_presentation.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "screens/crate_reveal/reveal_cards.h"
#include "screens/window.h"

namespace Scripts::AssetDefinitions {
struct CrateDefinition;
}

namespace Scripts::CrateReveal {

class CrateRevealAnimator : public Engine::Component {
  VH_COMPONENT(CrateRevealAnimator, Engine::Component)

 public:
  std::string EnterAnimation = "Spawn";
  std::string OpenAnimation = "Open";
  std::string IdleClosedAnimation = "IdleLoop";
  Engine::Handle<Engine::SkeletonGraphic> CrateAnimation;
  bool DidExplode = false;
  VH_FIELDS(CrateRevealAnimator, EnterAnimation, OpenAnimation, IdleClosedAnimation)

  // False when the crate has no skeleton: it then "explodes" at once on open.
  bool ShowCrate(const AssetDefinitions::CrateDefinition& def);
  void QueueClosedIdle();
  void OpenCrate();
  // The current animation on track 0 ("" without a skeleton).
  std::string CurrentAnimation() const;

 private:
  bool animated_ = false;
};

class CrateRevealer : public UI::Window {
  VH_COMPONENT(CrateRevealer, UI::Window)

 public:
  Engine::Handle<Engine::SceneObject> CurrencyCardTemplate, GearCardTemplate, DisplayCardTemplate, ItemCardTemplate;
  std::vector<CurrencyCard> CurrencyCards;
  std::vector<Engine::Handle<GearItemCard>> GearCards;
  std::vector<DisplayItemCard> DisplayItemCards;
  Engine::Handle<Engine::SceneObject> CardPresentLocation;
  std::string CardRevealSound = "card_appear";
  std::string OverviewSound = "gotcha_overview";
  Engine::Handle<Engine::SceneObject> AmountBg;
  Engine::Handle<Engine::TextLabel> Amount;
  Engine::Handle<Engine::SceneObject> CardSummary;
  Engine::Handle<CrateRevealAnimator> CrateAnimator;
  Engine::Handle<Engine::SceneObject> NewManagerBanner;
  Engine::Handle<Engine::TextLabel> NewManagerBannerText;
  Engine::Handle<Engine::CanvasGroup> PresentationDetails;
  Engine::Handle<Engine::CanvasGroup> CardsAmountBg;
  Engine::Handle<Engine::TextLabel> Description;
  Engine::Handle<Engine::SceneObject> DetailsBg, DetailsBg2;
  Engine::Handle<Engine::TextLabel> Details, Details2;
  Engine::Handle<Engine::TextLabel> CardsLeft;
  Engine::Handle<Engine::TextLabel> TapText;
  bool AnimatingIn = false;
  std::string ManagerDescription = "{name} boosts {affect}";
  std::string BusinessDescription = "Boosts {affect}";
  std::string GearDescription = "Boosts {affect}";
  float DurationOfCountUp = 2;
  bool PrestigeDropDone = true;
  VH_FIELDS(CrateRevealer, CardRevealSound, OverviewSound, ManagerDescription, BusinessDescription, GearDescription,
            DurationOfCountUp)

  void Initialize() override;
  void OnDestroy() override;
  // Only taps shorten a reveal; the background does not close it.
  void BackgroundClicked() override {}
  // Opens the window on the crate `crateId`; `onHidden` runs once, when this showing hides.
  void DisplayCrate(const std::string& crateId, std::function<void()> onHidden = {});
  void DisplayRewards(const RevealedRewards& rewards);
  // A crate started for a grant that never came: closes the window.
  void CancelCrate();
  bool Revealing() const { return !PrestigeDropDone; }

  // Where the reveal stands, for tests and screenshots.
  enum class Stage { Closed, Entering, Idling, Opening, Currencies, Items, Overview, Finishing };
  Stage CurrentStage() const { return stage_; }
  int CardIndex() const { return index_; }
  // Cards presented so far in this reveal.
  const std::vector<CardUi>& RevealedCards() const { return cards_; }

 private:
  CurrencyCard& CreateNewCurrencyCard();
  GearItemCard* CreateNewGearCard();
  DisplayItemCard& CreateNewDisplayCard();
  Engine::Routine EntranceRoutine();
  void ReturnCards();
  Engine::Routine RevealRoutine(RevealedRewards rewards);
  // Ends after `seconds`, or at a tap; with mustTap it goes on until a tap.
  auto WaitForSecondsOrTap(float seconds, bool mustTap);
  void ResetCard(const CardUi& card);
  // What the card's entrance does once it has landed (one kind per card type,
  // so no callback is made per card).
  struct EntranceAction {
    enum class Kind { None, CountCurrency, ItemProgress } What = Kind::None;
    const bool* Cancelled = nullptr;  // set once the player tapped past the card
    bool* Started = nullptr;          // the item card's progress began
    Engine::Handle<GearItemCard> Card;
    double Target = 0;
    int Spare = 0, Count = 0, Shown = 0;
    bool IsNew = false;
  };
  // A card's entrance and overview moves, made once per card object and
  // restarted at each showing (a reveal makes no tweens per card).
  struct CardMotion {
    Engine::Handle<Engine::SceneObject> Root;
    Engine::Sequence Entrance, Overview;
  };
  CardMotion& MotionFor(const CardUi& card);
  void CardEntrance(const CardUi& card, const EntranceAction& action);
  void RunEntranceAction();
  void CardToOverview(const CardUi& card);
  void KillMotions();
  void PlaySound(const std::string& name);
  void RunHiddenHandlers();

  Stage stage_ = Stage::Closed;
  int index_ = 0;
  std::vector<CardUi> cards_;
  std::vector<Engine::Handle<Engine::SceneObject>> pooled_;
  std::vector<std::function<void()>> onHidden_;
  Engine::Sequence current_;
  bool hasCurrent_ = false;
  EntranceAction entrance_;
  std::vector<CardMotion> motions_;
  // Texts rebuilt in place for each card, so their storage is reused.
  std::string description_, money_, speed_, tag_;
  double waitStart_ = 0;
};

}  // namespace Scripts::CrateReveal
