#pragma once
// ToastText: short notices (title, text, icon) that slide in one at a time,
// stay 3 s and slide out to the left, in the order they were queued.
#include <deque>
#include <string>
#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "toolkit/singleton.h"

namespace Scripts {

struct ToastQueueee {
  std::string Title;
  std::string Description;
  Engine::SpritePtr Icon;
};

class ToastText : public Orrindale::Singleton<ToastText> {
  VH_COMPONENT(ToastText, Orrindale::Singleton<ToastText>)

 public:
  std::deque<ToastQueueee> ToastQueue;
  bool CurrentlyDisplaying = false;
  // Moved by its anchors: on screen at (0,0)-(1,1), off to the left at (-1,0)-(0,1).
  Engine::Handle<Engine::SceneObject> ToastContainer;
  Engine::Handle<Engine::Image> ToastIcon;
  Engine::Handle<Engine::TextLabel> ToastTitle;
  Engine::Handle<Engine::TextLabel> ToastDescription;
  VH_FIELDS(ToastText, ToastContainer, ToastIcon, ToastTitle, ToastDescription)

  static constexpr float SlideSeconds = 0.3f;
  static constexpr float HoldSeconds = 3.0f;

  void QueueToastText(std::string_view title, std::string_view description, Engine::SpritePtr icon);

  void Awake() override;
  void Update(float dt) override;

 private:
  void ShowNext();
};

}  // namespace Scripts
