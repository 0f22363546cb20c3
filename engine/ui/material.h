#pragma once
// Materials: a closed set of effects, each with named float and colour
// properties, that every renderer implements.
//   Default       the sprite times the vertex colour
//   GreyScale     luminance of the result
//   Sheen         a bright band sweeping across: _Width, _Strength, _Theta (degrees), _PosX, _PosY
//   Gradient      vertical blend: _TopColor, _BottomColor multiply the sprite
//   TintRegions   avatar parts: pixels keyed red, green, blue, yellow and magenta take
//                 _HairColor, _SkinColor, _TopColor, _LegsColor and _ShoesColor, shaded
//                 by the key's brightness; other pixels stay as they are
// Every effect also has "_Color", multiplied into the result (fades).
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/fields/enum_names.h"

namespace Engine {

enum class MaterialEffect { Default, GreyScale, Sheen, Gradient, TintRegions };
VH_ENUM_NAMES(MaterialEffect, Default, GreyScale, Sheen, Gradient, TintRegions)

class Material {
 public:
  static constexpr int kMaxFloats = 5;
  static constexpr int kMaxColors = 6;

  explicit Material(MaterialEffect effect, std::string name = {});
  static std::shared_ptr<Material> Create(MaterialEffect effect, std::string name = {});
  // An independent copy (a per-widget instance of a shared material).
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

  MaterialEffect Effect() const { return effect_; }
  const std::string& Name() const { return name_; }

  bool HasFloat(std::string_view property) const { return FloatIndex(property) >= 0; }
  bool HasColor(std::string_view property) const { return ColorIndex(property) >= 0; }
  // Unknown property names log a warning and change nothing (false / default).
  bool SetFloat(std::string_view property, float value);
  float GetFloat(std::string_view property) const;
  bool SetColor(std::string_view property, Color value);
  Color GetColor(std::string_view property) const;

  // Fast access for renderers, by index in the effect's property list.
  float FloatAt(int i) const { return floats_[static_cast<size_t>(i)]; }
  Color ColorAt(int i) const { return colors_[static_cast<size_t>(i)]; }
  static int FloatCount(MaterialEffect effect);
  static int ColorCount(MaterialEffect effect);
  static std::string_view FloatName(MaterialEffect effect, int i);
  static std::string_view ColorName(MaterialEffect effect, int i);

  // Renewed on every change, from a counter shared by all materials, so a
  // material and its version name one set of values (a copy keeps them).
  uint64_t Version() const { return version_; }

 private:
  int FloatIndex(std::string_view property) const;
  int ColorIndex(std::string_view property) const;

  MaterialEffect effect_;
  std::string name_;
  std::array<float, kMaxFloats> floats_{};
  std::array<Color, kMaxColors> colors_{};
  uint64_t version_ = NextMaterialVersion();
  static uint64_t NextMaterialVersion();
};

using MaterialPtr = std::shared_ptr<Material>;

// Shared materials by name ("GreyScale" and the other effect names are built in).
class MaterialLibrary {
 public:
  static void Register(std::string name, MaterialPtr material);
  // A registered material, else nullptr.
  static MaterialPtr Find(std::string_view name);
  // The shared built-in material of an effect.
  static MaterialPtr Shared(MaterialEffect effect);
  static void Clear();
};

}  // namespace Engine
