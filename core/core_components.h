#pragma once
namespace Scripts {

// Registers the game core's template components (the world root and the
// definition rows) with the component registry. Called once at start-up.
void RegisterCoreComponents();

}  // namespace Scripts
