#pragma once
// The widget gallery: every widget, text feature and material on one
// scrollable screen (./play --gallery, and the screenshot test).
namespace Engine {
class SceneObject;
namespace Gallery {
// Registers the gallery's generated sprites ("gallery_*", and the "TextIcons"
// atlas when none is loaded) and builds the screen under a new root canvas.
SceneObject* Build();
}  // namespace Gallery
}  // namespace Engine
