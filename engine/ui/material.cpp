/*
 * Keeps the property names of each material effect, the values of one material, and a process-wide
 * registry of shared materials. Setting or getting by name searches the effect's property table,
 * and the position found there is the slot in the value array. A successful set also takes a fresh
 * version number, so anything cached under the old version no longer matches. Library lookups try
 * registered names first, then effect names, whose shared materials are built on first request.
 */
#include "engine/ui/material.h"

#include <atomic>
#include <unordered_map>

#include "engine/core/log.h"

namespace Engine {
namespace {

struct EffectProperties {
  std::array<std::string_view, Material::kMaxFloats> Floats;
  int FloatCount;
  std::array<std::string_view, Material::kMaxColors> Colors;
  int ColorCount;
};

// The order of names is the slot order that FloatAt and ColorAt read, and it differs by effect:
// _TopColor is slot 1 in Gradient but slot 3 in TintRegions. Default and GreyScale both end at
// kDefault, which has _Color alone.
const EffectProperties& PropertiesOf(MaterialEffect e) {
  static const EffectProperties kDefault{{}, 0, {"_Color"}, 1};
  static const EffectProperties kSheen{{"_Width", "_Strength", "_Theta", "_PosX", "_PosY"}, 5, {"_Color"}, 1};
  static const EffectProperties kGradient{{}, 0, {"_Color", "_TopColor", "_BottomColor"}, 3};
  static const EffectProperties kTint{
      {}, 0, {"_Color", "_HairColor", "_SkinColor", "_TopColor", "_LegsColor", "_ShoesColor"}, 6};
  switch (e) {
    case MaterialEffect::Sheen: return kSheen;
    case MaterialEffect::Gradient: return kGradient;
    case MaterialEffect::TintRegions: return kTint;
    default: return kDefault;
  }
}

}  // namespace

uint64_t Material::NextMaterialVersion() {
  static std::atomic<uint64_t> next{1};
  // Relaxed order is enough, because callers need distinct numbers and no ordering of other
  // memory.
  return next.fetch_add(1, std::memory_order_relaxed);
}

Material::Material(MaterialEffect effect, std::string name) : effect_(effect), name_(std::move(name)) {
  if (name_.empty()) name_ = std::string(EnumName(effect));
  // White is neutral when multiplied, so a new material shows no tint until a colour is set.
  colors_.fill(Color::White());
  if (effect == MaterialEffect::Sheen) {
    floats_ = {0.2f, 0.6f, 30.f, -1.f, 0.5f};  // a soft band, parked left of the widget
  }
}

std::shared_ptr<Material> Material::Create(MaterialEffect effect, std::string name) {
  return std::make_shared<Material>(effect, std::move(name));
}

int Material::FloatIndex(std::string_view property) const {
  const auto& p = PropertiesOf(effect_);
  for (int i = 0; i < p.FloatCount; ++i)
    if (p.Floats[static_cast<size_t>(i)] == property) return i;
  return -1;
}

int Material::ColorIndex(std::string_view property) const {
  const auto& p = PropertiesOf(effect_);
  for (int i = 0; i < p.ColorCount; ++i)
    if (p.Colors[static_cast<size_t>(i)] == property) return i;
  return -1;
}

bool Material::SetFloat(std::string_view property, float value) {
  const int i = FloatIndex(property);
  if (i < 0) {
    Log::Warning(fmt::format("Material {} has no float property {}", name_, property));
    return false;
  }
  floats_[static_cast<size_t>(i)] = value;
  // Renewed even when the new value equals the old one.
  version_ = NextMaterialVersion();
  return true;
}

float Material::GetFloat(std::string_view property) const {
  const int i = FloatIndex(property);
  return i < 0 ? 0.f : floats_[static_cast<size_t>(i)];
}

bool Material::SetColor(std::string_view property, Color value) {
  const int i = ColorIndex(property);
  if (i < 0) {
    Log::Warning(fmt::format("Material {} has no colour property {}", name_, property));
    return false;
  }
  colors_[static_cast<size_t>(i)] = value;
  version_ = NextMaterialVersion();
  return true;
}

Color Material::GetColor(std::string_view property) const {
  const int i = ColorIndex(property);
  return i < 0 ? Color::White() : colors_[static_cast<size_t>(i)];
}

int Material::FloatCount(MaterialEffect e) { return PropertiesOf(e).FloatCount; }
int Material::ColorCount(MaterialEffect e) { return PropertiesOf(e).ColorCount; }
std::string_view Material::FloatName(MaterialEffect e, int i) { return PropertiesOf(e).Floats[static_cast<size_t>(i)]; }
std::string_view Material::ColorName(MaterialEffect e, int i) { return PropertiesOf(e).Colors[static_cast<size_t>(i)]; }

namespace {
std::unordered_map<std::string, MaterialPtr>& Registry() {
  static std::unordered_map<std::string, MaterialPtr> r;
  return r;
}
}  // namespace

void MaterialLibrary::Register(std::string name, MaterialPtr material) { Registry()[std::move(name)] = std::move(material); }

MaterialPtr MaterialLibrary::Find(std::string_view name) {
  auto it = Registry().find(std::string(name));
  if (it != Registry().end()) return it->second;
  // A material registered under an effect's plain name is found above and hides the built-in one,
  // which is stored under a separate "builtin:" key.
  if (MaterialEffect effect{}; EnumParse(name, effect)) return Shared(effect);
  return nullptr;
}

MaterialPtr MaterialLibrary::Shared(MaterialEffect effect) {
  const std::string key = "builtin:" + std::string(EnumName(effect));
  // The reference is the map's own entry, so filling it here also stores the material for later
  // calls.
  auto& slot = Registry()[key];
  if (!slot) slot = Material::Create(effect);
  return slot;
}

// Materials held elsewhere live on through their shared pointers, but the next Shared call builds
// a new object.
void MaterialLibrary::Clear() { Registry().clear(); }

}  // namespace Engine
