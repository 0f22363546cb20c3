/*
 * Collects raw pointer, key, text and scroll events and folds them into one shared state per
 * frame. Update clears the one-frame flags, polls the source and applies the events in order,
 * while Held, KeysHeld and Position carry over. The headless source only queues, so what a script
 * sends becomes visible at the next Update.
 */
#include "engine/ui/input.h"

#include <cstring>

namespace Engine {

void HeadlessInput::Poll(std::vector<InputEvent>& out) {
  // Appends, leaving what is already in out, then empties the queue so that an event is delivered
  // once.
  out.insert(out.end(), queued_.begin(), queued_.end());
  queued_.clear();
}

void HeadlessInput::MovePointer(Vector2 p) {
  InputEvent e;
  e.EventKind = InputEvent::Kind::PointerMove;
  e.Position = p;
  queued_.push_back(e);
}
void HeadlessInput::PressPointer(Vector2 p, int button) {
  InputEvent e;
  e.EventKind = InputEvent::Kind::PointerDown;
  e.Position = p;
  e.Button = button;
  queued_.push_back(e);
}
void HeadlessInput::ReleasePointer(Vector2 p, int button) {
  InputEvent e;
  e.EventKind = InputEvent::Kind::PointerUp;
  e.Position = p;
  e.Button = button;
  queued_.push_back(e);
}
void HeadlessInput::PressKey(Key k) {
  InputEvent e;
  e.EventKind = InputEvent::Kind::KeyDown;
  e.KeyCode = k;
  queued_.push_back(e);
}
void HeadlessInput::ReleaseKey(Key k) {
  InputEvent e;
  e.EventKind = InputEvent::Kind::KeyUp;
  e.KeyCode = k;
  queued_.push_back(e);
}
void HeadlessInput::TypeText(std::string_view utf8) {
  // One event per character, so the field sees them in order.
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
    // A sequence cut off at the end is shortened to the bytes left, which keeps the copy inside
    // the view. At most 4 bytes go into the zeroed 8, so the text stays terminated.
    if (i + len > utf8.size()) len = utf8.size() - i;
    InputEvent e;
    e.EventKind = InputEvent::Kind::Text;
    std::memcpy(e.Text, utf8.data() + i, len);
    queued_.push_back(e);
    i += len;
  }
}
void HeadlessInput::Scroll(float amount) {
  InputEvent e;
  e.EventKind = InputEvent::Kind::Scroll;
  e.ScrollY = amount;
  queued_.push_back(e);
}

InputFrameState& Input::state() {
  static InputFrameState s;
  return s;
}

void Input::SetSource(std::shared_ptr<InputSource> source) { source_ = std::move(source); }

std::shared_ptr<HeadlessInput> Input::UseHeadless() {
  auto h = std::make_shared<HeadlessInput>();
  source_ = h;
  return h;
}

void Input::Update() {
  InputFrameState& s = state();
  s.Down.fill(false);
  s.Up.fill(false);
  s.KeysDown.fill(false);
  s.KeysUp.fill(false);
  s.Typed.clear();
  s.Scroll = 0;
  s.Events.clear();
  // Taken before the events are applied, so Delta is the frame's net move: x going from 10 to 30
  // to 25 gives 15.
  const Vector2 before = s.Position;
  if (source_) source_->Poll(s.Events);
  for (const InputEvent& e : s.Events) {
    switch (e.EventKind) {
      case InputEvent::Kind::PointerMove: s.Position = e.Position; break;
      case InputEvent::Kind::PointerDown:
        s.Position = e.Position;
        if (Valid(e.Button)) {
          s.Down[static_cast<size_t>(e.Button)] = true;
          s.Held[static_cast<size_t>(e.Button)] = true;
        }
        break;
      case InputEvent::Kind::PointerUp:
        s.Position = e.Position;
        if (Valid(e.Button)) {
          // A press and release within one frame leave Down and Up both true and Held false.
          s.Up[static_cast<size_t>(e.Button)] = true;
          s.Held[static_cast<size_t>(e.Button)] = false;
        }
        break;
      case InputEvent::Kind::KeyDown:
        // A repeated KeyDown for a key already held does not count as a new press.
        if (!s.KeysHeld[Index(e.KeyCode)]) s.KeysDown[Index(e.KeyCode)] = true;
        s.KeysHeld[Index(e.KeyCode)] = true;
        break;
      case InputEvent::Kind::KeyUp:
        s.KeysUp[Index(e.KeyCode)] = true;
        s.KeysHeld[Index(e.KeyCode)] = false;
        break;
      case InputEvent::Kind::Text: s.Typed.append(e.Text, strnlen(e.Text, sizeof e.Text)); break;
      case InputEvent::Kind::Scroll: s.Scroll += e.ScrollY; break;
    }
  }
  // Index sends out-of-range keys to slot 0, which is also Key::None; clearing it keeps queries
  // for either one false.
  s.KeysHeld[0] = s.KeysDown[0] = s.KeysUp[0] = false;
  s.Delta = s.Position - before;
}

// The source stays installed, and events still queued in it arrive at the next Update.
void Input::Reset() {
  state().Position = {};
  state().Delta = {};
  state().Held.fill(false);
  state().Down.fill(false);
  state().Up.fill(false);
  state().KeysHeld.fill(false);
  state().KeysDown.fill(false);
  state().KeysUp.fill(false);
  state().Typed.clear();
  state().Events.clear();
  state().Scroll = 0;
}

}  // namespace Engine
