#pragma once
namespace Engine {
// Registers every template-capable UI component type (call once at start-up).
void RegisterUiComponents();
}  // namespace Engine
