#pragma once
// Renderers draw the frame's UI mesh. Null draws nothing (headless runs and
// the server), Software rasterizes into an RGBA image (screenshots, and the
// window's picture), Window shows that image in an SDL2 window with vsync.
#include <memory>
#include <string>

#include "engine/ui/ui_mesh.h"

namespace Engine {

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Draw(const UiMesh& mesh) = 0;
  virtual std::string_view Name() const = 0;
  uint64_t FramesDrawn() const { return frames_; }

 protected:
  uint64_t frames_ = 0;
};

class NullRenderer final : public Renderer {
 public:
  void Draw(const UiMesh&) override { ++frames_; }
  std::string_view Name() const override { return "null"; }
};

// Registers the FramePhase::Render system: the layout pass, the mesh, then
// renderer->Draw. Also installs the SDL2_ttf font backend when `withFonts`.
class UiRendering {
 public:
  static void Install(std::shared_ptr<Renderer> renderer, bool withFonts = true);
  static Renderer* Current();
  // The mesh of the last frame drawn (tests look at batches).
  static const UiMesh& LastMesh();
  // Builds and draws one frame now.
  static void RenderNow();
};

}  // namespace Engine
