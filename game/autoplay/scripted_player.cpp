/*
 * Drives a GameSession as a player would: it finds objects in the active world or top window,
 * presses them, and runs frames until the screens have followed. Tap presses a button directly and
 * runs no frames, while Touch goes through the headless pointer and runs two. Start must come
 * before anything that runs frames, since those calls use the session it creates. Lookups give
 * null or an empty path when something is absent, and the taps turn that into false.
 */
#include "game/autoplay/scripted_player.h"

#include <algorithm>

#include <functional>
#include <vector>

#include "core/generators.h"
#include "core/worlds.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/rect_math.h"
#include "engine/ui/text_label.h"
#include "screens/games/generator_display.h"
#include "screens/games/generators_panel.h"
#include "screens/hud/bottom_bar.h"
#include "screens/pages/panel.h"
#include "screens/window.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "screens/cut_scenes/unlock_animation.h"
#include "screens/window_manager.h"
#include "toolkit/ui/orr_button.h"

namespace E2E {

// Drops rich-text tags, so "<b>Hi</b>" becomes "Hi". A '>' outside a tag is kept, but a '<' that
// is never closed swallows the rest of the text.
std::string PlainText(const std::string& text) {
  std::string plain;
  bool inTag = false;
  for (char c : text) {
    if (c == '<') inTag = true;
    else if (c == '>' && inTag) inTag = false;
    else if (!inTag) plain += c;
  }
  return plain;
}

namespace {

// Searches depth first and returns the first match, hidden objects included. Tap and Touch refuse
// those that are not active.
Engine::SceneObject* FindByName(Engine::SceneObject* root, const std::string& name) {
  if (!root) return nullptr;
  if (root->Name() == name) return root;
  for (int i = 0; i < root->ChildCount(); ++i)
    if (Engine::SceneObject* found = FindByName(root->Child(i), name)) return found;
  return nullptr;
}

// The whole label must match once its tags are gone; a part of it is not enough. Buttons that are
// not interactable are still returned, and Tap then refuses them.
Engine::SceneObject* ButtonWithText(Engine::SceneObject* root, const std::string& text) {
  if (!root || !root->ActiveInHierarchy()) return nullptr;
  std::vector<Engine::Button*> buttons;
  root->GetComponentsInChildren<Engine::Button>(buttons);
  for (Engine::Button* button : buttons) {
    if (!button->IsActiveAndEnabled()) continue;
    std::vector<Engine::TextLabel*> labels;
    button->GetSceneObject()->GetComponentsInChildren<Engine::TextLabel>(labels);
    for (Engine::TextLabel* label : labels)
      if (PlainText(label->GetText()) == text) return button->GetSceneObject();
  }
  return nullptr;
}

}  // namespace

// Frames run without drawing; a shot draws the last frame's mesh once.
bool ScriptedPlayer::DrawLastFrame(const std::filesystem::path& file) {
  Engine::SoftwareRenderer picture;
  picture.Draw(Engine::UiRendering::LastMesh());
  return picture.SavePng(file.string());
}

ScriptedPlayer::ScriptedPlayer(std::filesystem::path dataDir, std::optional<std::filesystem::path> shots,
                               std::string backendUrl)
    : dataDir_(std::move(dataDir)), shots_(std::move(shots)), backendUrl_(std::move(backendUrl)) {
  if (shots_) std::filesystem::create_directories(*shots_);
}

ScriptedPlayer::~ScriptedPlayer() {
  // The input is cleared only while it is still this player's finger, so a source installed by
  // someone else stays in place.
  if (pointer_ && Engine::Input::Source() == pointer_.get()) Engine::Input::SetSource(nullptr);
  session_.reset();
}

bool ScriptedPlayer::Boot() {
  Vidhouse::GameOptions options;
  options.BackendUrl = backendUrl_;
  session_ = std::make_unique<GameSession>(dataDir_, options);
  if (!session_->Booted()) Engine::Log::Error("The scripted player's game did not boot: " + session_->BootError());
  // The main world is waited for only after a good boot. False therefore covers both a failed boot
  // and a world not reached in time.
  const bool ok = session_->Booted() && session_->ReachMainWorld();
  // A boot installs its own input; a finger installed before it is gone.
  pointer_.reset();
  return ok;
}

bool ScriptedPlayer::Start() { return Boot(); }

bool ScriptedPlayer::Restart() {
  // The old session must be gone before Boot makes the next one. Assigning over it would build the
  // new game first, and the old session's destructor would then shut that one down.
  session_.reset();
  return Boot();
}

Engine::SceneObject* ScriptedPlayer::World() {
  Scripts::Worlds* worlds = Scripts::Worlds::Instance();
  return worlds ? worlds->ActiveWorldRoot.Get() : nullptr;
}

Engine::SceneObject* ScriptedPlayer::Find(const std::string& path) {
  Engine::SceneObject* root = World();
  if (!root) return nullptr;
  // A name without a slash is looked for anywhere in the world, as with "PrestigeButton". Anything
  // with a slash is taken as a path from the world's root, such as the ones RoomPath builds.
  if (path.find('/') == std::string::npos) return FindByName(root, path);
  return root->Find(path);
}

Engine::SceneObject* ScriptedPlayer::FindButtonWithText(const std::string& text) {
  // The top window goes first, so its "Collect" wins over a button with the same text on the page
  // behind it.
  if (Scripts::UI::Window* top = TopWindow())
    if (Engine::SceneObject* found = ButtonWithText(top->GetSceneObject(), text)) return found;
  return ButtonWithText(World(), text);
}

std::string ScriptedPlayer::RoomPath(size_t index, const std::string& rest) {
  Scripts::Generators* generators = Scripts::Generators::Instance();
  // The empty path for a room that does not exist is what the path forms of Tap and Touch check
  // for.
  if (!generators || index >= generators->ActiveGenerators.size()) return {};
  return "UI/Pages/GeneratorsPanel/ScrollView/Content/" + generators->ActiveGenerators[index].Id() + "/" + rest;
}

// Presses the component itself, so a window lying over the button does not stop it. The checks
// refuse buttons that are hidden, disabled or not interactable, and true means the press was made.
bool ScriptedPlayer::Tap(Engine::SceneObject* object) {
  if (!object || !object->ActiveInHierarchy()) return false;
  auto* button = object->GetComponent<Engine::Button>();
  if (!button || !button->IsActiveAndEnabled() || !button->IsInteractable()) return false;
  button->Press();
  return true;
}

bool ScriptedPlayer::Tap(const std::string& path) { return !path.empty() && Tap(Find(path)); }

bool ScriptedPlayer::TapText(const std::string& text) { return Tap(FindButtonWithText(text)); }

Engine::HeadlessInput& ScriptedPlayer::Pointer() {
  // The finger is made on first use, and again when another input has taken its place, so presses
  // go to the source the engine is reading.
  if (!pointer_ || Engine::Input::Source() != pointer_.get()) pointer_ = Engine::Input::UseHeadless();
  return *pointer_;
}

// The frame between press and release lets the game see the finger down, and the second lets it
// act on the release before this returns.
void ScriptedPlayer::TouchAt(Engine::Vector2 screen) {
  Pointer().PressPointer(screen);
  Frames(1);
  Pointer().ReleasePointer(screen);
  Frames(1);
}

// Touches the centre of the object's bounds: x 100 and width 40 give 120. True says only that the
// touch was made, not that the object reacted to it.
bool ScriptedPlayer::Touch(Engine::SceneObject* object) {
  if (!object || !object->ActiveInHierarchy()) return false;
  const Engine::Rect bounds = Engine::RectMath::WorldBounds(*object);
  TouchAt({bounds.x + bounds.width / 2, bounds.y + bounds.height / 2});
  return true;
}

bool ScriptedPlayer::Touch(const std::string& path) { return !path.empty() && Touch(Find(path)); }

bool ScriptedPlayer::OpenTab(Tab tab) {
  Scripts::UI::BottomBar* bar = Scripts::UI::BottomBar::Instance();
  if (!bar) return false;
  Scripts::Orrindale::OrrButton* button = nullptr;
  switch (tab) {
    case Tab::Vidlings: button = bar->ManagersButton.Get(); break;
    case Tab::Games: button = bar->GameButton.Get(); break;
    case Tab::Shop: button = bar->ShopButton.Get(); break;
    case Tab::Events: button = bar->EventsButton.Get(); break;
    case Tab::Library: button = bar->GameLibraryButton.Get(); break;
  }
  // A tab whose button cannot be pressed returns at once, without running the frames of the slide.
  if (!button || !Tap(button->GetSceneObject())) return false;
  // The pages slide for a quarter of a second.
  Seconds(Scripts::UI::Panel::SlideSeconds + 0.1);
  return true;
}

std::string ScriptedPlayer::ActivePage() {
  Scripts::UI::Panel* page = Scripts::UI::Panel::ActivePanel.Get();
  return page ? page->GetSceneObject()->Name() : std::string();
}

Scripts::UI::Window* ScriptedPlayer::TopWindow() {
  Scripts::UI::WindowManager* windows = Scripts::UI::WindowManager::Instance();
  return windows ? windows->TopWindow() : nullptr;
}

bool ScriptedPlayer::AnyWindowOpen() {
  Scripts::UI::WindowManager* windows = Scripts::UI::WindowManager::Instance();
  return windows && windows->AnyWindowOpen();
}

bool ScriptedPlayer::CloseWindows(double maxSeconds) {
  // A tap every sixth of a second, so each window's closing effect can run.
  int frame = 0;
  // The counter is captured by reference and so lasts across the frames of the wait. With no
  // window open the wait ends before its first frame.
  return SecondsUntil(
      [&frame] {
        if (!AnyWindowOpen()) return true;
        if (frame++ % 10 == 0)
          if (Scripts::UI::WindowManager* windows = Scripts::UI::WindowManager::Instance()) windows->BackgroundClicked();
        return false;
      },
      maxSeconds);
}

namespace {

// Null when the game or the page is missing, the index is past the last room, or the page has no
// display for it.
Scripts::UI::GeneratorDisplay* RoomDisplay(size_t index) {
  Scripts::Generators* generators = Scripts::Generators::Instance();
  auto* page = Scripts::UI::Panel::FindPanel<Scripts::UI::GeneratorsPanel>();
  if (!generators || !page || index >= generators->ActiveGenerators.size()) return nullptr;
  return page->FindDisplay(generators->ActiveGenerators[index].Id());
}

}  // namespace

bool ScriptedPlayer::RoomInView(size_t index) {
  const Scripts::UI::GeneratorDisplay* room = RoomDisplay(index);
  // A room without a display counts as out of view.
  return room && room->OnScreen;
}

bool ScriptedPlayer::ScrollToRoom(size_t index) {
  Scripts::UI::GeneratorDisplay* room = RoomDisplay(index);
  auto* page = Scripts::UI::Panel::FindPanel<Scripts::UI::GeneratorsPanel>();
  Engine::ScrollView* scroll = page ? page->ScrollView.Get() : nullptr;
  if (!room || !room->Parent || !scroll || !scroll->Content) return false;
  // The room a third of the way down the view, as the page's own scroll puts it.
  Engine::Canvas::ForceUpdateCanvases();
  Engine::SceneObject* view = scroll->GetSceneObject();
  Engine::SceneObject* content = scroll->Content.Get();
  // Both positions are taken in the view's own space, so their difference does not depend on how
  // far the page is scrolled now.
  const Engine::Vector2 contentAt =
      Engine::RectMath::InverseTransformPoint(*view, Engine::RectMath::GetWorldPosition(*content).XY());
  const Engine::Vector2 roomAt =
      Engine::RectMath::InverseTransformPoint(*view, Engine::RectMath::GetWorldPosition(*room->Parent).XY());
  // How far the content can scroll. It is negative when the content is shorter than the viewport,
  // hence the max below, which keeps the clamp's upper bound from falling under its lower one.
  const float most = Engine::RectMath::Size(*content).y - Engine::RectMath::Size(*scroll->ViewportObject()).y;
  // With the content at 0, a room at -900 and a view 1200 high, this gives 900 - 400 = 500. A room
  // at -100 gives -300, which is clamped to 0, the top of the page.
  const float y = std::clamp(contentAt.y - roomAt.y - Engine::RectMath::Size(*view).y / 3, 0.f, std::max(most, 0.f));
  content->Rect.AnchoredPosition = {0, y};
  return true;
}

// The index must be a real room, since at() throws otherwise. An editor already owned is returned
// as it is, even when its rank is too low for the room.
const Scripts::Configs::ItemDefinition* ScriptedPlayer::OwnRoomEditor(size_t index) {
  const Scripts::GeneratorSlot& slot = Scripts::Generators::Instance()->ActiveGenerators.at(index);
  const Scripts::Configs::ItemDefinition* editor =
      Scripts::Managers::Instance()->GetItemDefinition(slot.AutomationManagerId());
  if (!editor || Scripts::Inventory::Instance()->IsOwned(editor->Id)) return editor;
  Scripts::ItemInstance item;
  item.ItemId = editor->Id;
  item.Definition = *editor;
  // Levels count from 1 and ranks from 0, so a room asking for level 3 gets an editor at rank 2.
  item.Rank = std::max(0, slot.AutomationManagerLevel() - 1);
  item.ItemCount = 1;
  // Put straight into the device's list with no backend call made here, so DeviceServerDifferences
  // can report the card as a mismatch.
  Scripts::Inventory::Instance()->PlayerManagerInventory.push_back(item);
  return editor;
}

bool ScriptedPlayer::FinishCutScenes(double maxSeconds) {
  int frame = 0;
  return SecondsUntil(
      [&frame] {
        // A queued scene opens a frame after the last window closed.
        if (!AnyWindowOpen() && Scripts::UI::UnlockAnimation::Pending().empty()) return frame++ > 2;
        if (frame++ % 10 == 0)
          if (Scripts::UI::WindowManager* windows = Scripts::UI::WindowManager::Instance()) windows->BackgroundClicked();
        return false;
      },
      maxSeconds);
}

void ScriptedPlayer::Frames(int count) { session_->Frames(count); }

namespace {

int FramesIn(double seconds) {
  // Rounds to the nearest frame. At 60 frames a second 0.35 seconds is 21 frames, where plain
  // truncation could lose one to a floating-point error.
  return static_cast<int>(seconds / Engine::Application::Config().FixedDeltaSeconds + 0.5);
}

}  // namespace

void ScriptedPlayer::Seconds(double seconds) { session_->Frames(FramesIn(seconds)); }

// The limit is game time counted in frames, not real time, so a slow machine gets the same number
// of frames.
bool ScriptedPlayer::SecondsUntil(const std::function<bool()>& done, double maxSeconds) {
  return session_->StepUntil(done, FramesIn(maxSeconds));
}

bool ScriptedPlayer::Shot(const std::string& moment) {
  // Without a shots folder nothing is drawn and the answer is false, so false does not have to
  // mean a failed save.
  if (!shots_) return false;
  return DrawLastFrame(*shots_ / (moment + ".png"));
}

}  // namespace E2E
