#pragma once
// Small sprites painted in code (panels, circles, gradients, simple icons)
// for screens built without art files: coverage from signed distances, a
// float canvas that blends shapes over each other, and a one-pass painter.
// One set for every screen, overlay and the widget gallery.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/sprite.h"

namespace Engine::Painting {

// Coverage of a pixel whose centre lies `distance` pixels outside a shape's
// edge (negative: inside): a one-pixel soft edge.
inline float Coverage(float distance) { return std::clamp(0.5f - distance, 0.f, 1.f); }

// Signed distance to a rounded box centred at (cx, cy) with half size (hx, hy) and corner radius r.
inline float RoundedBoxDistance(float x, float y, float cx, float cy, float hx, float hy, float r) {
  const float qx = std::abs(x - cx) - (hx - r);
  const float qy = std::abs(y - cy) - (hy - r);
  const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

// Straight RGBA in 0..1; shapes are blended source-over, then turned into a
// texture once.
struct Canvas {
  int W, H;
  std::vector<float> Px;
  Canvas(int w, int h) : W(w), H(h), Px(static_cast<size_t>(w) * h * 4, 0) {}

  // Source-over blend of colour `c` with coverage `cov` at pixel (x, y from the top).
  void Blend(int x, int y, Color c, float cov) {
    const float a = std::clamp(c.a * cov, 0.f, 1.f);
    if (a <= 0) return;
    float* p = &Px[(static_cast<size_t>(y) * W + x) * 4];
    const float outA = a + p[3] * (1 - a);
    for (int i = 0; i < 3; ++i) {
      const float src = i == 0 ? c.r : (i == 1 ? c.g : c.b);
      p[i] = outA > 0 ? (src * a + p[i] * p[3] * (1 - a)) / outA : 0;
    }
    p[3] = outA;
  }
  // `shade(x, y, colour)` at each pixel centre (pixels, y down) returns the coverage.
  template <class Shade>
  void Fill(Shade&& shade) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        Color c;
        const float cov = shade(x + 0.5f, y + 0.5f, c);
        Blend(x, y, c, cov);
      }
  }
  std::shared_ptr<Texture> ToTexture(std::string name) const {
    std::vector<uint8_t> rgba(Px.size());
    for (size_t i = 0; i < Px.size(); ++i) rgba[i] = static_cast<uint8_t>(std::lround(std::clamp(Px[i], 0.f, 1.f) * 255));
    return Texture::Create(std::move(name), W, H, std::move(rgba));
  }
};

// One colour per pixel from `fn(x, y)`, x and y in 0..1 at pixel centres, y down.
inline std::shared_ptr<Texture> PaintTexture(const std::string& name, int w, int h,
                                             const std::function<Color(float x, float y)>& fn) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color c = fn((x + 0.5f) / w, (y + 0.5f) / h);
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = to8(c.r);
      p[1] = to8(c.g);
      p[2] = to8(c.b);
      p[3] = to8(c.a);
    }
  return Texture::Create(name, w, h, std::move(px));
}

}  // namespace Engine::Painting
