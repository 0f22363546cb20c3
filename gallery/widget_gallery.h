#pragma once
// The widget gallery: every widget, text feature and material on one
// scrollable screen (./play --gallery, and the screenshot test).
#include <string>
#include <vector>

namespace Engine {
class SceneObject;
namespace Gallery {
// Registers the gallery's generated sprites ("gallery_*", and the "TextIcons"
// atlas when none is loaded) and builds the screen under a new root canvas.
SceneObject* Build();

// A page after the built-in ones: its heading, then what `build` puts into
// the gallery's scrolling content (objects 1000 wide, stacked by the layout).
struct Page {
  std::string Heading;
  void (*Build)(SceneObject* content);
};
// The extra pages, in order; gallery/gallery_pages.cpp lists them, one line each.
const std::vector<Page>& Pages();
}  // namespace Gallery
}  // namespace Engine
