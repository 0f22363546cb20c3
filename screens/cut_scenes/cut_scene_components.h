#pragma once
// Registers the cut-scene windows' components and window types.
namespace Scripts::UI {

void RegisterCutSceneComponents();

}  // namespace Scripts::UI
