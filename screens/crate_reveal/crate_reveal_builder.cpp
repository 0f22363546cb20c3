/*
 * Builds the widget trees of the three reward windows in code and wires each window's fields to
 * the widgets. Every builder stretches a root over the window layer, adds the window component and
 * stores pointers to the children it creates. Card and row templates go under an inactive holder,
 * to be copied when something has to be shown. Some children are later found by name, so their
 * names are part of the contract with the code that fills them. BuildRewardWindows is the entry
 * point that builds what a layer lacks.
 */
#include "screens/crate_reveal/crate_reveal_builder.h"

#include "engine/skeleton/skeleton_graphic.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/layout_group.h"
#include "screens/crate_reveal/confirm_purchase.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "screens/crate_reveal/purchase_blocker.h"
#include "screens/overlays/overlay_art.h"
#include "screens/ui/widget_factory.h"

namespace Scripts::CrateReveal {
namespace {

using Engine::Color;
using Engine::SceneObject;
using Engine::Vector2;
using namespace UI::WidgetFactory;
namespace Art = UI::OverlayArt;
namespace Palette = UI::OverlayArt::Palette;

constexpr Color White{1, 1, 1, 1};
// Shared by the card faces, the presentation spot and the summary grid's cells, so a change here
// resizes them together; the offsets inside the cards are fixed numbers and would not follow.
constexpr Vector2 kCardSize{260, 360};

// Replaces the alpha instead of multiplying it, so the colour's own transparency is lost.
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// The face every card shares: a rarity frame, a light inner panel and the
// amount badge at the foot.
SceneObject* CardBase(SceneObject* parent, const std::string& name) {
  SceneObject* root = Child(parent, name, {0.5f, 0.5f}, {0, 0}, kCardSize);
  root->AddComponent<Engine::CanvasGroup>();
  // The three templates fetch this child by the name "Background" and use it without a null check,
  // so the name must stay the same here and there. The panel inset by 10 leaves its colour visible
  // as a border.
  SceneObject* bg = Stretched(root, "Background");
  AddImage(bg, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::Grey);
  AddImage(Stretched(bg, "Inner", 10), Art::Skin("WhiteRoundedRect", Art::RoundedRect()), White);
  return root;
}

SceneObject* AmountBadge(SceneObject* bg, const std::string& imageName) {
  SceneObject* badge = Child(bg, "AmountBg", {0.5f, 0}, {0, 4}, {170, 60});
  // With the pivot on the bottom edge, the offset of 4 is the gap below the badge: it spans 4 to
  // 64 units above the foot of the card.
  badge->Rect.Pivot = {0.5f, 0};
  AddImage(badge, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::DeepBlue);
  (void)imageName;
  AddLabel(Stretched(badge, "Amount", 4), "+0", 38, White, true);
  return badge;
}

SceneObject* CurrencyTemplate(SceneObject* holder) {
  SceneObject* root = CardBase(holder, "CurrencyCard");
  SceneObject* bg = root->FindChild("Background");
  bg->GetComponent<Engine::Image>()->Colour = Palette::Gold;
  // The disc is 200 wide and the icon 160, which leaves a rim of 20 around it. The icon has no
  // sprite yet; PreserveAspect keeps the shape of whatever is set later.
  AddImage(Child(bg, "CurrencyFrame", {0.5f, 0.5f}, {0, 30}, {200, 200}), Art::Circle(), WithAlpha(Palette::GoldLight, 0.6f));
  AddImage(Child(bg, "CurrencyIcon", {0.5f, 0.5f}, {0, 30}, {160, 160}), nullptr, White)->PreserveAspect = true;
  AddLabel(Child(bg, "Name", {0.5f, 1}, {0, -36}, {240, 50}), "", 32, Palette::Ink, true);
  AmountBadge(bg, "AmountBg");
  return root;
}

// Serves both gear and vidlings: the two templates differ only in the root's name and carry the
// same card component.
SceneObject* ItemTemplate(SceneObject* holder, const std::string& name) {
  SceneObject* root = CardBase(holder, name);
  SceneObject* bg = root->FindChild("Background");
  bg->GetComponent<Engine::Image>()->Colour = Palette::Grey;
  SceneObject* frame = Stretched(bg, "Card");
  // Lies over the inner panel, so the low alpha tints the face instead of hiding it.
  AddImage(frame, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), WithAlpha(Palette::Grey, 0.25f));
  AddImage(Child(bg, "Icon", {0.5f, 0.5f}, {0, 40}, {190, 190}), nullptr, White)->PreserveAspect = true;
  AddLabel(Child(bg, "Name", {0.5f, 1}, {0, -34}, {240, 50}), "", 30, Palette::Ink, true);
  SceneObject* rankBg = Child(bg, "RankBg", {0, 1}, {36, -36}, {56, 56});
  AddImage(rankBg, Art::Circle(), Palette::Purple);
  AddLabel(Stretched(rankBg, "Rank"), "1", 30, White, true);
  AddImage(Child(bg, "GeneratorIcon", {1, 1}, {-36, -36}, {56, 56}), nullptr, White)->PreserveAspect = true;
  SceneObject* bar = Child(bg, "ProgressBar", {0.5f, 0}, {0, 36}, {220, 40});
  AddImage(bar, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::Shade);
  SceneObject* area = Stretched(bar, "Area", 4);
  SceneObject* fill = SceneObject::Create("ProgressFill", area);
  fill->Rect.Stretch();
  // Stretch sets all the anchors, so this has to follow it. A right anchor of 0 makes the bar
  // start empty, and raising it towards 1 fills the inset area.
  fill->Rect.AnchorMax = {0, 1};
  AddImage(fill, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::Green);
  AddLabel(Stretched(bar, "ProgressText"), "0/0", 26, White, true);
  SceneObject* badge = AmountBadge(bg, "AmountBg");
  // Lifts the badge from its usual 4 to 64 units to 80 to 140, because the progress bar occupies
  // the foot of this card.
  badge->Rect.AnchoredPosition = {0, 80};
  root->AddComponent<GearItemCard>();
  return root;
}

// The plainest face, with an icon and a name but no amount, rank or progress. It keeps the grey
// border from CardBase.
SceneObject* DisplayTemplate(SceneObject* holder) {
  SceneObject* root = CardBase(holder, "DisplayCard");
  SceneObject* bg = root->FindChild("Background");
  AddImage(Stretched(bg, "Card"), Art::Skin("WhiteRoundedRect", Art::RoundedRect()), WithAlpha(Palette::Gold, 0.3f));
  AddImage(Child(bg, "Icon", {0.5f, 0.5f}, {0, 20}, {200, 200}), nullptr, White)->PreserveAspect = true;
  AddLabel(Child(bg, "Name", {0.5f, 1}, {0, -36}, {240, 50}), "", 30, Palette::Ink, true);
  return root;
}

}  // namespace

CrateRevealer* BuildCrateRevealer(SceneObject* windowLayer) {
  SceneObject* root = Stretched(windowLayer, "CrateRevealer");
  root->AddComponent<Engine::CanvasGroup>();
  // Created first so that it lies behind the other widgets; as a raycast target it also takes the
  // taps that land on no widget above it.
  AddImage(Stretched(root, "Backdrop"), nullptr, WithAlpha(Palette::Shade, 0.55f), /*raycastTarget=*/true);
  auto* window = root->AddComponent<CrateRevealer>();
  window->TweenInType = UI::WindowTweenIns::FadeIn;
  window->TweenOutType = UI::WindowTweenOuts::FadeOut;
  window->UseMainBackground = true;

  // The crate stands in the lower half; cards are presented above it.
  SceneObject* crate = Child(root, "Crate", {0.5f, 0}, {0, 330}, {600, 600});
  auto* graphic = crate->AddComponent<Engine::SkeletonGraphic>();
  graphic->Scale = 2.2f;
  // The animator sits on the window's root and reaches the crate through this pointer. If it were
  // left unset, ShowCrate would return false and the crate would never animate.
  auto* animator = root->AddComponent<CrateRevealAnimator>();
  animator->CrateAnimation = graphic;
  window->CrateAnimator = animator;

  // An empty marker without an image: only its place and size matter.
  SceneObject* present = Child(root, "CardPresentLocation", {0.5f, 0.5f}, {0, 240}, kCardSize);
  window->CardPresentLocation = present;

  SceneObject* amountBg = Child(root, "AmountBg", {0.5f, 0.5f}, {0, -10}, {360, 100});
  AddImage(amountBg, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::DeepBlue);
  window->AmountBg = amountBg;
  window->Amount = AddLabel(Stretched(amountBg, "Amount", 6), "+0", 64, Palette::GoldLight, true);

  SceneObject* banner = Child(root, "NewManagerBanner", {0.5f, 0.5f}, {0, 520}, {520, 90});
  AddImage(banner, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::Red);
  window->NewManagerBanner = banner;
  window->NewManagerBannerText = AddLabel(Stretched(banner, "Text", 6), "New Vidling!", 52, White, true);
  banner->SetActive(false);

  SceneObject* details = Child(root, "PresentationDetails", {0.5f, 0.5f}, {0, -250}, {900, 300});
  // The group spans the description and both detail lines, so one alpha can fade them together.
  window->PresentationDetails = details->AddComponent<Engine::CanvasGroup>();
  window->Description =
      AddLabel(Child(details, "Description", {0.5f, 1}, {0, -40}, {880, 80}), "", 46, White, true);
  SceneObject* d1 = Child(details, "DetailsBg", {0.5f, 1}, {0, -130}, {640, 64});
  AddImage(d1, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), WithAlpha(Palette::Ink, 0.7f));
  window->DetailsBg = d1;
  window->Details = AddLabel(Stretched(d1, "Details", 4), "", 38, White, true);
  // Placed 76 below the first line; at a height of 64 that leaves a gap of 12.
  SceneObject* d2 = Child(details, "DetailsBg2", {0.5f, 1}, {0, -206}, {640, 64});
  AddImage(d2, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), WithAlpha(Palette::Ink, 0.7f));
  window->DetailsBg2 = d2;
  window->Details2 = AddLabel(Stretched(d2, "Details2", 4), "", 38, White, true);

  SceneObject* left = Child(root, "CardsAmountBg", {1, 1}, {-120, -260}, {150, 150});
  window->CardsAmountBg = left->AddComponent<Engine::CanvasGroup>();
  AddImage(left, Art::Circle(), Palette::Red);
  window->CardsLeft = AddLabel(Stretched(left, "CardsLeft", 10), "0", 64, White, true);

  window->TapText = AddLabel(Child(root, "TapText", {0.5f, 0}, {0, 120}, {800, 80}), "Tap to continue", 44, White, true);

  SceneObject* summary = Child(root, "CardSummary", {0.5f, 0.5f}, {0, 160}, {1000, 1300});
  auto* grid = summary->AddComponent<Engine::GridLayoutGroup>();
  // Three columns take 3 x 260 + 2 x 24 = 828 of the 1000 units in width. Three rows take 3 x 360
  // + 2 x 24 = 1128 of 1300, so nine cards fit and a fourth row would run past the area.
  grid->CellSize = kCardSize;
  grid->Spacing = {24, 24};
  grid->Constraint = Engine::GridConstraint::FixedColumnCount;
  grid->ConstraintCount = 3;
  grid->ChildAlignment = Engine::LayoutAlignment::UpperCenter;
  window->CardSummary = summary;

  // Templates stay inactive; the window copies them.
  SceneObject* templates = Child(root, "Templates", {0.5f, 0.5f}, {0, 0}, kCardSize);
  window->CurrencyCardTemplate = CurrencyTemplate(templates);
  window->GearCardTemplate = ItemTemplate(templates, "GearCard");
  window->ItemCardTemplate = ItemTemplate(templates, "VidlingCard");
  window->DisplayCardTemplate = DisplayTemplate(templates);
  // Switching off the holder hides all four templates at once, while their own active flags stay
  // on.
  templates->SetActive(false);
  return window;
}

::ConfirmPurchase* BuildConfirmPurchase(SceneObject* windowLayer) {
  // The window's fields must be wired before its Initialize runs: it attaches the Close listener
  // and prepares the row pool only for fields that are set.
  SceneObject* root = Stretched(windowLayer, "ConfirmPurchase");
  root->AddComponent<Engine::CanvasGroup>();
  SceneObject* card = Child(root, "Window", {0.5f, 0.5f}, {0, 0}, {900, 1180});
  // Takes raycasts so that a tap on the card does not reach what lies behind it; a background tap
  // closes the dialog.
  AddImage(Stretched(card, "Panel"), Art::Skin("WindowPanel", Art::RoundedRect()), White, /*raycastTarget=*/true);
  SceneObject* header = Child(card, "Header", {0.5f, 1}, {0, -16}, {868, 150});
  // Pivot on the top edge: the header starts 16 below the top of the card, and its width of 868 in
  // 900 leaves the same 16 on each side.
  header->Rect.Pivot = {0.5f, 1};
  AddImage(header, Art::RoundedRect(), Palette::Blue);
  auto* window = root->AddComponent<::ConfirmPurchase>();
  window->TweenInType = UI::WindowTweenIns::ScaleIn;
  window->TweenOutType = UI::WindowTweenOuts::ScaleOut;
  window->OpenSound = "window_open";
  window->CloseSound = "window_close";
  window->Title = AddLabel(Stretched(header, "Title", 10), "", 68, White, true);
  SceneObject* close = Child(card, "Close", {1, 1}, {-20, -20}, {110, 110});
  window->Close = AddButton(close, Art::Circle(), Palette::Red, "X", 56);
  SceneObject* icon = Child(card, "Icon", {0.5f, 1}, {0, -330}, {300, 300});
  window->Icon = AddImage(icon, nullptr, White);
  window->Icon->PreserveAspect = true;

  SceneObject* info = Child(card, "RewardInfo", {0.5f, 1}, {0, -700}, {780, 360});
  // Rows are 90 high, so three take 3 x 90 + 2 x 12 = 294 of the 360 units; a fourth would need
  // 396 and run over.
  auto* rows = info->AddComponent<Engine::VerticalLayoutGroup>();
  rows->Spacing = 12;
  rows->ChildAlignment = Engine::LayoutAlignment::UpperCenter;
  window->RewardInfo = info;

  SceneObject* bar = Child(card, "MissionProgressBar", {0.5f, 0}, {0, 300}, {760, 130});
  window->MissionProgressBar = bar;
  window->ProgressBarTitle = AddLabel(Child(bar, "ProgressBarTitle", {0.5f, 1}, {0, -24}, {760, 50}), "", 36, Palette::Ink, true);
  SceneObject* frame = Child(bar, "Frame", {0.5f, 0}, {0, 36}, {760, 64});
  AddImage(frame, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::Shade);
  SceneObject* area = Stretched(frame, "Area", 8);
  SceneObject* fill = SceneObject::Create("ProgressBarFill", area);
  fill->Rect.Stretch();
  // UpdateMission writes the finished fraction into this anchor. The area is the frame's 760 less
  // 8 on each side, so 4 of 10 gives 0.4 and a fill of about 298 of 744 units.
  fill->Rect.AnchorMax = {0, 1};
  AddImage(fill, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::Green);
  window->ProgressBarFill = fill;
  window->ProgressBarText = AddLabel(Stretched(frame, "ProgressBarText"), "", 34, White, true);

  SceneObject* buy = Child(card, "BuyButton", {0.5f, 0}, {0, 120}, {460, 150});
  window->BuyButton = AddButton(buy, Art::Skin("GreenButton", Art::ButtonFace()), Palette::Green, "", 52, "BuyButtonText");
  // Looks up the label that AddButton has just made; the two names must match, as the result is
  // used unchecked.
  window->BuyButtonText = buy->FindDescendant("BuyButtonText")->GetComponent<Engine::TextLabel>();

  // The reward row the pool copies: amount, icon, name.
  SceneObject* templates = Child(root, "Templates", {0.5f, 0.5f}, {0, 0}, {780, 90});
  // SetRewardItem finds "EntryImage", "EntryItem" and "AmountText" in each copy by these names. A
  // renamed child would be passed over without an error and its part of the row would stay blank.
  SceneObject* row = Child(templates, "RewardRow", {0.5f, 0.5f}, {0, 0}, {780, 90});
  AddImage(row, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), WithAlpha(Palette::SkyLight, 0.35f));
  AddImage(Child(row, "EntryImage", {0, 0.5f}, {70, 0}, {76, 76}), nullptr, White)->PreserveAspect = true;
  AddLabel(Child(row, "EntryItem", {0, 0.5f}, {350, 0}, {420, 70}), "", 40, Palette::Ink, true, Engine::TextAlignment::Left);
  AddLabel(Child(row, "AmountText", {1, 0.5f}, {-130, 0}, {240, 70}), "", 42, Palette::DeepBlue, true, Engine::TextAlignment::Right);
  window->RewardTemplate = row;
  // Cards of any rarity show the cards' own icon, not a bare card frame.
  window->GenericCards = Art::Skin("Currency_Card", Art::RoundedRect());
  // BundleRows picks these fields by drop code, so each must hold the sprite of its own rarity.
  window->CommonCards = Art::Skin("CardCommon", Art::RoundedRect());
  window->RareCards = Art::Skin("CardRare", Art::RoundedRect());
  window->EpicCards = Art::Skin("CardEpic", Art::RoundedRect());
  window->LegendaryCards = Art::Skin("CardLegendary", Art::RoundedRect());
  templates->SetActive(false);
  return window;
}

UI::PurchaseBlocker* BuildPurchaseBlocker(SceneObject* windowLayer) {
  SceneObject* root = Stretched(windowLayer, "PurchaseBlocker");
  root->AddComponent<Engine::CanvasGroup>();
  auto* window = root->AddComponent<UI::PurchaseBlocker>();
  window->TweenInType = UI::WindowTweenIns::FadeIn;
  window->TweenOutType = UI::WindowTweenOuts::FadeOut;
  SceneObject* spinner = Child(root, "LoadingIcon", {0.5f, 0.5f}, {0, 80}, {200, 200});
  window->LoadingIcon = AddImage(spinner, Art::Skin("LoadingSpinner", Art::HouseLogo()), White);
  window->LoadingIcon->PreserveAspect = true;
  // Left-aligned, so a change at the end of the text does not shift its beginning.
  window->PurchasingText = AddLabel(Child(root, "PurchasingText", {0.5f, 0.5f}, {0, -110}, {600, 90}), "Purchasing", 60,
                                    White, true, Engine::TextAlignment::Left);
  return window;
}

// Can be called again on the same layer: each window is built only if none is found, and the
// `true` extends the search to inactive objects, so a closed window counts as present. The layer
// must not be null. On an empty layer the purchase blocker is created last and so comes after the
// other two windows.
void BuildRewardWindows(SceneObject* windowLayer) {
  if (!windowLayer->GetComponentInChildren<CrateRevealer>(true)) BuildCrateRevealer(windowLayer);
  if (!windowLayer->GetComponentInChildren<::ConfirmPurchase>(true)) BuildConfirmPurchase(windowLayer);
  if (!windowLayer->GetComponentInChildren<UI::PurchaseBlocker>(true)) BuildPurchaseBlocker(windowLayer);
}

}  // namespace Scripts::CrateReveal
