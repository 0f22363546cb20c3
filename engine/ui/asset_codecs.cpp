/*
 * Turns sprite, material and font references into JSON and back by name. Each Read takes null as
 * an empty reference, rejects any other non-string, and looks the name up in its library. A wrong
 * type or an unknown name is reported through the context and leaves the caller's value as it was.
 * Each Write emits the held asset's name, or null for an empty reference.
 */
#include "engine/ui/asset_codecs.h"

namespace Engine::Fields {

bool Codec<SpritePtr>::Read(const Json& j, SpritePtr& out, ReadContext& ctx, std::string_view path) {
  if (j.is_null()) {
    out.reset();
    return true;
  }
  if (!j.is_string()) {
    ctx.Fail(path, "expected a sprite name");
    return false;
  }
  SpritePtr s = SpriteLibrary::FindSprite(j.get_ref<const std::string&>());
  if (!s) {
    ctx.Fail(path, "no sprite named \"" + j.get<std::string>() + "\"");
    return false;
  }
  out = std::move(s);
  return true;
}
void Codec<SpritePtr>::Write(const SpritePtr& v, Json& out, const WriteOptions&) {
  out = v ? Json(v->Name) : Json(nullptr);
}

bool Codec<MaterialPtr>::Read(const Json& j, MaterialPtr& out, ReadContext& ctx, std::string_view path) {
  if (j.is_null()) {
    out.reset();
    return true;
  }
  if (!j.is_string()) {
    ctx.Fail(path, "expected a material name");
    return false;
  }
  MaterialPtr m = MaterialLibrary::Find(j.get_ref<const std::string&>());
  if (!m) {
    ctx.Fail(path, "no material named \"" + j.get<std::string>() + "\"");
    return false;
  }
  out = std::move(m);
  return true;
}
void Codec<MaterialPtr>::Write(const MaterialPtr& v, Json& out, const WriteOptions&) {
  out = v ? Json(v->Name()) : Json(nullptr);
}

bool Codec<FontPtr>::Read(const Json& j, FontPtr& out, ReadContext& ctx, std::string_view path) {
  if (j.is_null()) {
    out.reset();
    return true;
  }
  if (!j.is_string()) {
    ctx.Fail(path, "expected a font name");
    return false;
  }
  const auto& name = j.get_ref<const std::string&>();
  // "Default" bypasses Find and goes to the library's default face, which is registered on first
  // use, so this name resolves even before any font was registered.
  FontPtr f = name == "Default" ? FontLibrary::Default() : FontLibrary::Find(name);
  if (!f) {
    ctx.Fail(path, "no font named \"" + name + "\"");
    return false;
  }
  out = std::move(f);
  return true;
}
void Codec<FontPtr>::Write(const FontPtr& v, Json& out, const WriteOptions&) {
  out = v ? Json(v->Name) : Json(nullptr);
}

}  // namespace Engine::Fields
