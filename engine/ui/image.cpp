/*
 * Turns an image's sprite, tint and fill settings into triangles for a MeshWriter. Populate first
 * fits the draw rect, then takes one of three paths: nine cells, a partial fill, or a single quad.
 * Positions are y up while V grows downward, so V0 belongs to a rect's top edge and V1 to its
 * bottom; the sliced and filled paths depend on that pairing.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/rect_math.h"

namespace Engine {
namespace {

struct Uv {
  float U0 = 0, V0 = 0, U1 = 1, V1 = 1;
};

// Region is in texture pixels, so dividing by the texture size gives 0..1 coordinates. Without a
// usable texture the 0..1 defaults come back and nothing is divided.
Uv SpriteUv(const Sprite* s) {
  if (!s || !s->Tex || !s->Tex->IsValid()) return {};
  const float w = static_cast<float>(s->Tex->Width), h = static_cast<float>(s->Tex->Height);
  return {s->Region.X / w, s->Region.Y / h, (s->Region.X + s->Region.Width) / w, (s->Region.Y + s->Region.Height) / h};
}

const Texture* TextureOf(const Sprite* s) {
  return s && s->Tex && s->Tex->IsValid() ? s->Tex.get() : nullptr;
}

}  // namespace

void Image::SetNativeSize() {
  const SpritePtr& s = ActiveSprite();
  if (!s || !GetSceneObject()) return;
  RectMath::SetSizeWithCurrentAnchors(*GetSceneObject(), s->Size());
}

Rect Image::DrawRect(const Rect& local) const {
  const SpritePtr& s = ActiveSprite();
  // The region and height checks come before the divisions below; a rect of zero height is
  // returned as it is.
  if (!PreserveAspect || !s || s->Region.Width <= 0 || s->Region.Height <= 0 || local.height <= 0) return local;
  const float spriteAspect = s->Aspect();
  const float rectAspect = local.width / local.height;
  Rect r = local;
  // A sprite of aspect 2 in a 100x100 rect is limited by the width: the height becomes 50 and y
  // moves up 25 to centre it.
  if (spriteAspect > rectAspect) {
    r.height = local.width / spriteAspect;
    r.y = local.y + (local.height - r.height) * 0.5f;
  } else {
    r.width = local.height * spriteAspect;
    r.x = local.x + (local.width - r.width) * 0.5f;
  }
  return r;
}

void Image::Populate(MeshWriter& w) {
  const Sprite* s = ActiveSprite().get();
  const Engine::Color c = DrawColor();
  if (c.a * w.Alpha <= 0) return;
  const Rect r = DrawRect(w.LocalRect);
  if (r.width <= 0 || r.height <= 0) return;
  w.Use(TextureOf(s));
  // Slicing needs both a texture and a border; without them a Sliced image falls through to the
  // plain quad.
  if (Type == ImageType::Sliced && s && !s->Border.IsZero() && TextureOf(s)) {
    PopulateSliced(w, r, *s, c);
  } else if (Type == ImageType::Filled) {
    PopulateFilled(w, r, c);
  } else {
    const Uv uv = SpriteUv(s);
    w.Quad(r, uv.U0, uv.V0, uv.U1, uv.V1, c);
  }
}

void Image::PopulateSliced(MeshWriter& w, const Rect& r, const Sprite& s, Engine::Color c) {
  const Uv uv = SpriteUv(&s);
  const float tw = static_cast<float>(s.Tex->Width), th = static_cast<float>(s.Tex->Height);
  // The multiplier divides the borders, so 2 draws a 20-pixel border 10 units wide; zero or less
  // counts as 1.
  const float mult = PixelsPerUnitMultiplier > 0 ? PixelsPerUnitMultiplier : 1;
  float l = s.Border.Left / mult, rt = s.Border.Right / mult, b = s.Border.Bottom / mult, t = s.Border.Top / mult;
  // Borders wider than the rect shrink together so the corners still meet.
  if (l + rt > r.width && l + rt > 0) {
    const float k = r.width / (l + rt);
    l *= k;
    rt *= k;
  }
  if (b + t > r.height && b + t > 0) {
    const float k = r.height / (b + t);
    b *= k;
    t *= k;
  }
  const std::array<float, 4> xs{r.x, r.x + l, r.XMax() - rt, r.XMax()};
  // The texture cuts use the unscaled borders, so a shrunken corner squeezes its whole artwork
  // instead of cropping it.
  const std::array<float, 4> us{uv.U0, uv.U0 + s.Border.Left / tw, uv.U1 - s.Border.Right / tw, uv.U1};
  const std::array<float, 4> ys{r.y, r.y + b, r.YMax() - t, r.YMax()};  // bottom to top
  const std::array<float, 4> vs{uv.V1, uv.V1 - s.Border.Bottom / th, uv.V0 + s.Border.Top / th, uv.V0};
  for (int yi = 0; yi < 3; ++yi) {
    for (int xi = 0; xi < 3; ++xi) {
      const Rect cell{xs[xi], ys[yi], xs[xi + 1] - xs[xi], ys[yi + 1] - ys[yi]};
      // Zero borders or a fully squeezed middle leave empty cells, which need no quad.
      if (cell.width <= 0 || cell.height <= 0) continue;
      w.Quad(cell, us[xi], vs[yi + 1], us[xi + 1], vs[yi], c);
    }
  }
}

void Image::PopulateFilled(MeshWriter& w, const Rect& r, Engine::Color c) {
  const Uv uv = SpriteUv(ActiveSprite().get());
  const float f = std::clamp(FillAmount, 0.f, 1.f);
  if (f <= 0) return;
  if (Method == FillMethod::Horizontal) {
    Rect q = r;
    q.width = r.width * f;
    // U is cut by the same fraction as the width, so the sprite is revealed, not squashed: 0.25
    // shows its left quarter at normal scale.
    float u0 = uv.U0, u1 = uv.U0 + (uv.U1 - uv.U0) * f;
    if (Origin == FillOrigin::Origin1) {  // from the right
      q.x = r.XMax() - q.width;
      u0 = uv.U1 - (uv.U1 - uv.U0) * f;
      u1 = uv.U1;
    }
    w.Quad(q, u0, uv.V0, u1, uv.V1, c);
  } else if (Method == FillMethod::Vertical) {
    Rect q = r;
    q.height = r.height * f;
    float v0 = uv.V1 - (uv.V1 - uv.V0) * f, v1 = uv.V1;  // from the bottom
    if (Origin == FillOrigin::Origin1) {                  // from the top
      q.y = r.YMax() - q.height;
      v0 = uv.V0;
      v1 = uv.V0 + (uv.V1 - uv.V0) * f;
    }
    w.Quad(q, uv.U0, v0, uv.U1, v1, c);
  } else {
    PopulateRadial(w, r, uv.U0, uv.V0, uv.U1, uv.V1, c);
  }
}

void Image::PopulateRadial(MeshWriter& w, const Rect& r, float u0, float v0, float u1, float v1, Engine::Color c) {
  const float f = std::clamp(FillAmount, 0.f, 1.f);
  const Vector2 centre = r.Center();
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  static constexpr float kStart[4] = {-90.f, 0.f, 90.f, 180.f};  // bottom, right, top, left
  const float start = kStart[static_cast<int>(Origin) & 3];
  const float dir = FillClockwise ? -1.f : 1.f;
  const float sweep = f * 360.f;
  constexpr float kDeg = 3.14159265358979f / 180.f;

  // Sweep positions (degrees from the start) of the two ends and of every rect
  // corner in between; points between two of them lie on one edge.
  std::array<float, 6> steps{};
  int n = 0;
  steps[n++] = 0;
  // Corner angles depend on the rect's shape: in a 200x100 rect the top right corner lies near
  // 26.6 degrees, not 45.
  const float cornerAngles[4] = {std::atan2(hh, hw) / kDeg, std::atan2(hh, -hw) / kDeg, std::atan2(-hh, -hw) / kDeg,
                                 std::atan2(-hh, hw) / kDeg};
  for (float a : cornerAngles) {
    // On a square, clockwise from the bottom (-90), the corner at -135 becomes 45, and the one at
    // 45 becomes -135, wrapped to 225. A half fill (sweep 180) keeps the corners at 45 and 135,
    // which gives three triangles.
    float s = std::fmod((a - start) * dir, 360.f);
    if (s < 0) s += 360.f;
    if (s > 0 && s < sweep) steps[n++] = s;
  }
  // At most the four corners lie between the ends: a plain insertion sort.
  for (int i = 2; i < n; ++i)
    for (int k = i; k > 1 && steps[k - 1] > steps[k]; --k) std::swap(steps[k - 1], steps[k]);
  steps[n++] = sweep;

  auto boundary = [&](float s) {
    const float a = (start + dir * s) * kDeg;
    const float cx = std::cos(a), cy = std::sin(a);
    // The ray from the centre leaves the rect at the nearer of its crossings with the vertical and
    // horizontal edges. A near-zero cosine or sine means that pair is not met, and it must not
    // become a divisor.
    float t = 1e30f;
    if (std::fabs(cx) > 1e-6f) t = std::min(t, hw / std::fabs(cx));
    if (std::fabs(cy) > 1e-6f) t = std::min(t, hh / std::fabs(cy));
    return Vector2{centre.x + cx * t, centre.y + cy * t};
  };
  auto vertex = [&](Vector2 p) {
    const float u = u0 + (p.x - r.x) / r.width * (u1 - u0);
    const float v = v0 + (r.YMax() - p.y) / r.height * (v1 - v0);
    return w.Vertex(p, {u, v}, c);
  };
  const UiVertex mid = vertex(centre);
  for (int i = 0; i + 1 < n; ++i) {
    if (steps[i + 1] - steps[i] <= 1e-4f) continue;
    w.Triangle(mid, vertex(boundary(steps[i])), vertex(boundary(steps[i + 1])));
  }
}

}  // namespace Engine
