#include "screens/window_manager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "screens/ui/main_ui_background.h"
#include "toolkit/ui/ui_services.h"
#include "toolkit/action_extensions.h"
#include "toolkit/orr_assert.h"

namespace Scripts::UI {

namespace {

// The sound service plays nothing for a name it does not know; an empty name is not sent at all.
void PlaySound(const std::string& name) {
  if (!name.empty()) Orrindale::IButtonSound::Current().PlayOneShot(name);
}

void MakeInert(Engine::CanvasGroup* group) {
  if (!group) return;
  group->SetAlpha(0);
  group->Interactable = false;
  group->BlocksRaycasts = false;
}

void SetGroupAlpha(Window& window, float alpha) {
  if (Engine::CanvasGroup* group = window.GroupComponent()) group->SetAlpha(alpha);
}

}  // namespace

Engine::SceneObject* WindowManager::BlockerObject() const {
  Engine::Image* blocker = Blocker.Get();
  return blocker ? blocker->GetSceneObject() : nullptr;
}

void WindowManager::Initialize() {
  Windows.clear();
  TypeToWindowMapping.clear();
  ActiveWindows.clear();

  // Only active windows are found: every window must be active in the scene
  // when the world is created.
  std::vector<Window*> found;
  GetSceneObject()->GetComponentsInChildren<Window>(found);
  for (Window* window : found) {
    Windows.emplace_back(window);
    const std::type_index type(typeid(*window));
    if (!TypeToWindowMapping.try_emplace(type, window).second)
      Engine::Log::Error("Window class " + std::string(window->TypeName()) + " has more than one instance; " +
                         window->GetSceneObject()->Path() + " is not looked up");
    try {
      window->Initialize();
      // A window without its own group could not be hidden inertly.
      if (!window->Group) window->Group = window->GetSceneObject()->AddComponent<Engine::CanvasGroup>();
      MakeInert(window->GroupComponent());
      window->GetSceneObject()->SetActive(false);
    } catch (const std::exception& e) {
      Engine::Log::Exception("Failed to initialize window " + window->GetSceneObject()->Path() + ": " + e.what());
    } catch (...) {
      Engine::Log::Exception("Failed to initialize window " + window->GetSceneObject()->Path());
    }
  }

  if (Engine::SceneObject* blocker = BlockerObject()) blocker->SetActive(false);
  BindBlockerButton();
}

void WindowManager::CleanUp() {
  for (const auto& handle : Windows)
    if (Window* window = handle.Get()) window->CleanUp();
}

void WindowManager::UpdateWindowManager(float dt) {
  for (const auto& handle : Windows) {
    Window* window = handle.Get();
    if (window && window->IsOpen) window->UpdateIfOpen(dt);
  }
}

void WindowManager::BackgroundClicked() {
  if (Window* top = TopWindow()) {
    top->BackgroundClicked();
    return;
  }
  Engine::Log::ErrorF("Background clicked with no active window. Active window count: {0}", ActiveWindows.size());
  if (Engine::SceneObject* blocker = BlockerObject()) blocker->SetActive(false);
}

Window* WindowManager::TopWindow() const { return ActiveWindows.empty() ? nullptr : ActiveWindows.back().Get(); }

void WindowManager::ApplyBorrowedBackground(Window& window) {
  if (!window.UseMainBackground) return;
  MainUIBackground::SetBackgroundTemp(window.GetSceneObject()->Parent());
  if (window.UseDiffColors)
    MainUIBackground::SetBackgroundGradient(window.TopColor, window.BottomColor, window.TiledColor);
}

bool WindowManager::ShowWindow(Window* window, bool doEffect) {
  if (!window) {
    Engine::Log::Error("ShowWindow called without a window");
    return false;
  }
  if (window->IsOpen) return false;

  window->Hiding = false;
  window->GetSceneObject()->SetActive(true);
  CompleteWindowEffects(*window);
  // A close effect that was still running has now finished and deactivated
  // the window; it is being shown again.
  window->GetSceneObject()->SetActive(true);

  Engine::SceneObject* blocker = BlockerObject();
  if (blocker) blocker->SetAsLastSibling();
  ApplyBorrowedBackground(*window);
  window->GetSceneObject()->SetAsLastSibling();

  window->RectTransform().LocalScale = Engine::Vector3::One();
  SetGroupAlpha(*window, 1);
  if (blocker) blocker->SetActive(true);
  ActiveWindows.emplace_back(window);

  FadeBlocker(BlockerAlpha, /*stopRunning=*/true);
  if (doEffect) PlayTweenIn(window);

  if (Engine::CanvasGroup* group = window->GroupComponent()) {
    group->Interactable = true;
    group->BlocksRaycasts = true;
  }
  window->IsOpen = true;
  PlaySound(window->OpenSound);
  Orrindale::ActionExtensions::SafeFire(window->OnShow);
  return true;
}

void WindowManager::HideWindow(Window* window) {
  if (!window) {
    Engine::Log::Error("HideWindow called without a window");
    return;
  }
  // From the moment the close starts the window takes no more taps, so a fast
  // second tap on a spending button cannot spend twice. It still blocks taps
  // from reaching what lies below while the close effect plays.
  if (Engine::CanvasGroup* group = window->GroupComponent()) group->Interactable = false;
  CompleteBlockerEffects();
  PlaySound(window->CloseSound);
  // Fade the blocker only when the last open window is the one closing, so
  // closing an already closed window cannot fade out another window's blocker.
  if (ActiveWindows.size() == 1 && ActiveWindows.front() == window) FadeBlocker(0, /*stopRunning=*/false);
  Engine::Handle<Window> handle(window);
  PlayTweenOut(window, [this, handle, self = Engine::Handle<WindowManager>(this)] {
    if (self) FinishHide(handle);
  });
}

void WindowManager::FinishHide(Engine::Handle<Window> handle) {
  Window* window = handle.Get();
  if (!window) return;
  MakeInert(window->GroupComponent());
  window->IsOpen = false;
  std::erase(ActiveWindows, handle);
  window->GetSceneObject()->SetActive(false);
  if (window->UseMainBackground) MainUIBackground::ResetBackground();

  // Dead handles (a window destroyed while open) do not count.
  std::erase_if(ActiveWindows, [](const Engine::Handle<Window>& h) { return !h; });
  Engine::SceneObject* blocker = BlockerObject();
  if (Window* top = TopWindow()) {
    if (Engine::Image* image = Blocker.Get()) image->SetAlpha(BlockerAlpha);
    if (blocker) blocker->SetAsLastSibling();
    ApplyBorrowedBackground(*top);
    top->GetSceneObject()->SetAsLastSibling();
  } else if (blocker) {
    blocker->SetActive(false);
  }
  Orrindale::ActionExtensions::SafeFire(window->OnHide);
}

Window* WindowManager::GetWindow(std::type_index type, std::string_view className) const {
  auto it = TypeToWindowMapping.find(type);
  Window* window = it == TypeToWindowMapping.end() ? nullptr : it->second.Get();
  if (!window) Orrindale::Orr::Assert(false, "Failed to find window of type " + std::string(className));
  return window;
}

Window* WindowManager::GetWindow(const WindowClass& windowClass) const {
  return GetWindow(windowClass.Type, windowClass.Name);
}

void WindowManager::EnableWindowForUse(Window* window) {
  if (!window) return;
  MakeInert(window->GroupComponent());
  window->GetSceneObject()->SetActive(true);
}

void WindowManager::BindBlockerButton() {
  if (Orrindale::OrrButton* old = boundBlockerButton_.Get()) old->OnClick.RemoveListener(blockerListener_);
  boundBlockerButton_ = BlockerButton;
  blockerListener_ = 0;
  Orrindale::OrrButton* button = BlockerButton.Get();
  if (!button) return;
  blockerListener_ = button->OnClick.AddListener([self = Engine::Handle<WindowManager>(this)] {
    if (self) self->BackgroundClicked();
  });
}

bool WindowManager::AnyWindowOpen() const {
  for (const auto& handle : Windows)
    if (Window* window = handle.Get(); window && window->IsOpen) return true;
  return false;
}

const WindowClass* WindowManager::GetWindowFromString(std::string_view windowType) {
  const WindowClass* found = WindowTypes::Find(windowType);
  if (!found) {
    Engine::Log::Error("Could not get type from string '" + std::string(windowType) + "'");
    return nullptr;
  }
  return found->DerivesDirectlyFromWindow ? found : nullptr;
}

}  // namespace Scripts::UI
