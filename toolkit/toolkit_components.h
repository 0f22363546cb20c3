#pragma once
// Registers the toolkit's component types for templates; called once at start-up.
namespace Scripts::Orrindale {
void RegisterToolkitComponents();
}
