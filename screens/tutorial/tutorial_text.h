#pragma once
// TutorialText: the tutorial's speech bubbles. A small bubble at the top,
// middle or bottom of the screen, or, for steps that only point at text, a
// large bubble with the character sliding in over a dark overlay. The text
// types itself in; a tap completes it; for steps that end on reading, a tap
// after the text is complete (and a minimum time) ends the reading, which
// TextComplete reports to the tutorial.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/fields/enum_names.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "toolkit/singleton.h"

namespace Scripts::UI {

enum class TutorialTextLocation { INVALID = 0, TOP = 1, MIDDLE = 2, BOTTOM = 3 };
VH_ENUM_NAMES(TutorialTextLocation, INVALID, TOP, MIDDLE, BOTTOM)

// What the bubble needs of a tutorial step.
struct TutorialTextStep {
  std::string Text;
  TutorialTextLocation TextLocation = TutorialTextLocation::BOTTOM;
  // The step points at text only: the large bubble.
  bool PointsAtText = false;
  // The step ends once the text is read, no sooner than EndData seconds after it started.
  bool EndsOnTextComplete = false;
  float EndData = 0;
  std::function<bool()> Completed;
  // A following step that keeps this bubble up (it points at text too and may start now).
  std::function<bool()> FollowUpKeepsBubble;
};

struct TutorialTextContainer {
  Engine::Handle<Engine::SceneObject> Parent;
  Engine::Handle<Engine::CanvasGroup> Group;
  Engine::Handle<Engine::Image> TextBg;
  Engine::Handle<Engine::SceneObject> Dude;
  Engine::Handle<Engine::TextLabel> Text;
  Engine::Handle<Engine::TextLabel> GhostText;
};

struct TutorialTextCalls {
  // Whether tutorial texts are shown; unset: the game setting.
  std::function<bool()> ShowTutorialTexts;
};

class TutorialText : public Orrindale::Singleton<TutorialText> {
  VH_COMPONENT(TutorialText, Orrindale::Singleton<TutorialText>)

 public:
  bool TextComplete = false;
  Engine::Handle<Engine::SceneObject> TutorialTextContainerSmall;
  Engine::Handle<Engine::SceneObject> TutorialTextContainerLarge;
  Engine::Handle<Engine::TextLabel> TapText;
  Engine::Handle<Engine::Image> Overlay;
  Engine::Handle<Engine::SceneObject> TutorialTextTop, TutorialTextMid, TutorialTextBottom;
  TutorialTextContainer TextContainer, FullTextContainer;
  bool TappedLastFrame = false;

  static TutorialTextCalls& Calls() {
    static TutorialTextCalls calls;
    return calls;
  }

  void Awake() override;
  void Initialize();
  void Show(TutorialTextStep step);
  void Update(float dt) override;

  bool Showing() const { return routine_.IsRunning(); }

 private:
  Engine::Routine ShowRoutine();
  void Enter(TutorialTextContainer& container, bool large);
  Engine::Routine Leave(bool large);
  void StopLeaving();

  TutorialTextStep step_;
  Engine::RoutineHandle routine_;
  Engine::Sequence leaveSequence_;
  bool initialized_ = false;
};

}  // namespace Scripts::UI
