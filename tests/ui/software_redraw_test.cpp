// The software renderer redraws only where the mesh changed: frame after
// frame, its picture must equal one drawn whole, and a frame that changed
// nothing redraws nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/software_renderer.h"
#include "engine/ui/material.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_mesh.h"

namespace {

using namespace Engine;

// The tests draw a small UiMesh with SoftwareRenderer and look at the pixels and at LastRedrawn,
// the area the last Draw touched. Quad and Triangle append shapes to a mesh, and Fixture::Build
// turns the plain values in Scene into a full mesh. In the comparison test two renderers get the
// same meshes, one of them with RedrawChangesOnly off as the reference. Scene, Fixture and the
// renderers live through a whole test, so a frame is judged against the one before it and the
// order of the steps matters.
constexpr int W = 64, H = 48;

// Use picks the texture, material and clip before the vertices are added, so it must come first.
// The texture's v runs from 1 at r.y to 0 at r.YMax(), while the last vertex pair, the position
// within the quad, runs from 0 to 1 the same way.
void Quad(UiMesh& mesh, Rect r, Color c, const Texture* tex = nullptr, const Material* mat = nullptr,
          const Rect* clip = nullptr) {
  mesh.Use(tex, mat, clip);
  auto v = [&](float x, float y, float u, float uvV, float lx, float ly) {
    return UiVertex{{x, y}, {u, uvV}, c, {lx, ly}};
  };
  mesh.AddQuad(v(r.x, r.y, 0, 1, 0, 0), v(r.x, r.YMax(), 0, 0, 0, 1), v(r.XMax(), r.YMax(), 1, 0, 1, 1),
               v(r.XMax(), r.y, 1, 1, 1, 0));
}

// The vertices go in one at a time through Add, which gives the scene a shape that is not an
// axis-aligned quad. Its texture coordinates are zero because it has no texture.
void Triangle(UiMesh& mesh, Vector2 a, Vector2 b, Vector2 c, Color col) {
  mesh.Use(nullptr, nullptr, nullptr);
  mesh.Add({a, {0, 0}, col, {0, 0}});
  mesh.Add({b, {0, 0}, col, {0, 0}});
  mesh.Add({c, {0, 0}, col, {0, 0}});
}

struct Scene {
  Rect Moving{4, 4, 10, 8};
  Color Tint{0.9f, 0.2f, 0.2f, 0.8f};
  bool WithPopUp = false;
  bool WithTriangle = true;
  Rect ClipRect{30, 10, 20, 20};
  float ScrolledY = 5;
};

// Build hands raw pointers to Tex and Sheen to the mesh, so a Fixture must outlive the meshes it
// builds.
struct Fixture {
  std::shared_ptr<Texture> Tex = Texture::Solid("t", 4, 4, {0.2f, 0.6f, 1, 1});
  std::shared_ptr<Material> Sheen = Material::Create(MaterialEffect::Sheen);

  // The order of the calls is the drawing order. Several colours are translucent, so a redraw that
  // skipped or reordered a layer would show in the blended pixels.
  UiMesh Build(const Scene& s) {
    UiMesh mesh;
    Quad(mesh, {0, 0, W, H}, {1, 1, 1, 0.3f});               // background
    Quad(mesh, s.Moving, s.Tint);                              // a moving widget
    Quad(mesh, {20, 20, 12, 12}, {1, 1, 1, 1}, Tex.get());     // a textured one
    Quad(mesh, {40, 2, 16, 6}, {1, 1, 1, 1}, nullptr, Sheen.get());
    const Rect clip = s.ClipRect;
    Quad(mesh, {32, s.ScrolledY, 14, 30}, {0.3f, 0.9f, 0.3f, 1}, nullptr, nullptr, &clip);  // a scrolled list
    if (s.WithTriangle) Triangle(mesh, {2, 40}, {20, 46}, {12, 30}, {1, 1, 0, 0.7f});
    if (s.WithPopUp) Quad(mesh, {10, 10, 40, 30}, {0, 0, 0, 0.6f});
    return mesh;
  }
};

TEST(SoftwareRedraw, EveryFrameEqualsAWholeRedraw) {
  Fixture f;
  f.Sheen->SetFloat("_Width", 0.3f);
  f.Sheen->SetFloat("_Strength", 0.5f);
  struct Step {
    const char* What;
    std::function<void(Scene&, Fixture&)> Change;
  };
  // The steps pile up on one scene. Moving.x goes from 4 to 11 and then to 61, where 3 of the
  // widget's 10 columns are still inside the width of 64. The list covers y 5 to 35 and, after
  // scrolling, -4 to 26, so in the clip of 10 to 30 the rows from 26 up lose it.
  const std::vector<Step> steps = {
      {"nothing", [](Scene&, Fixture&) {}},
      {"a widget moves", [](Scene& s, Fixture&) { s.Moving.x += 7; }},
      {"it moves off the edge", [](Scene& s, Fixture&) { s.Moving.x = W - 3; }},
      {"its colour changes", [](Scene& s, Fixture&) { s.Tint = {0.1f, 0.1f, 0.9f, 0.5f}; }},
      {"a material value changes",
       [](Scene&, Fixture& fx) { fx.Sheen->SetFloat("_PosX", 0.7f); }},
      {"a texture's pixels change",
       [](Scene&, Fixture& fx) {
         // A pixel takes four bytes, so a step of 4 changes just the first channel. Touch follows
         // the writes, which go straight into the vector.
         for (size_t i = 0; i < fx.Tex->Pixels.size(); i += 4) fx.Tex->Pixels[i] = 250;
         fx.Tex->Touch();
       }},
      {"a pop-up opens above everything", [](Scene& s, Fixture&) { s.WithPopUp = true; }},
      {"the pop-up closes", [](Scene& s, Fixture&) { s.WithPopUp = false; }},
      {"a batch before others goes away", [](Scene& s, Fixture&) { s.WithTriangle = false; }},
      {"the list scrolls inside its clip", [](Scene& s, Fixture&) { s.ScrolledY -= 9; }},
      {"the clip itself moves", [](Scene& s, Fixture&) { s.ClipRect.x -= 6; }},
      {"a batch comes back", [](Scene& s, Fixture&) { s.WithTriangle = true; }},
  };
  SoftwareRenderer partial(W, H), whole(W, H);
  whole.RedrawChangesOnly = false;
  Scene scene;
  for (const Step& step : steps) {
    step.Change(scene, f);
    const UiMesh mesh = f.Build(scene);
    partial.Draw(mesh);
    whole.Draw(mesh);
    // ASSERT stops at the first difference, because later steps build on the same picture and
    // would only repeat the failure.
    ASSERT_EQ(partial.Pixels(), whole.Pixels()) << "after: " << step.What;
  }
}

TEST(SoftwareRedraw, AnUnchangedFrameRedrawsNothingAndASmallChangeLittle) {
  Fixture f;
  SoftwareRenderer r(W, H);
  Scene scene;
  // The mesh is a temporary that is gone after this statement, so the renderer cannot compare the
  // next frame with the caller's old mesh.
  r.Draw(f.Build(scene));
  EXPECT_EQ(r.LastRedrawn().Area(), int64_t{W} * H) << "the first frame is drawn whole";
  r.Draw(f.Build(scene));
  EXPECT_TRUE(r.LastRedrawn().Empty());
  scene.Moving.x += 1;
  r.Draw(f.Build(scene));
  EXPECT_GT(r.LastRedrawn().Area(), 0);
  // The limit is 3072 / 4 = 768 pixels. Moving a 10 x 8 widget by one pixel affects columns 4 to
  // 15, about 11 x 8 = 88 pixels.
  EXPECT_LT(r.LastRedrawn().Area(), int64_t{W} * H / 4);
  // A new clear colour is a whole redraw.
  r.ClearColor = {0.5f, 0, 0, 1};
  r.Draw(f.Build(scene));
  EXPECT_EQ(r.LastRedrawn().Area(), int64_t{W} * H);
}

TEST(SoftwareRedraw, ANewTextureInAFreedTexturesPlaceIsNotTakenForTheOld) {
  SoftwareRenderer r(W, H);
  std::vector<uint8_t> blue(4 * 4 * 4, 0), red(4 * 4 * 4, 0);
  // One loop fills both images: blue and alpha in the first, red and alpha in the second.
  for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255, red[i] = red[i + 3] = 255;
  Texture a;
  a.Width = a.Height = 4;
  a.Pixels = blue;
  UiMesh mesh;
  Quad(mesh, {8, 8, 16, 16}, {1, 1, 1, 1}, &a);
  r.Draw(mesh);
  // Same address, new content: a new texture's version is one no texture had.
  a = Texture{};
  a.Width = a.Height = 4;
  a.Pixels = red;
  // The mesh is not rebuilt, so its vertices and texture pointer are the same as before. Just the
  // texture behind the pointer differs, and that alone must cause a redraw.
  r.Draw(mesh);
  // (16, 16) is the middle of the quad, which spans 8 to 24 both ways.
  EXPECT_GT(r.PixelAt(16, 16).r, 0.9f);
  EXPECT_LT(r.PixelAt(16, 16).b, 0.1f);
}

}  // namespace
