#pragma once
// Template forms of asset fields: a sprite, material or font is written by name
// and looked up when the template is read (content packages register first).
#include "engine/fields/json_fields.h"
#include "engine/ui/font.h"
#include "engine/ui/material.h"
#include "engine/ui/sprite.h"

namespace Engine::Fields {

template <>
struct Codec<SpritePtr> {
  static bool Read(const Json& j, SpritePtr& out, ReadContext& ctx, std::string_view path);
  static void Write(const SpritePtr& v, Json& out, const WriteOptions&);
};

// A registered material's name, or an effect name for the shared built-in one.
template <>
struct Codec<MaterialPtr> {
  static bool Read(const Json& j, MaterialPtr& out, ReadContext& ctx, std::string_view path);
  static void Write(const MaterialPtr& v, Json& out, const WriteOptions&);
};

template <>
struct Codec<FontPtr> {
  static bool Read(const Json& j, FontPtr& out, ReadContext& ctx, std::string_view path);
  static void Write(const FontPtr& v, Json& out, const WriteOptions&);
};

}  // namespace Engine::Fields
