#pragma once
namespace Scripts::Orrindale {
// Registers the toolkit's template-capable UI components (and the engine's).
void RegisterToolkitUiComponents();
}  // namespace Scripts::Orrindale
