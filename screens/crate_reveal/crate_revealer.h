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
#include <optional>
#include <string>
#include <vector>

#include "core/reward_presentation.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "screens/crate_reveal/crate_reveal_animator.h"
#include "screens/crate_reveal/reveal_cards.h"
#include "screens/crate_reveal/reveal_texts.h"
#include "screens/window.h"

namespace Scripts::CrateReveal {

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

    // Nothing: a display item's card.
    static EntranceAction Nothing() { return {}; }
    // The amount counts up from 0 to `target`.
    static EntranceAction CountCurrency(const bool* cancelled, double target) {
      EntranceAction a;
      a.What = Kind::CountCurrency;
      a.Cancelled = cancelled;
      a.Target = target;
      return a;
    }
    // The card's rank progress fills from the cards held before (`spare` less
    // `count`) and the amount counts up to `shown`; a new card does neither.
    static EntranceAction ItemProgress(const bool* cancelled, bool* started, Engine::Handle<GearItemCard> card, int spare,
                                       int count, int shown, bool isNew) {
      EntranceAction a;
      a.What = Kind::ItemProgress;
      a.Cancelled = cancelled;
      a.Started = started;
      a.Card = std::move(card);
      a.Spare = spare;
      a.Count = count;
      a.Shown = shown;
      a.IsNew = isNew;
      return a;
    }
  };
  // The synchronous part of each step of the reveal; RevealRoutine keeps the
  // waits between them, so the frames a reveal takes stay where they were.
  // A currency card shown: icon, name, description, the amount at "+0" and its entrance.
  void PrepareCurrencyCard(const CurrencyCard& card, const std::string& code, double amount,
                           const DescriptionCurrencies& named, const bool* skipped);
  // An item card (a vidling, game or gear) shown with its texts and entrance,
  // or nothing (logged) when no card can be had for it.
  struct ItemShowing {
    GearItemCard* Card = nullptr;
    int Shown = 0;
    bool IsNew = false;
  };
  std::optional<ItemShowing> PrepareItemCard(const ItemInstance& item, const std::string& id, int count, bool isNewId,
                                             const bool* tapped, bool* started);
  // The next display item's card shown with its name, picture and entrance.
  DisplayItemCard& PrepareDisplayCard(const RevealedDisplayItem& other);
  // One card of the reveal moved into the overview grid.
  void LayOutOverview(const CardUi& card);
  // Every card back where the reveal shows them, hidden, and the crate put away.
  void ClearOverview();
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
