/*
 * Paints the overlay sprites pixel by pixel: each Fill callback sets a colour and returns how much
 * of the pixel the shape covers, mostly from a signed distance that is negative inside. Successive
 * fills on one canvas stack, so the first is the backmost layer. The parameterless sprite
 * functions paint once on the first call and hand out the same sprite afterwards, while
 * VerticalGradient paints a new one per call because its colours vary. Skin lets a loaded package
 * sprite replace the painted one.
 */
#include "screens/overlays/overlay_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/painting.h"

namespace Scripts::UI::OverlayArt {

namespace {

using Engine::Color;

using Engine::Painting::Canvas;
using Engine::Painting::Coverage;
using Engine::Painting::RoundedBoxDistance;

// Signed distance to a closed polygon (negative inside).
template <size_t N>
float PolygonDistance(const float (&v)[N][2], float px, float py) {
  float d = (px - v[0][0]) * (px - v[0][0]) + (py - v[0][1]) * (py - v[0][1]);
  float sign = 1;
  for (size_t i = 0, j = N - 1; i < N; j = i, ++i) {
    const float ex = v[j][0] - v[i][0], ey = v[j][1] - v[i][1];
    const float wx = px - v[i][0], wy = py - v[i][1];
    // Clamping keeps the nearest point on the edge's segment; without it, points past a corner
    // would measure to the endless line.
    const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.f, 1.f);
    const float bx = wx - ex * t, by = wy - ey * t;
    d = std::min(d, bx * bx + by * by);
    // Each edge crossed by a horizontal ray from the point flips the sign, so an odd number of
    // crossings leaves it negative, meaning inside.
    const bool c1 = py >= v[i][1], c2 = py < v[j][1], c3 = ex * wy > ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

// Smoothstep: 0 at e0 and below, 1 at e1 and above, with flat ends. e0 must differ from e1, since
// their difference divides.
float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
  return t * t * (3 - 2 * t);
}

Engine::SpritePtr Make(const Canvas& c, std::string name, Engine::SpriteBorder border = {}) {
  auto sprite = Engine::Sprite::FromTexture(name, c.ToTexture(name), border);
  sprite->PixelsPerUnit = 100;
  return sprite;
}

}  // namespace

Engine::SpritePtr RoundedRect() {
  static Engine::SpritePtr sprite = [] {
    Canvas c(96, 96);
    c.Fill([](float x, float y, Color& col) {
      col = Color::White();
      return Coverage(RoundedBoxDistance(x, y, 48, 48, 48, 48, 32));
    });
    return Make(c, "Overlay_RoundedRect", {34, 34, 34, 34});
  }();
  return sprite;
}

Engine::SpritePtr ButtonFace() {
  static Engine::SpritePtr sprite = [] {
    const int w = 120, h = 132, lip = 14;
    Canvas c(w, h);
    // The lip: the whole shape, darker.
    c.Fill([&](float x, float y, Color& col) {
      col = Color(0.68f, 0.68f, 0.68f, 1);
      return Coverage(RoundedBoxDistance(x, y, w / 2.f, h / 2.f, w / 2.f, h / 2.f, 40));
    });
    // The face above it, light at the top.
    c.Fill([&](float x, float y, Color& col) {
      // Goes from 1.0 at the top to 0.9 at y = 118, the face's lower edge; half way, at 59, it is
      // 0.95.
      const float shade = 1.0f - 0.1f * Smooth(0, h - lip, y);
      col = Color(shade, shade, shade, 1);
      const float fh = (h - lip) / 2.f;
      return Coverage(RoundedBoxDistance(x, y, w / 2.f, fh, w / 2.f, fh, 40));
    });
    // A soft gloss band near the top.
    c.Fill([&](float x, float y, Color& col) {
      col = Color(1, 1, 1, 0.35f);
      return Coverage(RoundedBoxDistance(x, y, w / 2.f, 26, w / 2.f - 16, 10, 10));
    });
    // The 56 border clears the lower corners: the face's curve begins 54 pixels above the bottom,
    // 14 of lip plus the radius of 40.
    return Make(c, "Overlay_ButtonFace", {44, 56, 44, 44});
  }();
  return sprite;
}

Engine::SpritePtr Shadow() {
  static Engine::SpritePtr sprite = [] {
    Canvas c(160, 160);
    c.Fill([](float x, float y, Color& col) {
      col = Color(1, 1, 1, 1);
      const float d = RoundedBoxDistance(x, y, 80, 80, 56, 56, 40);
      return 1 - Smooth(-14, 22, d);
    });
    return Make(c, "Overlay_Shadow", {78, 78, 78, 78});
  }();
  return sprite;
}

Engine::SpritePtr Circle() {
  static Engine::SpritePtr sprite = [] {
    Canvas c(128, 128);
    c.Fill([](float x, float y, Color& col) {
      col = Color::White();
      return Coverage(std::hypot(x - 64, y - 64) - 63);
    });
    return Make(c, "Overlay_Circle");
  }();
  return sprite;
}

Engine::SpritePtr VerticalGradient(Color top, Color bottom) {
  Canvas c(4, 256);
  c.Fill([&](float, float y, Color& col) {
    col = Color::Lerp(top, bottom, Smooth(0, 256, y));
    return 1.f;
  });
  return Make(c, "Overlay_Gradient");
}

Engine::SpritePtr HouseLogo() {
  static Engine::SpritePtr sprite = [] {
    const int s = 360;
    Canvas c(s, s);
    // A rounded pentagon: the skeleton below, grown by its corner radius.
    const float skeleton[5][2] = {{180, 84}, {282, 186}, {282, 298}, {78, 298}, {78, 186}};
    // Subtracting 32 rounds the corners and moves the outline out by as much, so the base at y =
    // 298 ends at 330; a grow of 18 makes the rim.
    auto house = [&](float x, float y, float grow) { return PolygonDistance(skeleton, x, y) - 32 - grow; };
    // Shadow, white rim, gold body, darker base, white play button.
    c.Fill([&](float x, float y, Color& col) {
      col = Color(0x1B / 255.f, 0x2A / 255.f, 0x4A / 255.f, 0.28f);
      return 1 - Smooth(-6, 10, house(x, y - 10, 18));
    });
    c.Fill([&](float x, float y, Color& col) {
      col = Color::White();
      return Coverage(house(x, y, 18));
    });
    c.Fill([&](float x, float y, Color& col) {
      col = Color::Lerp(Palette::GoldLight, Palette::Gold, Smooth(40, 330, y));
      return Coverage(house(x, y, 0));
    });
    c.Fill([&](float x, float y, Color& col) {
      col = Palette::Red;
      return Coverage(RoundedBoxDistance(x, y, 180, 252, 76, 54, 24));
    });
    c.Fill([&](float x, float y, Color& col) {
      col = Color::White();
      // Play triangle pointing right, centred in the screen.
      const float px = x - 186, py = y - 252;
      // The slanted sides meet at px = 28 and the flat side lies at px = -26, where the half
      // height is about 31.
      const float d = std::max({-px - 26, (px * 0.5f + std::abs(py) * 0.866f) - 14});
      return Coverage(d);
    });
    return Make(c, "Overlay_HouseLogo");
  }();
  return sprite;
}

Engine::SpritePtr Skin(std::string_view skinName, Engine::SpritePtr fallback) {
  if (Engine::SpritePtr found = Engine::SpriteLibrary::FindSprite(skinName)) return found;
  return fallback;
}

}  // namespace Scripts::UI::OverlayArt
