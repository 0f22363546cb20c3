#include "screens/games/room_builder.h"

#include <algorithm>
#include <string>

#include "engine/core/scene.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "core/managers.h"
#include "screens/games/generators_panel.h"
#include "screens/games/room_widgets.h"
#include "screens/overlays/overlay_art.h"
#include "screens/ui/widget_factory.h"

namespace Scripts::UI::RoomBuilder {

namespace {

using Engine::Color;
using Engine::Image;
using Engine::SceneObject;
using Engine::Vector2;
using namespace WidgetFactory;
namespace Art = OverlayArt;
namespace Palette = OverlayArt::Palette;

constexpr Color White = Color::White();


// A bar frame with a fill child whose anchor maximum x is the fill.
Image* BarFill(SceneObject* area, const char* name, Color tint) {
  SceneObject* fill = SceneObject::Create(name, area);
  fill->Rect.Stretch();
  fill->Rect.AnchorMax = {0, 1};
  return AddImage(fill, Sprite("ProgressBarFill"), tint);
}

Orrindale::OrrButton* FaceButton(SceneObject* parent, const char* name, const char* skin, Color tint, Vector2 anchor,
                                 Vector2 position, Vector2 size, const char* text, float fontSize,
                                 const char* labelName) {
  SceneObject* object = Child(parent, name, anchor, position, size);
  return AddButton(object, Art::Skin(skin, Art::ButtonFace()), tint, text, fontSize, labelName);
}

// Model colours by rank: a grey starter, then blue, purple and gold rigs.
constexpr Color kComputerTints[ComputerModels] = {
    {0.78f, 0.82f, 0.88f, 1}, Palette::Blue, Palette::Purple, Palette::Gold};

// The skin's white disc; the drawn one until the common package is loaded.
Engine::SpritePtr Disc() { return Art::Skin("WhiteCircle", Art::Circle()); }

}  // namespace

void BuildPage(GeneratorsPanel& panel) {
  SceneObject* page = panel.GetSceneObject();
  // The scrolled house sits between the heads-up display and the bottom bar.
  SceneObject* viewport = ScrollViewport(page, "ScrollView", ViewportBottom, ViewportTop);
  SceneObject* content = SceneObject::Create("Content", viewport);
  content->Rect.AnchorMin = {0, 1};
  content->Rect.AnchorMax = {1, 1};
  content->Rect.Pivot = {0.5f, 1};
  content->Rect.SizeDelta = {0, 2000};
  panel.ScrollView = ScrollVertically(viewport, content);
  panel.Content = content;

  // Background: holder of the house's backdrop (the house definition's
  // template), behind the house's outer wall and every room.
  panel.Background = Stretched(content, "Background");
  SceneObject* wall = Stretched(content, "HouseWall");
  wall->Rect.SetOffsetMin({30, 0});
  wall->Rect.SetOffsetMax({-30, -RoofHeight + 40 - GoalsBand});
  AddImage(wall, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Color(0.99f, 0.93f, 0.82f, 1));

  // Roof: a red gable over the top room, with the house sign.
  SceneObject* roof = Child(content, "Roof", {0.5f, 1}, {0, -RoofHeight / 2 - GoalsBand}, {RoomWidth + 80, RoofHeight});
  AddImage(Stretched(roof, "RoofImage"), Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::Red);
  SceneObject* eaves = Child(roof, "Eaves", {0.5f, 0}, {0, 10}, {RoomWidth + 120, 40});
  AddImage(eaves, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Color(0.75f, 0.22f, 0.28f, 1));
  Picture(roof, "Sign", Sprite("Icon_House"), {0.5f, 0.5f}, {-170, 20}, {120, 120});
  AddLabel(Child(roof, "Title", {0.5f, 0.5f}, {60, 20}, {400, 90}), "Vidhouse", 64, White, true);
  panel.Roof = roof;

  // The VIP machine stands on the roof and squashes now and then.
  SceneObject* vip = Child(roof, "VIPMachine", {1, 0.5f}, {-120, 40}, {150, 150});
  panel.VIPMachine = AddImage(vip, Sprite("Icon_VipMachine"), White);
  panel.VIPMachine->PreserveAspect = true;
  SceneObject* vipToss = Child(vip, "Tossed", {0.5f, 1}, {0, 0}, {10, 10});
  panel.VIPMachineSpriteTosser = vip->AddComponent<SpriteTosser>();
  panel.VIPMachineSpriteTosser->Parent = vipToss;
  panel.VIPMachineSpriteTosser->SpriteCount = 3;
  panel.VIPMachineSpriteTosser->Sprite = Sprite("Icon_Star");

  // Attention arrows over the scroll view's edges.
  auto arrow = [&](const char* name, Vector2 anchor, Vector2 position, float rotation) {
    SceneObject* object = Child(page, name, anchor, position, {150, 150});
    object->Rect.LocalEulerAngles = {0, 0, rotation};
    Image* image = AddImage(object, Sprite("Arrow"), Palette::Gold, /*raycastTarget=*/true);
    image->PreserveAspect = true;
    auto* button = object->AddComponent<Orrindale::OrrButton>();
    button->TargetGraphic = image;
    button->Transition = Engine::SelectionTransition::None;
    object->SetActive(false);
    return button;
  };
  panel.UpArrow = arrow("UpArrow", {1, 1}, {-100, -490}, 90);
  panel.DownArrow = arrow("DownArrow", {1, 0}, {-100, 340}, -90);

}

SceneObject* BuildComputer(SceneObject* parent, int rank) {
  rank = std::clamp(rank, 0, ComputerModels - 1);
  SceneObject* root = Stretched(parent, "Computer" + std::to_string(rank));
  // Desk and screen.
  SceneObject* desk = Child(root, "Desk", {0.5f, 0}, {0, 30}, {300, 40});
  AddImage(desk, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Color(0.55f, 0.38f, 0.26f, 1));
  SceneObject* screen = Child(root, "Screen", {0.5f, 0.5f}, {0, 30}, {280, 200});
  AddImage(screen, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), kComputerTints[rank]);
  AddImage(Stretched(screen, "ComputerImage", 14), Sprite("TabPageBackground"), White);
  // The cycle: a radial fill around the game's icon.
  SceneObject* ring = Child(screen, "Ring", {0.5f, 0.5f}, {0, 0}, {150, 150});
  AddImage(ring, Disc(), Color(0, 0, 0, 0.15f));
  Image* fill = AddImage(Stretched(ring, "GenerationProgressFill"), Disc(), Palette::Green);
  fill->Type = Engine::ImageType::Filled;
  fill->Method = Engine::FillMethod::Radial360;
  fill->FillAmount = 0;
  SceneObject* inner = Child(ring, "Inner", {0.5f, 0.5f}, {0, 0}, {118, 118});
  AddImage(inner, Disc(), White);
  Picture(inner, "CircleGameIcon", nullptr, {0.5f, 0.5f}, {0, 0}, {90, 90});
  Picture(screen, "GeneratorIcon", nullptr, {0, 1}, {40, -36}, {52, 52});
  // Stand, plus a light per rank above the first.
  AddImage(Child(root, "Stand", {0.5f, 0}, {0, 70}, {60, 40}), Sprite("WhitePixel"), Color(0.3f, 0.33f, 0.4f, 1));
  for (int i = 0; i < rank; ++i)
    Picture(screen, "RankStar", Sprite("Icon_Star"), {1, 1}, {-30.f - 42.f * i, -30}, {40, 40});
  // The record prompt over the screen.
  SceneObject* record = Child(screen, "RecordButton", {0.5f, 0}, {0, -44}, {230, 70});
  AddImage(record, Art::Skin("RedButton", Art::ButtonFace()), Palette::Red);
  Picture(record, "RecordIcon", Disc(), {0, 0.5f}, {36, 0}, {32, 32}, White);
  SceneObject* text = Stretched(record, "RecordText");
  text->Rect.SetOffsetMin({50, 0});
  AddLabel(text, "Record!", 36, White, true);
  return root;
}

namespace {

// Everything of one room but its computer, which the page puts under
// "UnlockedContent/ComputerParent" by the card's rank.
void BuildRoomObjects(SceneObject* room) {
  AddImage(Stretched(room, "Walls"), Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Color(0.87f, 0.72f, 0.55f, 1));
  SceneObject* inside = Stretched(room, "RoomImage", 16);
  AddImage(inside, Art::Skin("CardPanel", Art::RoundedRect()), White);
  Picture(inside, "Game", nullptr, {1, 1}, {-90, -86}, {120, 120}, Color(1, 1, 1, 0.35f));

  // Unlocked content.
  SceneObject* unlocked = Stretched(room, "UnlockedContent");
  unlocked->AddComponent<Engine::CanvasGroup>();
  AddImage(Stretched(unlocked, "Stripes", 16), Art::Skin("WhiteRoundedRect", Art::RoundedRect()),
           Color(0.3f, 0.8f, 0.4f, 0.16f))
      ->SetEnabled(false);

  SceneObject* name = Child(unlocked, "Name", {0, 1}, {210, -56}, {380, 70});
  Picture(name, "NameIcon", nullptr, {0, 0.5f}, {30, 0}, {60, 60});
  SceneObject* nameText = Stretched(name, "NameText");
  nameText->Rect.SetOffsetMin({70, 0});
  AddLabel(nameText, "", 44, Palette::Ink, true, Engine::TextAlignment::Left);

  SceneObject* computerParent = Child(unlocked, "ComputerParent", {0, 0.5f}, {200, 0}, {320, 300});
  {
    SceneObject* tap = Stretched(computerParent, "TapToRecordButton");
    auto* button = tap->AddComponent<Orrindale::OrrButton>();
    button->TargetGraphic = AddImage(tap, Sprite("WhitePixel"), Color(1, 1, 1, 0), /*raycastTarget=*/true);
    button->Transition = Engine::SelectionTransition::None;
  }

  // The figures stand in front of the computer and behind the room's buttons.
  // A place's anchored position is where the figure's feet stand (walkers move it).
  SceneObject* figures = Stretched(unlocked, "Figures");
  auto place = [&](const char* placeName, Vector2 position) {
    SceneObject* feet = Child(figures, placeName, {0, 0}, position, {FigureWidth, 10});
    feet->Rect.Pivot = {0.5f, 0};
  };
  place("AutomatingManagerRT", EditorPlace);
  place("Manager1RT", FigurePlaces[0]);
  place("Manager2RT", FigurePlaces[1]);
  place("Manager3RT", FigurePlaces[2]);

  // Status, revenue and the cycle bar.
  // The status sits where the record prompt shows while the room is idle.
  SceneObject* status = Child(unlocked, "Status", {0, 0.5f}, {200, -118}, {330, 56});
  Picture(status, "ProgressStateIcon", nullptr, {0, 0.5f}, {24, 0}, {44, 44});
  SceneObject* statusText = Stretched(status, "ProgressState");
  statusText->Rect.SetOffsetMin({50, 0});
  AddLabel(statusText, "", 32, Palette::DeepBlue, true, Engine::TextAlignment::Left);

  SceneObject* generates = Child(unlocked, "Generates", {1, 1}, {-210, -110}, {380, 80});
  AddImage(generates, Sprite("HudPill"), White);
  AddLabel(Stretched(generates, "GeneratesText", 8), "", 42, White, true);

  SceneObject* cycle = Child(unlocked, "CycleBar", {0.5f, 0}, {0, 30}, {RoomWidth - 80, 20});
  AddImage(cycle, Sprite("WhitePixel"), Color(0, 0, 0, 0.12f));
  BarFill(cycle, "BottomGeneratorProgress", Palette::Green);

  // Milestone bar with the levels owned and the next purchase.
  SceneObject* milestone = Child(unlocked, "Milestone", {1, 0.5f}, {-210, 20}, {380, 56});
  AddImage(milestone, Sprite("ProgressBarFrame"), White);
  SceneObject* area = Stretched(milestone, "Area", 8);
  BarFill(area, "PurchaseUpgradeFill", Color(1, 0.85f, 0.3f, 0.7f));
  BarFill(area, "MilestoneProgressFill", Palette::Purple);
  AddLabel(Stretched(milestone, "MilestoneText"), "", 32, White, true);

  // Level purchase.
  SceneObject* upgrade = FaceButton(unlocked, "UpgradeButton", "GreenButton", Palette::Green, {1, 0}, {-210, 110},
                                    {380, 120}, "", 40, "UpgradeCost")
                             ->GetSceneObject();
  // The levels the purchase adds sit inside the button, left of the price.
  SceneObject* fan = Child(upgrade, "FanText", {0, 0.5f}, {74, 6}, {116, 54});
  AddImage(fan, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::DeepBlue);
  AddLabel(Stretched(fan, "Text", 4), "", 30, White, true);
  SceneObject* cost = upgrade->FindChild("UpgradeCost");
  cost->Rect.SizeDelta = {-150, -14};
  cost->Rect.AnchoredPosition = {64, 6};
  AddImage(Stretched(upgrade, "Glow", -8), Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Color(1, 1, 0.7f, 0));

  // Automate offer.
  // Top middle, clear of the figures on the floor.
  SceneObject* automate = FaceButton(unlocked, "AutomateButton", "BlueButton", Palette::Blue, {0.5f, 1}, {-24, -90},
                                     {180, 110}, "Hire", 40, "Text")
                              ->GetSceneObject();
  Picture(automate, "AutomatePlus", Sprite("PlusButton"), {1, 1}, {-6, -6}, {56, 56});

  Child(unlocked, "Character", {0, 0}, {0, 0}, {10, 10});
  Child(unlocked, "MilestoneCardSpawnLocation", {0.5f, 0.5f}, {0, 60}, {10, 10});

  // The stat-up celebration: darkening, then the multiplier.
  SceneObject* mask = Stretched(room, "AnimationMask", 16);
  mask->AddComponent<Engine::CanvasGroup>()->SetAlpha(0);
  AddImage(mask, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Color(0.08f, 0.1f, 0.2f, 0.72f));
  SceneObject* statUpArt = Child(room, "StatAnimation", {0.5f, 0.5f}, {0, -60}, {400, 400});
  auto* statUpSkeleton = statUpArt->AddComponent<Engine::SkeletonGraphic>();
  statUpSkeleton->SkeletonDataName = "statup";
  statUpSkeleton->Scale = 1.6f;
  statUpSkeleton->RaycastTarget = false;
  statUpArt->SetActive(false);
  SceneObject* statUp = Stretched(room, "StatUpText");
  auto* statUpGroup = statUp->AddComponent<Engine::CanvasGroup>();
  statUpGroup->SetAlpha(0);
  statUpGroup->BlocksRaycasts = false;
  AddLabel(Child(statUp, "StatText", {0.5f, 0.5f}, {0, 40}, {700, 150}), "", 120, Palette::GoldLight, true);
  AddLabel(Child(statUp, "StatUpTextText", {0.5f, 0.5f}, {0, -70}, {700, 70}), "", 52, White, true);

  // Locked room and its offer.
  SceneObject* locked = Stretched(room, "LockedGroup");
  locked->AddComponent<Engine::CanvasGroup>();
  AddImage(Stretched(locked, "LockedShade", 16), Art::Skin("WhiteRoundedRect", Art::RoundedRect()),
           Color(0.16f, 0.2f, 0.32f, 0.82f));
  Picture(locked, "Lock", Sprite("Lock"), {0.5f, 0.5f}, {-300, 20}, {150, 150});
  Picture(locked, "LockedIcon", nullptr, {0.5f, 0.5f}, {-180, 80}, {90, 90});
  SceneObject* unlock = FaceButton(locked, "UnlockButton", "GoldButton", Palette::Gold, {0.5f, 0.5f}, {150, 0},
                                   {440, 150}, "", 48, "UnlockText")
                            ->GetSceneObject();
  AddLabel(Child(unlock, "UnlockCaption", {0.5f, 1}, {0, 30}, {400, 50}), "Unlock", 38, White, true);

  // Icons tossed out of the computer when an automated room pays.
  SceneObject* toss = Child(unlocked, "VideoMadeTosser", {0, 0.5f}, {200, 40}, {10, 10});
  room->AddComponent<SpriteTosser>()->Parent = toss;

  Stretched(room, "UnavailableContent")->AddComponent<Engine::CanvasGroup>();
}

}  // namespace

std::unique_ptr<SceneObject> BuildRoomTemplate() {
  std::unique_ptr<SceneObject> room = SceneObject::CreateDetached("Generator");
  room->Rect.AnchorMin = room->Rect.AnchorMax = {0.5f, 0};
  room->Rect.SizeDelta = {RoomWidth, RoomHeight};
  BuildRoomObjects(room.get());
  SceneObject* models = SceneObject::Create(RoomWidgets::ModelsHolder, room.get());
  models->Rect.Stretch();
  models->SetActive(false);
  for (int rank = 0; rank < ComputerModels; ++rank) BuildComputer(models, rank);
  BuildMilestoneCard(models);
  BuildFigureModel(models);
  // The status pictures: recording, editing, exporting.
  SceneObject* icons = Stretched(models, RoomWidgets::StatusIconsModel);
  AddImage(Stretched(icons, "RecordingIcon"), Sprite("Icon_Ad"), White);
  AddImage(Stretched(icons, "EditingIcon"), Sprite("Icon_Sparkles"), White);
  AddImage(Stretched(icons, "ExportingIcon"), Sprite("Icon_Megaphone"), White);
  // The computers' pictures, for the game's rank-up scene.
  SceneObject* pictures = Stretched(models, RoomWidgets::ComputerPicturesModel);
  for (int rank = 0; rank < ComputerModels; ++rank) {
    const std::string name = RoomWidgets::ComputerModelPrefix + std::to_string(rank);
    AddImage(Stretched(pictures, name), Sprite(name.c_str()), White);
  }
  return room;
}

SceneObject* BuildFigureModel(SceneObject* parent) {
  // The skeleton's origin is at its feet: the graphic's pivot sits on the place's bottom edge.
  SceneObject* body = Child(parent, RoomWidgets::FigureModel, {0.5f, 0}, {0, 0}, {FigureWidth, FigureHeight});
  body->Rect.Pivot = {0.5f, 0};
  auto* graphic = body->AddComponent<Engine::SkeletonGraphic>();
  graphic->RaycastTarget = true;
  graphic->Scale = FigureScale;
  graphic->SkeletonDataName = "vidling";
  graphic->StartingAnimation = "IdleLoop";
  auto* button = body->AddComponent<Orrindale::OrrButton>();
  button->TargetGraphic = graphic;
  button->Transition = Engine::SelectionTransition::None;
  // Shown once it wears its vidling's skin.
  body->SetActive(false);
  return body;
}

void BuildFigure(ManagerDisplay& figure, const SceneObject* model) {
  SceneObject* feet = figure.ManagerFeet.Get();
  if (!feet) return;
  if (!figure.ManagerGraphic) {
    SceneObject* body = model ? Engine::Scene::Instantiate(*model, feet, &model->Name()) : BuildFigureModel(feet);
    body->SetActive(false);
    figure.ManagerGraphic = body->GetComponent<Engine::SkeletonGraphic>();
    if (!figure.ManagerGraphic) figure.ManagerGraphic = body->AddComponent<Engine::SkeletonGraphic>();
    figure.Button = body->GetComponent<Orrindale::OrrButton>();
    if (!figure.Button) {
      figure.Button = body->AddComponent<Orrindale::OrrButton>();
      figure.Button->TargetGraphic = figure.ManagerGraphic.Get();
    }
  }
  Engine::SkeletonGraphic* graphic = figure.ManagerGraphic.Get();
  graphic->InitialSkinName = figure.Definition.SkinName;
  // A skin the skeleton lacks composes nothing and logs; the figure then shows the default parts.
  graphic->Initialize();
  // Awake finds the skeleton made, so the skin is composed once.
  graphic->GetSceneObject()->SetActive(true);
}

SceneObject* BuildMilestoneCard(SceneObject* parent) {
  SceneObject* root = Child(parent, RoomWidgets::MilestoneCardModel, {0.5f, 0.5f}, {0, 0}, {170, 210});
  root->AddComponent<Engine::CanvasGroup>()->BlocksRaycasts = false;
  AddImage(root, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), White);
  AddImage(Stretched(root, "Face", 8), Art::Skin("CardPanel", Art::RoundedRect()), Palette::SkyLight);
  Picture(root, "Icon", nullptr, {0.5f, 1}, {0, -80}, {130, 130});
  SceneObject* amount = Child(root, "Amount", {0.5f, 0}, {0, 34}, {150, 54});
  AddImage(amount, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::DeepBlue);
  AddLabel(Stretched(amount, "AmountText", 4), "x1", 38, White, true);
  root->SetActive(false);
  return root;
}

void LayOut(GeneratorsPanel& panel) {
  const size_t count = panel.Displays.size();
  const float height = HouseBottomMargin + count * (RoomHeight + RoomGap) + RoofHeight + GoalsBand;
  panel.Content->Rect.SizeDelta = {0, height};
  for (size_t i = 0; i < count; ++i) {
    SceneObject* room = panel.Displays[i]->Parent.Get();
    room->Rect.AnchoredPosition = {0, HouseBottomMargin + i * (RoomHeight + RoomGap) + RoomHeight / 2};
  }
}

}  // namespace Scripts::UI::RoomBuilder
