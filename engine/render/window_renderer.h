#pragma once
// An SDL2 window showing the software renderer's picture, presented with
// vsync. It also feeds the window's mouse, keyboard and text events to Input
// and follows window resizes (Screen's size).
#include <memory>
#include <string>

#include "engine/render/software_renderer.h"

namespace Engine {

class WindowRenderer final : public Renderer {
 public:
  // nullptr (and a log line) when no window can be opened.
  static std::shared_ptr<WindowRenderer> Open(const std::string& title, int width, int height);
  ~WindowRenderer() override;

  void Draw(const UiMesh& mesh) override;
  std::string_view Name() const override { return "window"; }
  SoftwareRenderer& Picture() { return picture_; }

  struct Impl;

 private:
  WindowRenderer();
  SoftwareRenderer picture_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
