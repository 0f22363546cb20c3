#pragma once
// Rasterizes the UI mesh into an RGBA8 image the size of the screen: textured
// triangles with straight-alpha blending, clip rects and the material effects
// computed per pixel.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace Engine {

class SoftwareRenderer : public Renderer {
 public:
  SoftwareRenderer() = default;
  // 0: follow Screen's size each frame.
  SoftwareRenderer(int width, int height) : fixedWidth_(width), fixedHeight_(height) {}

  void Draw(const UiMesh& mesh) override;
  std::string_view Name() const override { return "software"; }

  Color ClearColor{0.1f, 0.1f, 0.12f, 1};
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Rows from the top, 4 bytes a pixel.
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  // Screen coordinates (y up from the bottom-left), as laid out.
  Color PixelAt(int x, int yUp) const;
  // Writes the last frame as a PNG; false (and a log line) on failure.
  bool SavePng(const std::string& path) const;

 private:
  void Resize(int w, int h);
  void DrawBatch(const UiMesh& mesh, const UiBatch& batch);
  int fixedWidth_ = 0, fixedHeight_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace Engine
