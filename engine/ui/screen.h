#pragma once
// The screen the UI is laid out on, in pixels (y up from the bottom-left).
// A window renderer sets it from the window; headless runs keep the portrait
// reference size unless a test sets another.
#include "engine/core/math.h"

namespace Engine {

class Screen {
 public:
  static int Width() { return width_; }
  static int Height() { return height_; }
  static void SetSize(int width, int height);
  // The area not covered by notches and system bars; the whole screen by default.
  static Rect SafeArea() { return hasSafeArea_ ? safeArea_ : Rect{0, 0, float(width_), float(height_)}; }
  static void SetSafeArea(Rect area) { safeArea_ = area; hasSafeArea_ = true; }
  static void ClearSafeArea() { hasSafeArea_ = false; }
  static void Reset() { SetSize(1080, 1920); ClearSafeArea(); }

 private:
  static inline int width_ = 1080;
  static inline int height_ = 1920;
  static inline Rect safeArea_{};
  static inline bool hasSafeArea_ = false;
};

inline void Screen::SetSize(int width, int height) {
  width_ = width > 0 ? width : 1;
  height_ = height > 0 ? height : 1;
}

}  // namespace Engine
