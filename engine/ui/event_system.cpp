/*
 * Turns the frame's raw pointer input into handler calls on scene objects. One shared PointerState
 * carries a press from down to release: PointerDown raycasts and picks the press, click and drag
 * targets, PointerMove starts and feeds the drag, and PointerUp sends the release, then perhaps a
 * click, then the end of a drag. Targets are held as handles because a handler may destroy objects
 * between steps. Input::Update has to run before Process, which is the order InstallSystem sets
 * up.
 */
#include "engine/ui/event_system.h"

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/ui/input.h"
#include "engine/ui/ui_frame.h"

namespace Engine {
namespace {

struct PointerState {
  bool Pressed = false;
  bool Dragging = false;
  bool EligibleForClick = false;
  Handle<SceneObject> DownTarget;   // got OnPointerDown
  Handle<SceneObject> ClickTarget;  // will get OnPointerClick
  Handle<SceneObject> DragTarget;
  Handle<SceneObject> Selected;
  PointerEventData Data;
};

PointerState& State() {
  static PointerState s;
  return s;
}

template <class I>
SceneObject* FindHandler(SceneObject* from) {
  for (SceneObject* o = from; o; o = o->Parent())
    for (const auto& c : o->Components())
      if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled()) return o;
  return nullptr;
}

template <class I, class Call>
void Send(SceneObject* target, Call call) {
  if (!target) return;
  // A call may destroy the target or remove components, so the handle and the current count are
  // checked again before each step. The starting count caps the walk, so handlers that add
  // components cannot prolong it.
  Handle<SceneObject> keep(target);
  const size_t n = target->Components().size();
  for (size_t i = 0; i < n && keep && i < target->Components().size(); ++i) {
    Component* c = target->Components()[i].get();
    if (auto* h = dynamic_cast<I*>(c); h && c->IsActiveAndEnabled()) call(*h);
  }
}

void PointerDown(const InputEvent& e) {
  PointerState& s = State();
  s.Data = {};
  s.Data.Position = s.Data.PressPosition = e.Position;
  s.Data.Button = e.Button;
  s.Pressed = true;
  s.Dragging = false;
  s.EligibleForClick = true;
  SceneObject* hit = UiFrame::Raycast(e.Position).Object;
  SceneObject* down = FindHandler<IPointerDownHandler>(hit);
  SceneObject* click = FindHandler<IPointerClickHandler>(hit);
  s.DownTarget = down;
  s.ClickTarget = click;
  s.DragTarget = FindHandler<IDragHandler>(hit);
  // The press handler wins over the click handler, and finding neither clears the selection. This
  // is set before the handlers run, so OnPointerDown can still override it through SetSelected.
  s.Selected = down ? down : click;
  Send<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(s.Data); });
}

void PointerMove(Vector2 p) {
  PointerState& s = State();
  if (!s.Pressed) return;
  s.Data.Delta = p - s.Data.Position;
  s.Data.Position = p;
  // Distance is measured from the press point, not the last position, so small moves add up: with
  // a threshold of 10, a pointer that ends up (6, 8) away starts the drag.
  if (!s.Dragging && s.DragTarget && (p - s.Data.PressPosition).Magnitude() >= EventSystem::DragThreshold) {
    s.Dragging = true;
    s.Data.Dragging = true;
    SceneObject* drag = s.DragTarget.Get();
    Send<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(s.Data); });
    // Dragging something else cancels the press, so a swipe on a list entry is no tap.
    if (s.DownTarget.Get() != drag) {
      Send<IPointerUpHandler>(s.DownTarget.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(s.Data); });
      // Emptied so that PointerUp does not send this object a second release.
      s.DownTarget.Reset();
    }
    if (s.ClickTarget.Get() != drag) s.EligibleForClick = false;
  }
  if (s.Dragging && s.Data.Delta.SqrMagnitude() > 0)
    Send<IDragHandler>(s.DragTarget.Get(), [&](IDragHandler& h) { h.OnDrag(s.Data); });
}

void PointerUp(const InputEvent& e) {
  PointerState& s = State();
  if (!s.Pressed) return;
  // Handles the way to the release point first, so a jump past the threshold with no move event
  // before it still begins a drag and can cancel the click.
  PointerMove(e.Position);
  s.Data.Position = e.Position;
  Send<IPointerUpHandler>(s.DownTarget.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(s.Data); });
  if (s.EligibleForClick && s.ClickTarget) {
    SceneObject* hit = UiFrame::Raycast(e.Position).Object;
    // Handlers are compared, not the graphics hit, so a release over another child of the same
    // button still counts as a click.
    if (FindHandler<IPointerClickHandler>(hit) == s.ClickTarget.Get())
      Send<IPointerClickHandler>(s.ClickTarget.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(s.Data); });
  }
  if (s.Dragging) Send<IEndDragHandler>(s.DragTarget.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(s.Data); });
  s.Pressed = false;
  s.Dragging = false;
  // Selected is left alone, so focus outlasts the release.
  s.DownTarget.Reset();
  s.ClickTarget.Reset();
  s.DragTarget.Reset();
}

}  // namespace

void EventSystem::Process() {
  for (const InputEvent& e : Input::FrameEvents()) {
    if (e.Button != 0 && (e.EventKind == InputEvent::Kind::PointerDown || e.EventKind == InputEvent::Kind::PointerUp))
      continue;  // the primary pointer only
    switch (e.EventKind) {
      case InputEvent::Kind::PointerDown: PointerDown(e); break;
      case InputEvent::Kind::PointerUp: PointerUp(e); break;
      case InputEvent::Kind::PointerMove: PointerMove(e.Position); break;
      case InputEvent::Kind::Scroll: {
        PointerEventData d;
        d.Position = Input::MousePosition();
        d.ScrollDelta = e.ScrollY;
        SceneObject* target = FindHandler<IScrollHandler>(UiFrame::Raycast(d.Position).Object);
        Send<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(d); });
        break;
      }
      default: break;
    }
  }
}

SceneObject* EventSystem::Selected() { return State().Selected.Get(); }
void EventSystem::SetSelected(SceneObject* object) { State().Selected = object; }
bool EventSystem::IsPointerOverUi() { return UiFrame::Raycast(Input::MousePosition()).Target != nullptr; }
void EventSystem::Reset() { State() = PointerState{}; }

void EventSystem::InstallSystem() {
  Application::AddSystem(FramePhase::Input, [](float) {
    Input::Update();
    Process();
  });
}

}  // namespace Engine
