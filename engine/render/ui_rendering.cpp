/*
 * Holds the current renderer and the last UI mesh in one shared state, and registers a
 * render-phase system that rebuilds the mesh and draws it each time it runs.
 */
#include <memory>

#include "engine/core/application.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_font_backend.h"
#include "engine/ui/ui_frame.h"

namespace Engine {
namespace {
struct RenderState {
  std::shared_ptr<Renderer> Current;
  UiMesh Mesh;
};
RenderState& State() {
  static RenderState s;
  return s;
}
}  // namespace

void UiRendering::Install(std::shared_ptr<Renderer> renderer, bool withFonts) {
  if (withFonts) SdlFontBackend::InstallShared();
  State().Current = std::move(renderer);
  Application::AddSystem(FramePhase::Render, [](float) { RenderNow(); });
}

Renderer* UiRendering::Current() { return State().Current.get(); }
const UiMesh& UiRendering::LastMesh() { return State().Mesh; }

// The mesh is rebuilt even with no renderer installed, so LastMesh still follows the UI.
void UiRendering::RenderNow() {
  RenderState& s = State();
  UiFrame::BuildMesh(s.Mesh);
  if (s.Current) s.Current->Draw(s.Mesh);
}

}  // namespace Engine
