// The cut-scene windows, built in code under the world's window layer. Each
// is a full-screen stage over the shared blocker: nothing on it takes taps,
// so a tap anywhere reaches the blocker and becomes the window's background
// tap. Skeleton art is drawn at StageScale; the texts sit where the scenes'
// banners and stars are keyed.
#include "engine/ui/canvas_group.h"
#include "screens/cut_scenes/manager_upgrade.h"
#include "screens/cut_scenes/unlock_animation.h"
#include "screens/cut_scenes/upgrade_game.h"
#include "screens/cut_scenes/vidling_upgrade_window.h"
#include "screens/overlays/overlay_art.h"
#include "screens/ui/widget_factory.h"

namespace Scripts::UI {

namespace {

using namespace WidgetFactory;
namespace Palette = OverlayArt::Palette;
using Engine::Color;
using Engine::SceneObject;
using Engine::Vector2;

// Default size for skeletons; the two character figures pass 2.6 instead.
constexpr float StageScale = 2.4f;
// The shared anchor of everything placed by the helpers below, so their positions are offsets from
// the middle of the stage.
constexpr Vector2 Centre{0.5f, 0.5f};
const Color Gold = Palette::GoldLight;

// A night sky over the whole screen, so the scene reads as a moment of its
// own; like everything on the stage it lets taps through to the blocker.
SceneObject* Stage(SceneObject* layer, const char* name) {
  // The canvas group sits on the root, so it covers the backdrop and whatever a Build function
  // adds later. The backdrop is the first child, ahead of all the scene's art.
  SceneObject* root = Stretched(layer, name);
  root->AddComponent<Engine::CanvasGroup>();
  AddImage(Stretched(root, "Backdrop"), OverlayArt::VerticalGradient(Palette::DeepBlue, Palette::Shade), Color(1, 1, 1, 0.9f));
  return root;
}

// Places a skeleton by its point on the stage. The 10 by 10 rect is only a holder; the scale sets
// how large the art appears.
Engine::SkeletonGraphic* AddSkeleton(SceneObject* parent, const char* name, const char* data, Vector2 at,
                                     float scale = StageScale) {
  SceneObject* o = Child(parent, name, Centre, at, {10, 10});
  auto* graphic = o->AddComponent<Engine::SkeletonGraphic>();
  // Keeps the art from catching taps meant for what lies behind it.
  graphic->RaycastTarget = false;
  graphic->Scale = scale;
  graphic->SkeletonDataName = data;
  // Comes after the data name and scale are set, so the skeleton is set up from them; a graphic
  // that is already valid is not initialized twice.
  if (!graphic->IsValid()) graphic->Initialize();
  return graphic;
}

// Puts the override on the skeleton's own object, aimed at its "ray" bone. The windows keep the
// result in RayBone, so the skeleton passed here must be the one that has that bone.
Engine::BoneRotationOverride* AddRay(Engine::SkeletonGraphic* graphic) {
  auto* ray = graphic->GetSceneObject()->AddComponent<Engine::BoneRotationOverride>();
  ray->BoneName = "ray";
  return ray;
}

Engine::TextLabel* Label(SceneObject* parent, const char* name, Vector2 at, Vector2 size, std::string_view text,
                         float fontSize, Color colour = Color::White()) {
  return AddLabel(Child(parent, name, Centre, at, size), text, fontSize, colour, /*bold=*/true);
}

// The caller sets its sprite once it knows which.
Engine::Image* Picture(SceneObject* parent, const char* name, Vector2 at, Vector2 size) {
  // The qualifier is needed: this function's own name hides the factory's, and a plain call would
  // not find the version with six arguments.
  return WidgetFactory::Picture(parent, name, nullptr, Centre, at, size);
}

// Adds the window component to a stage and gives it a fade both ways, so all four windows appear
// and leave alike. T must be a window type with these two tween fields.
template <class T>
T* AsCutScene(SceneObject* root) {
  auto* window = root->AddComponent<T>();
  window->TweenInType = WindowTweenIns::FadeIn;
  window->TweenOutType = WindowTweenOuts::FadeOut;
  return window;
}

}  // namespace

UpgradeGame* UpgradeGame::Build(SceneObject* windowLayer) {
  SceneObject* root = Stage(windowLayer, "UpgradeGame");
  // Both skeletons and the room share this point, so the layers line up; moving one alone would
  // pull the scene apart.
  const Vector2 stage{0, 120};
  Engine::SkeletonGraphic* back = AddSkeleton(root, "Back", "upgrade_game_back", stage);
  // The room and computers are created between the back and front skeletons, which places them
  // between the two in child order.
  Engine::Image* room = Picture(root, "Room", stage, {780, 520});
  // Both computers get the same place and size, so one can stand in for the other without a jump.
  Engine::Image* computer = Picture(root, "Computer", {0, 60}, {300, 250});
  Engine::Image* computer2 = Picture(root, "Computer2", {0, 60}, {300, 250});
  Engine::SkeletonGraphic* front = AddSkeleton(root, "Front", "upgrade_game_front", stage);
  auto* window = AsCutScene<UpgradeGame>(root);
  window->Back = back;
  window->Front = front;
  window->RayBone = AddRay(back);
  window->Room = room;
  window->Computer = computer;
  window->Computer2 = computer2;
  // The height is the stage's 120 plus the banner's 480 above it, 600 in all. The first term
  // repeats the y of stage, so change both together.
  window->BannerText = Label(root, "BannerText", {0, 120 + 480}, {720, 150}, "{gen} Upgraded!", 58, Palette::Ink);
  // Sits at the banner's left end: the label is 720 wide, so its half is 360, and -390 lies just
  // beyond that.
  window->BannerIcon = Picture(root, "BannerIcon", {-390, 120 + 480}, {170, 170});
  window->LevelNumber = Label(root, "LevelNumber", {0, -290}, {500, 200}, "1", 130, Gold);
  window->DetailsText = Label(root, "DetailsText", {0, -470}, {940, 180}, "{affect}: {icon} {mult}", 56);
  window->TapToContinue = Label(root, "TapToContinue", {0, -760}, {900, 100}, "Tap to continue", 48);
  return window;
}

VidlingUpgradeWindow* VidlingUpgradeWindow::Build(SceneObject* windowLayer) {
  SceneObject* root = Stage(windowLayer, "VidlingUpgradeWindow");
  const Vector2 stage{0, 100};
  Engine::SkeletonGraphic* scene = AddSkeleton(root, "Animation", "vidling_upgrade", stage);
  // The figure is a skeleton of its own with its own position and scale, so it does not follow a
  // change to stage.
  Engine::SkeletonGraphic* figure = AddSkeleton(root, "Vidling", VidlingSkeleton, {0, -160}, 2.6f);
  auto* window = AsCutScene<VidlingUpgradeWindow>(root);
  window->Animation = scene;
  window->Vidling = figure;
  // The ray belongs to the scene skeleton, not to the figure.
  window->RayBone = AddRay(scene);
  window->BannerText = Label(root, "BannerText", {0, 100 + 624}, {720, 150}, "{vidling} Ranked Up!", 58, Palette::Ink);
  window->BannerIcon = Picture(root, "BannerIcon", {-390, 100 + 624}, {170, 170});
  // Offset 288 both across and up from the scene's point at (0, 100), which gives (288, 388). It
  // has to move with the scene to stay on its mark.
  window->LevelText = Label(root, "LevelText", {288, 100 + 288}, {260, 200}, "1", 110, Palette::Ink);
  window->DetailsText = Label(root, "DetailsText", {0, -560}, {940, 180}, "{affect}: {icon} {mult}", 56);
  window->TapToContinue = Label(root, "TapToContinue", {0, -780}, {900, 100}, "Tap to continue", 48);
  return window;
}

UnlockAnimation* UnlockAnimation::Build(SceneObject* windowLayer) {
  SceneObject* root = Stage(windowLayer, "UnlockAnimation");
  const Vector2 stage{0, 150};
  Engine::SkeletonGraphic* base = AddSkeleton(root, "Base", "unlock_animation", stage);
  auto* window = AsCutScene<UnlockAnimation>(root);
  window->Base = base;
  window->RayBone = AddRay(base);
  // Centred on the same point as the skeleton, and created after it. It has no sprite until one is
  // assigned.
  window->UnlockedImage = Picture(root, "UnlockedImage", stage, {440, 440});
  window->BannerText = Label(root, "BannerText", {0, 150 + 624}, {720, 150}, "{vidling} Unlocked!", 58, Palette::Ink);
  // Starts empty, unlike the banner, whose text already holds a placeholder.
  window->DescriptionText = Label(root, "DescriptionText", {0, -420}, {940, 300}, "", 56);
  window->TapToContinue = Label(root, "TapToContinue", {0, -780}, {900, 100}, "Tap to continue", 48);
  return window;
}

// Differs from the other three: it has a button across the whole stage, and no ray or banner. The
// window component is added before the children, so each can be stored in its field as it is made.
ManagerUpgrade* ManagerUpgrade::Build(SceneObject* windowLayer) {
  SceneObject* root = Stage(windowLayer, "ManagerUpgrade");
  auto* window = AsCutScene<ManagerUpgrade>(root);
  SceneObject* bg = Stretched(root, "BG");
  window->BG = bg->AddComponent<Orrindale::OrrButton>();
  // At one hundredth opacity the image is practically invisible, yet it still gives the button a
  // graphic that fills the screen.
  window->BG->TargetGraphic = AddImage(bg, OverlayArt::Skin("WhitePixel", OverlayArt::RoundedRect()), Color(0, 0, 0, 0.01f), true);
  // Without this a press could tint or swap the image that covers the whole screen.
  window->BG->Transition = Engine::SelectionTransition::None;
  window->CharacterSkeleton = AddSkeleton(root, "CharacterSkeleton", VidlingUpgradeWindow::VidlingSkeleton, {0, 80}, 2.6f);
  // The panel is 330 high around -430, so it reaches from -265 to -595. The two texts below, at
  // -360 and -500, both fit inside it; keep that in mind when moving any of the three.
  window->ImprovementBG =
      AddImage(Child(root, "ImprovementBG", Centre, {0, -430}, {960, 330}), OverlayArt::Skin("WindowPanel", OverlayArt::RoundedRect()),
               Color::White());
  window->ProductionIncrease = Label(root, "ProductionIncrease", {0, -360}, {900, 140}, "", 46, Palette::Ink);
  window->ImprovementText = Label(root, "ImprovementText", {0, -500}, {900, 120}, "", 58, Palette::Green);
  window->ClickToContinue = Label(root, "ClickToContinue", {0, -780}, {900, 100}, "Tap to continue", 48);
  return window;
}

}  // namespace Scripts::UI
