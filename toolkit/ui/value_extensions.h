/*
 * Small stateless helpers for vectors and colours, plus declarations of helpers that act on UI
 * objects. The vector and colour functions take values and return new ones, so the caller must use
 * the result. Those taking a pointer change the object in place.
 */
#pragma once
// Vector, colour and canvas-group shortcuts.
#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace Engine {
class Image;
class CanvasGroup;
class ScrollView;
}  // namespace Engine

namespace Scripts::Orrindale {

class VectorExtensions {
 public:
  static Engine::Vector2 GetDirectionTo(Engine::Vector2 a, Engine::Vector2 b) { return Normalised(b - a); }
  static Engine::Vector3 GetDirectionTo(Engine::Vector3 a, Engine::Vector3 b) { return Normalised(b - a); }
  static float GetDistanceTo(Engine::Vector2 a, Engine::Vector2 b) { return (b - a).Magnitude(); }
  // Takes the root of GetSqrDistanceTo. For comparing distances the squared form gives the same
  // order without the root.
  static float GetDistanceTo(Engine::Vector3 a, Engine::Vector3 b) { return std::sqrt(GetSqrDistanceTo(a, b)); }
  static float GetSqrDistanceTo(Engine::Vector2 a, Engine::Vector2 b) { return (b - a).SqrMagnitude(); }
  static float GetSqrDistanceTo(Engine::Vector3 a, Engine::Vector3 b) {
    const Engine::Vector3 d = b - a;
    return d.x * d.x + d.y * d.y + d.z * d.z;
  }
  // Drops the height and moves z into y, so (1, 2, 3) becomes (1, 3).
  static Engine::Vector2 XZ(Engine::Vector3 v) { return {v.x, v.z}; }
  static Engine::Vector2 SetX(Engine::Vector2 v, float x) { return {x, v.y}; }
  static Engine::Vector2 SetY(Engine::Vector2 v, float y) { return {v.x, y}; }
  static Engine::Vector3 SetX(Engine::Vector3 v, float x) { return {x, v.y, v.z}; }
  static Engine::Vector3 SetY(Engine::Vector3 v, float y) { return {v.x, y, v.z}; }
  static Engine::Vector3 SetZ(Engine::Vector3 v, float z) { return {v.x, v.y, z}; }
  static Engine::Vector2 AddX(Engine::Vector2 v, float x) { return {v.x + x, v.y}; }
  static Engine::Vector2 AddY(Engine::Vector2 v, float y) { return {v.x, v.y + y}; }
  static Engine::Vector3 AddX(Engine::Vector3 v, float x) { return {v.x + x, v.y, v.z}; }
  static Engine::Vector3 AddY(Engine::Vector3 v, float y) { return {v.x, v.y + y, v.z}; }
  static Engine::Vector3 AddZ(Engine::Vector3 v, float z) { return {v.x, v.y, v.z + z}; }
  // Divides component by component with no zero check, so each component of b must be non-zero for
  // a finite result.
  static Engine::Vector2 Divide(Engine::Vector2 a, Engine::Vector2 b) { return {a.x / b.x, a.y / b.y}; }
  static Engine::Vector3 Divide(Engine::Vector3 a, Engine::Vector3 b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
  // Each component between the two bounds, taken in either order.
  static Engine::Vector2 Clamp(Engine::Vector2 v, Engine::Vector2 a, Engine::Vector2 b) {
    return {ClampEither(v.x, a.x, b.x), ClampEither(v.y, a.y, b.y)};
  }
  static Engine::Vector3 Clamp(Engine::Vector3 v, Engine::Vector3 a, Engine::Vector3 b) {
    return {ClampEither(v.x, a.x, b.x), ClampEither(v.y, a.y, b.y), ClampEither(v.z, a.z, b.z)};
  }

 private:
  // std::clamp requires its low bound not to exceed its high one, so the bounds are sorted first.
  // With a = 10 and b = 0, a value of 12 gives 10 and a value of -3 gives 0.
  static float ClampEither(float v, float a, float b) { return std::clamp(v, std::min(a, b), std::max(a, b)); }
  static Engine::Vector2 Normalised(Engine::Vector2 v) {
    const float m = v.Magnitude();
    // Vectors no longer than 1e-5 become zero instead of being divided by a tiny length, so the
    // direction between two coincident points is the zero vector, not NaN. Callers that need a
    // unit vector must handle that case.
    return m > 1e-5f ? v / m : Engine::Vector2{};
  }
  static Engine::Vector3 Normalised(Engine::Vector3 v) {
    const float m = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return m > 1e-5f ? v * (1 / m) : Engine::Vector3{};
  }
};

class ColorExtensions {
 public:
  static Engine::Color SetR(Engine::Color c, float r) { return {r, c.g, c.b, c.a}; }
  static Engine::Color SetG(Engine::Color c, float g) { return {c.r, g, c.b, c.a}; }
  static Engine::Color SetB(Engine::Color c, float b) { return {c.r, c.g, b, c.a}; }
  static Engine::Color SetA(Engine::Color c, float a) { return {c.r, c.g, c.b, a}; }
  // Changes the image's own colour, unlike SetA, which returns a changed copy.
  static void SetAlpha(Engine::Image* image, float a);
  // Compares alpha as well as the three colour channels, each against the same inclusive
  // tolerance. With 0.1, a difference of 0.05 in every channel passes, but 0.2 in a single channel
  // fails. A tolerance of 0 demands equal channels.
  static bool IsRoughlyEqual(Engine::Color a, Engine::Color b, float tolerance) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance &&
           std::fabs(a.a - b.a) <= tolerance;
  }
};

class UiExtensions {
 public:
  static void TotalEnable(Engine::CanvasGroup* group);
  static void TotalDisable(Engine::CanvasGroup* group);
  static void ScrollToTop(Engine::ScrollView* scrollView);
  static void ScrollToBottom(Engine::ScrollView* scrollView);
};

// Build constants.
struct App {
  static constexpr bool IsEditor = false;
  static constexpr bool Android = true;
  static constexpr bool IOS = false;
};

// Markers for the development editor; nothing reads them at run time.
struct DrawIf {
  const char* PropertyName = "";
  const char* Value = "";
};
struct InspectorButton {
  const char* NameOverride = "";
};
struct InspectorReadOnly {};

}  // namespace Scripts::Orrindale
