/*
 * Provides plain float types for points, colours and rectangles, with arithmetic that is done per
 * component and mostly usable in constant expressions. The types are independent values with no
 * shared state, and only Vector2 and Vector3 convert into each other. Inputs are not clamped or
 * checked, so ranges are the caller's concern.
 */
#pragma once
// Small value types shared by layout, tweens and rendering.
#include <cmath>

namespace Engine {

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  // Compares floats exactly, so results of different calculations that differ only by rounding
  // count as unequal.
  constexpr bool operator==(const Vector2&) const = default;
  // Saves the square root when only comparing lengths: (3, 4) gives 25 here and 5 from Magnitude.
  // Compare it with a squared limit.
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Multiplies component by component, not as a dot product: (2, 3) and (4, 5) give (8, 15).
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  // `t` is not clamped, so it can overshoot: from 0 to 10, 0.5 gives 5 and 1.5 gives 15. Easing
  // curves that go past the end rely on nothing being cut off here.
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vector2 can be passed where a Vector3 is expected, with z set to 0. The way
  // back is the explicit XY call, which drops z.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr bool operator==(const Vector3&) const = default;
  constexpr Vector2 XY() const { return {x, y}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
};

// Straight (not premultiplied) RGBA, each channel 0..1.
struct Color {
  // The default is opaque white, which leaves the other colour unchanged in operator*.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  // Tints per channel, alpha included: two alphas of 0.5 give 0.25.
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  // This is transparent black. As Lerp mixes the channels separately, halfway from here to White
  // is grey at half alpha; to fade without darkening, start from the target colour with alpha 0.
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: the lower-left corner (y grows upwards)
  constexpr bool operator==(const Rect&) const = default;
  constexpr float XMax() const { return x + width; }
  constexpr float YMax() const { return y + height; }
  constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // All four edges count as inside, so two rects that touch at x = 10 both contain a point there.
  // A negative width or height contains nothing.
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  // The smallest axis-aligned rect holding the four corners.
  static constexpr Rect BoundsOf(const Vector2 (&corners)[4]) {
    // Starting from a real corner rather than zero keeps the result right when all coordinates are
    // negative. The corners may come in any order: (0, 0), (2, 1), (1, 3), (-1, 2) give x -1, y 0,
    // width 3, height 3.
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (int i = 1; i < 4; ++i) {
      x0 = corners[i].x < x0 ? corners[i].x : x0;
      x1 = corners[i].x > x1 ? corners[i].x : x1;
      y0 = corners[i].y < y0 ? corners[i].y : y0;
      y1 = corners[i].y > y1 ? corners[i].y : y1;
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

}  // namespace Engine
