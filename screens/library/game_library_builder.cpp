/*
 * Builds the widget tree of the game library page in code and hands the panel the parts it works
 * with. BuildPage is the entry point: it lays out a scrolling column holding two titled lists,
 * then adds a hidden empty-page message and a hidden entry template beside the scroll view. The
 * lists are left without entries, and the template's texts and pictures are mostly blank until an
 * entry is filled. The panel receives the template's root, not its inner parts.
 */
#include "screens/library/game_library_builder.h"

#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_view.h"
#include "screens/library/game_library_panel.h"
#include "screens/overlays/overlay_art.h"
#include "screens/ui/widget_factory.h"

namespace Scripts::UI::GameLibraryBuilder {

namespace {

using Engine::Color;
using Engine::Image;
using Engine::SceneObject;
using Engine::TextAlignment;
using Engine::Vector2;
using namespace WidgetFactory;
namespace Art = OverlayArt;
namespace Palette = OverlayArt::Palette;

constexpr Color White = Color::White();


// A column that sizes itself to its children.
SceneObject* Column(SceneObject* parent, const char* name, float width, float spacing, float top, float bottom) {
  // Anchor and pivot both sit at the top centre, so the column grows downward as children are
  // added. Its height starts at 0 and comes from FitHeight, while the width stays as given.
  SceneObject* column = SceneObject::Create(name, parent);
  column->Rect.AnchorMin = column->Rect.AnchorMax = {0.5f, 1};
  column->Rect.Pivot = {0.5f, 1};
  column->Rect.SizeDelta = {width, 0};
  auto* layout = column->AddComponent<Engine::VerticalLayoutGroup>();
  layout->ChildAlignment = Engine::LayoutAlignment::UpperCenter;
  layout->Spacing = spacing;
  layout->Padding.Top = top;
  layout->Padding.Bottom = bottom;
  layout->FitHeight = true;
  return column;
}

// The outer object takes the full entry width, giving the column a regular 90-high row, while the
// visible ribbon is a narrower 620 by 84 in its middle.
SceneObject* SectionTitle(SceneObject* parent, const char* name, const char* text) {
  SceneObject* title = Child(parent, name, {0.5f, 1}, {0, 0}, {EntryWidth, 90});
  SceneObject* ribbon = Child(title, "Ribbon", {0.5f, 0.5f}, {0, 0}, {620, 84});
  AddImage(ribbon, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Color(1, 1, 1, 0.85f));
  AddLabel(Stretched(ribbon, "Text", 6), text, 46, Palette::Ink, true);
  return title;
}

// One of the three production values: a pill with its caption and value.
void ValuePill(SceneObject* parent, const char* bgName, const char* labelName, const char* caption, const char* icon,
               float x) {
  // The pills are 200 wide and the callers place them 215 apart (430, 645, 860), which leaves a
  // gap of 15 between neighbours.
  SceneObject* bg = Child(parent, bgName, {0, 0}, {x, 70}, {200, 100});
  AddImage(bg, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Color(0.93f, 0.95f, 0.98f, 1));
  Picture(bg, "ValueIcon", Sprite(icon), {0, 0.5f}, {34, -12}, {48, 48});
  AddLabel(Child(bg, "Caption", {0.5f, 1}, {0, -20}, {190, 32}), caption, 26, Palette::Grey, true);
  SceneObject* value = Child(bg, labelName, {0.5f, 0}, {24, 32}, {140, 48});
  AddLabel(value, "", 34, Palette::Ink, true);
}

// Makes the one entry from which list rows are meant to be produced; it shows no particular game.
SceneObject* BuildEntryTemplate(SceneObject* page) {
  SceneObject* entry = Child(page, "GameEntry", {0.5f, 1}, {0, 0}, {EntryWidth, EntryHeight});
  AddImage(entry, Art::Skin("CardPanel", Art::RoundedRect()), White);

  // The game's pictures with the card level on them.
  SceneObject* iconBg = Child(entry, "IconBg", {0, 0.5f}, {165, 0}, {270, 300});
  AddImage(iconBg, Art::Skin("TabPageBackground", Art::RoundedRect()), White);
  AddImage(Stretched(iconBg, "Room", 16), Art::Skin("CardPanel", Art::RoundedRect()), White);
  // Has no sprite yet, as the picture depends on the game shown.
  Picture(iconBg, "Icon", nullptr, {0.5f, 0.5f}, {0, -6}, {170, 170});
  SceneObject* levelBg = Child(iconBg, "LevelBg", {0, 1}, {34, -34}, {104, 104});
  AddImage(levelBg, Sprite("LevelStar"), White);
  AddLabel(Stretched(levelBg, "Level", 18), "1", 42, Palette::Ink, true);

  // Name, with the game's vidlings at the right.
  SceneObject* name = Child(entry, "GameName", {0, 1}, {560, -58}, {460, 70});
  AddLabel(name, "", 48, Palette::Ink, true, TextAlignment::Left);
  // The slots are 90 wide and 90 apart, so they touch without overlapping. From the right edge
  // inward the order is 2, 1, 3, not the order of their numbers. They start hidden because a game
  // may not fill them all.
  Picture(entry, "Vidling1", nullptr, {1, 1}, {-150, -60}, {90, 90})->GetSceneObject()->SetActive(false);
  Picture(entry, "Vidling2", nullptr, {1, 1}, {-60, -60}, {90, 90})->GetSceneObject()->SetActive(false);
  Picture(entry, "Vidling3", nullptr, {1, 1}, {-240, -60}, {90, 90})->GetSceneObject()->SetActive(false);

  // Cards held toward the next rank.
  SceneObject* bar = Child(entry, "CardProgress", {0, 1}, {530, -160}, {400, 60});
  AddImage(bar, Sprite("ProgressBarFrame"), White);
  SceneObject* area = Stretched(bar, "Area", 10);
  SceneObject* fill = SceneObject::Create("ProgressBar", area);
  // Stretch comes before the right anchor is pulled to 0; the other way round it would undo that
  // and show a full bar. The fill thus starts empty, and its width follows AnchorMax.x: 0.5 would
  // cover half of Area.
  fill->Rect.Stretch();
  fill->Rect.AnchorMax = {0, 1};
  AddImage(fill, Sprite("ProgressBarFill"), White);
  AddLabel(Stretched(bar, "Amount"), "0/1", 34, White, true);
  Picture(bar, "CardIcon", Sprite("Currency_Card"), {0, 0.5f}, {-6, 0}, {70, 70});

  // What the room makes now.
  ValuePill(entry, "ViewsASecondBg", "ViewsASecond", "Views/sec", "Currency_Views", 430);
  ValuePill(entry, "ProductionTimeBg", "ProductionTime", "Video time", "Icon_Clock", 645);
  ValuePill(entry, "CurrentRevenueBg", "CurrentRevenue", "Per video", "Icon_MoneyBag", 860);

  // A global card's line in place of the values.
  SceneObject* boost = Child(entry, "BoostText", {0, 0}, {645, 70}, {630, 100});
  AddLabel(boost, "", 40, Palette::Purple, true);
  boost->SetActive(false);

  // Seen games: the upgrade button.
  SceneObject* unlocked = Stretched(entry, "UnlockedInfo");
  SceneObject* upgrade = Child(unlocked, "UpgradeButton", {1, 1}, {-130, -160}, {220, 110});
  AddButton(upgrade, Art::Skin("GreenButton", Art::ButtonFace()), Palette::Green, "Upgrade", 38, "UpgradeText");

  // Unseen games: the lock and the level they unlock at.
  SceneObject* locked = Stretched(entry, "LockedInfo");
  Picture(locked, "Lock", Sprite("Lock"), {1, 1}, {-210, -160}, {80, 80});
  // The braces are literal text here, not a format call; the unlock level has to be put in when an
  // entry is filled.
  AddLabel(Child(locked, "LockedText", {1, 1}, {-100, -160}, {200, 100}), "Unlocks at\nlevel {level}", 30,
           Palette::Ink, true);

  // Hidden so that the template itself does not appear on the page as a game.
  entry->SetActive(false);
  return entry;
}

}  // namespace

void BuildPage(GameLibraryPanel& panel) {
  SceneObject* page = panel.GetSceneObject();
  // The list scrolls between the heads-up display and the bottom bar.
  SceneObject* viewport = ScrollViewport(page, "ScrollView", 250, 400);
  SceneObject* content = Column(viewport, "Content", EntryWidth + 40, 24, 30, 80);
  // Replaces the fixed width set by Column with the viewport's own. With anchors spanning 0 to 1,
  // SizeDelta is added to the parent's width, so leaving EntryWidth + 40 there would make the
  // content that much wider than the viewport. The layout still supplies the height.
  content->Rect.AnchorMin = {0, 1};
  content->Rect.AnchorMax = {1, 1};
  content->Rect.SizeDelta = {0, 0};
  panel.ScrollView = ScrollVertically(viewport, content);
  panel.Content = content;
  // Creation order is display order in the vertical layout: each title has to be created just
  // before its list. The inner columns fit their own entries, and the content grows with them.
  panel.ActiveTitle = SectionTitle(content, "ActiveTitle", "Games in your house");
  panel.Active = Column(content, "Active", EntryWidth, 24, 0, 0);
  panel.InactiveTitle = SectionTitle(content, "InactiveTitle", "More games");
  panel.Inactive = Column(content, "Inactive", EntryWidth, 24, 0, 0);
  // Parented to the page rather than the content, so it stays centred and neither scrolls nor
  // takes a row in the list.
  SceneObject* empty = Child(page, "EmptyText", {0.5f, 0.5f}, {0, 0}, {900, 300});
  AddLabel(empty, "No game cards in this world yet.\nUnlock rooms to collect them!", 50, Palette::Ink, true);
  empty->SetActive(false);
  panel.EmptyText = empty;
  // The template also hangs on the page, outside both lists, so it is not one of their rows.
  panel.GameEntry = BuildEntryTemplate(page);
  panel.ProgressComplete = Sprite("ProgressBarComplete");
  panel.GenericIcon = Sprite("Icon_Star");
}

}  // namespace Scripts::UI::GameLibraryBuilder
