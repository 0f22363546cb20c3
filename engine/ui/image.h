#pragma once
// Image: a sprite (or a plain colour) in the widget's rect, drawn simple,
// nine-sliced, or filled horizontally, vertically or radially.
#include "engine/fields/enum_names.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace Engine {

enum class ImageType { Simple, Sliced, Filled };
VH_ENUM_NAMES(ImageType, Simple, Sliced, Filled)
enum class FillMethod { Horizontal, Vertical, Radial360 };
VH_ENUM_NAMES(FillMethod, Horizontal, Vertical, Radial360)
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
// Radial: 0 bottom, 1 right, 2 top, 3 left (where the sweep starts).
enum class FillOrigin { Origin0, Origin1, Origin2, Origin3 };
VH_ENUM_NAMES(FillOrigin, Origin0, Origin1, Origin2, Origin3)

class Image : public Graphic {
  VH_COMPONENT(Image, Graphic)

 public:
  SpritePtr SourceSprite;
  ImageType Type = ImageType::Simple;
  FillMethod Method = FillMethod::Horizontal;
  FillOrigin Origin = FillOrigin::Origin0;
  float FillAmount = 1;
  bool FillClockwise = true;
  bool PreserveAspect = false;
  // Multiplies the nine-slice borders (1: one sprite pixel per unit).
  float PixelsPerUnitMultiplier = 1;
  VH_FIELDS(Image, SourceSprite, Type, Method, Origin, FillAmount, FillClockwise, PreserveAspect, PixelsPerUnitMultiplier)

  // Shown instead of SourceSprite while set (a button's pressed sprite).
  SpritePtr OverrideSprite;
  const SpritePtr& ActiveSprite() const { return OverrideSprite ? OverrideSprite : SourceSprite; }
  void SetSprite(SpritePtr s) { SourceSprite = std::move(s); }
  void SetFillAmount(float f) { FillAmount = f < 0 ? 0 : (f > 1 ? 1 : f); }
  // Sizes the rect to the sprite's pixel size.
  void SetNativeSize();

  void Populate(MeshWriter& w) override;

  // The rect the sprite actually covers (preserve-aspect letterboxing), in local space.
  Rect DrawRect(const Rect& local) const;

 private:
  void PopulateSliced(MeshWriter& w, const Rect& r, const Sprite& s, Engine::Color c);
  void PopulateFilled(MeshWriter& w, const Rect& r, Engine::Color c);
  void PopulateRadial(MeshWriter& w, const Rect& r, float u0, float v0, float u1, float v1, Engine::Color c);
};

}  // namespace Engine
