#pragma once
// Registers the window framework's and the overlays' component types (for
// templates) and window classes (for lookups by name). Call once at start-up.
namespace Scripts::UI {

void RegisterScreenComponents();

}  // namespace Scripts::UI
