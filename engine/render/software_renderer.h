#pragma once
// Rasterizes the UI mesh into an RGBA8 image the size of the screen: textured
// triangles with straight-alpha blending, clip rects and the material effects
// computed per pixel. The image is kept from frame to frame, and only the part
// of the screen where the mesh changed is drawn again: every shape (quad or
// triangle) that differs from the last frame's at the same place in the draw
// order, or sits in a batch whose texture, material or clip changed, marks
// where it was and where it is now; pixels outside those marks would come out
// the same as last frame.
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
  // Off: every frame is drawn whole (benchmarks compare the two).
  bool RedrawChangesOnly = true;

  // The pixels drawn by the last frame, y up from the bottom-left; empty
  // when nothing changed.
  struct PixelBox {
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    bool Empty() const { return X1 <= X0 || Y1 <= Y0; }
    int64_t Area() const { return Empty() ? 0 : int64_t{X1 - X0} * (Y1 - Y0); }
  };
  const PixelBox& LastRedrawn() const { return redrawn_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Rows from the top, 4 bytes a pixel.
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  // Screen coordinates (y up from the bottom-left), as laid out.
  Color PixelAt(int x, int yUp) const;
  // Writes the last frame as a PNG; false (and a log line) on failure.
  bool SavePng(const std::string& path) const;

 private:
  // What a batch drew with, to tell whether it would draw the same again.
  struct DrawnBatch {
    UiBatch Batch;
    uint64_t TexVersion = 0;
    uint64_t MatVersion = 0;
  };

  void Resize(int w, int h);
  PixelBox ChangedPixels(const UiMesh& mesh) const;
  PixelBox BatchBox(const std::vector<UiVertex>& vertices, const UiBatch& batch) const;
  PixelBox RangeBox(const std::vector<UiVertex>& vertices, const UiBatch& batch, uint32_t first, uint32_t count) const;
  void Remember(const UiMesh& mesh);
  void DrawBatch(const UiMesh& mesh, const UiBatch& batch);
  int fixedWidth_ = 0, fixedHeight_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  // The last frame drawn, in reused buffers.
  bool havePrevious_ = false;
  uint8_t previousClear_[3] = {0, 0, 0};
  std::vector<UiVertex> previousVertices_;
  std::vector<DrawnBatch> previousBatches_;
  PixelBox redrawn_;   // this frame's region: every batch is drawn clamped to it
};

}  // namespace Engine
