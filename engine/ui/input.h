#pragma once
// Input as the game reads it each frame: the mouse (or first touch) as the
// primary pointer and the keyboard. A source feeds raw events; Input::Update
// (the FramePhase::Input system) turns them into this frame's state. Tests
// install a HeadlessInput and script taps and keys.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace Engine {

enum class Key : uint16_t {
  None, Backspace, Tab, Return, Escape, Space, Delete, Left, Right, Up, Down, Home, End,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, LeftShift, RightShift, LeftControl, RightControl,
  Count
};

struct InputEvent {
  enum class Kind : uint8_t { PointerMove, PointerDown, PointerUp, KeyDown, KeyUp, Text, Scroll };
  Kind EventKind = Kind::PointerMove;
  Vector2 Position;  // screen pixels, y up
  int Button = 0;
  Key KeyCode = Key::None;
  char Text[8] = {};  // one UTF-8 character
  float ScrollY = 0;
};

// Where raw events come from (the window, or a test).
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events that arrived since the last call.
  virtual void Poll(std::vector<InputEvent>& out) = 0;
};

// A scriptable source: queued events reach the next Input::Update.
class HeadlessInput final : public InputSource {
 public:
  void Poll(std::vector<InputEvent>& out) override;
  void MovePointer(Vector2 p);
  void PressPointer(Vector2 p, int button = 0);
  void ReleasePointer(Vector2 p, int button = 0);
  void PressKey(Key k);
  void ReleaseKey(Key k);
  void TypeText(std::string_view utf8);
  void Scroll(float amount);

 private:
  std::vector<InputEvent> queued_;
};

struct InputFrameState {
  Vector2 Position;
  Vector2 Delta;
  std::array<bool, 3> Held{}, Down{}, Up{};
  std::array<bool, static_cast<size_t>(Key::Count)> KeysHeld{}, KeysDown{}, KeysUp{};
  std::string Typed;
  float Scroll = 0;
  std::vector<InputEvent> Events;
};

class Input {
 public:
  static constexpr int kButtons = 3;

  static Vector2 MousePosition() { return state().Position; }
  static Vector2 MouseDelta() { return state().Delta; }
  static bool GetMouseButton(int b) { return Valid(b) && state().Held[static_cast<size_t>(b)]; }
  // Pressed in this frame.
  static bool GetMouseButtonDown(int b) { return Valid(b) && state().Down[static_cast<size_t>(b)]; }
  static bool GetMouseButtonUp(int b) { return Valid(b) && state().Up[static_cast<size_t>(b)]; }
  static bool GetKey(Key k) { return state().KeysHeld[Index(k)]; }
  static bool GetKeyDown(Key k) { return state().KeysDown[Index(k)]; }
  static bool GetKeyUp(Key k) { return state().KeysUp[Index(k)]; }
  // Text typed in this frame (UTF-8).
  static std::string_view InputString() { return state().Typed; }
  static float ScrollDelta() { return state().Scroll; }
  // This frame's events in arrival order (the event system replays presses
  // and releases that happened within one frame).
  static const std::vector<InputEvent>& FrameEvents() { return state().Events; }

  static void SetSource(std::shared_ptr<InputSource> source);
  static InputSource* Source() { return source_.get(); }
  // Installs and returns a fresh headless source.
  static std::shared_ptr<HeadlessInput> UseHeadless();
  // Reads the source; the FramePhase::Input system.
  static void Update();
  static void Reset();

 private:
  static bool Valid(int b) { return b >= 0 && b < kButtons; }
  static size_t Index(Key k) { return static_cast<size_t>(k) < static_cast<size_t>(Key::Count) ? static_cast<size_t>(k) : 0; }

  static InputFrameState& state();
  static inline std::shared_ptr<InputSource> source_;
};

}  // namespace Engine
