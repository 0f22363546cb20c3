/*
 * Gives vectors and colours their JSON forms: numbers in a list or in an object with named
 * components, and hex text for colours. Each Read copies the current components into a small
 * array, lets ReadFloats update it and assigns the result only on success, so a failed read leaves
 * the value unchanged. Vectors are written as lists and colours as hex text, forms that the
 * matching Read accepts.
 */
#include "engine/fields/math_codecs.h"

#include <cmath>

#include <fmt/format.h>

namespace Engine::Fields {
namespace {

// `out` supplies the starting values and receives the result; `count` must be 2 to 4, with as many
// entries in `names`. `required` limits lists only, while an object may give any subset of the
// components. Null is refused here, unlike for plain numbers.
bool ReadFloats(const Json& j, float* out, int count, const char* const* names, ReadContext& ctx, std::string_view path,
                int required) {
  if (j.is_array()) {
    if (static_cast<int>(j.size()) < required || static_cast<int>(j.size()) > count) {
      ctx.Fail(path, fmt::format("expected {} to {} numbers", required, count));
      return false;
    }
    // Working on a copy keeps `out` whole when a later element is not a number.
    float tmp[4] = {out[0], out[1], count > 2 ? out[2] : 0, count > 3 ? out[3] : 0};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) {
        ctx.Fail(path, "expected numbers");
        return false;
      }
      tmp[i] = j[i].get<float>();
    }
    for (int i = 0; i < count; ++i) out[i] = tmp[i];
    return true;
  }
  if (j.is_object()) {
    float tmp[4] = {out[0], out[1], count > 2 ? out[2] : 0, count > 3 ? out[3] : 0};
    for (int i = 0; i < count; ++i) {
      auto it = j.find(names[i]);
      if (it == j.end()) continue;
      if (!it->is_number()) {
        ctx.Fail(path, fmt::format("'{}' is not a number", names[i]));
        return false;
      }
      tmp[i] = it->get<float>();
    }
    for (int i = 0; i < count; ++i) out[i] = tmp[i];
    return true;
  }
  ctx.Fail(path, std::string("expected a list of numbers, got ") + std::string(Detail::JsonTypeName(j)));
  return false;
}

// The -1 for any other character lets ParseHexColor refuse the text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseHexColor(std::string_view text, Color& out) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return false;
  // Alpha starts at 1, so six digits give an opaque colour: "#FF8000" yields 255/255 = 1, 128/255
  // = about 0.502, 0 and alpha 1.
  float channels[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < text.size() / 2; ++i) {
    const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = Color{channels[0], channels[1], channels[2], channels[3]};
  return true;
}

bool Codec<Vector2>::Read(const Json& j, Vector2& out, ReadContext& ctx, std::string_view path) {
  static const char* const kNames[] = {"x", "y"};
  float v[2] = {out.x, out.y};
  if (!ReadFloats(j, v, 2, kNames, ctx, path, 2)) return false;
  out = {v[0], v[1]};
  return true;
}
void Codec<Vector2>::Write(const Vector2& v, Json& out, const WriteOptions&) { out = Json::array({v.x, v.y}); }

bool Codec<Vector3>::Read(const Json& j, Vector3& out, ReadContext& ctx, std::string_view path) {
  static const char* const kNames[] = {"x", "y", "z"};
  float v[3] = {out.x, out.y, out.z};
  // Two numbers are enough here: [4, 5] sets x and y and keeps the current z.
  if (!ReadFloats(j, v, 3, kNames, ctx, path, 2)) return false;
  out = {v[0], v[1], v[2]};
  return true;
}
void Codec<Vector3>::Write(const Vector3& v, Json& out, const WriteOptions&) { out = Json::array({v.x, v.y, v.z}); }

bool Codec<Color>::Read(const Json& j, Color& out, ReadContext& ctx, std::string_view path) {
  if (j.is_string()) {
    if (ParseHexColor(j.get_ref<const std::string&>(), out)) return true;
    ctx.Fail(path, "expected a colour like #RRGGBB or #RRGGBBAA");
    return false;
  }
  static const char* const kNames[] = {"r", "g", "b", "a"};
  float v[4] = {out.r, out.g, out.b, out.a};
  // A list of three sets alpha to 1 instead of keeping the current one; an object without "a"
  // keeps it.
  if (j.is_array() && j.size() == 3) v[3] = 1;
  if (!ReadFloats(j, v, 4, kNames, ctx, path, 3)) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

void Codec<Color>::Write(const Color& c, Json& out, const WriteOptions&) {
  // Clamps to 0..1 before scaling, so each channel fits two hex digits. 0.5 gives 127.5, which
  // lround turns into 128, written as "80" and read back as about 0.502.
  auto byte = [](float f) { return static_cast<int>(std::lround((f < 0 ? 0 : f > 1 ? 1 : f) * 255.0f)); };
  out = fmt::format("#{:02X}{:02X}{:02X}{:02X}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

}  // namespace Engine::Fields
