#pragma once
// The skeleton gallery: every sample skeleton of a content package, posed
// mid-animation on one screen (each vidling skin, the avatar in two outfits
// and two colour sets, the stat-up, the crates opening, the cut-scenes).
#include <string>

namespace Engine {
class SceneObject;
namespace SkeletonGallery {
// Builds the page under a new root canvas from the loaded packages and steps
// every figure to its chosen moment. Nullptr when no skeleton data is loaded.
SceneObject* Build();
}  // namespace SkeletonGallery
}  // namespace Engine
