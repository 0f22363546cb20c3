#pragma once
// JSON forms of the math types: [x, y] or {"x":..,"y":..} for vectors;
// "#RRGGBB", "#RRGGBBAA", [r, g, b, a] (0..1) or {"r":..} for colours.
#include "engine/core/math.h"
#include "engine/fields/json_fields.h"

namespace Engine::Fields {

template <>
struct Codec<Vector2> {
  static bool Read(const Json& j, Vector2& out, ReadContext& ctx, std::string_view path);
  static void Write(const Vector2& v, Json& out, const WriteOptions&);
};

template <>
struct Codec<Vector3> {
  static bool Read(const Json& j, Vector3& out, ReadContext& ctx, std::string_view path);
  static void Write(const Vector3& v, Json& out, const WriteOptions&);
};

template <>
struct Codec<Color> {
  static bool Read(const Json& j, Color& out, ReadContext& ctx, std::string_view path);
  static void Write(const Color& c, Json& out, const WriteOptions&);
};

// "#RRGGBB" or "#RRGGBBAA" (the '#' optional).
bool ParseHexColor(std::string_view text, Color& out);

}  // namespace Engine::Fields
