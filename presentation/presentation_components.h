#pragma once
// Registers the presentation layer's components and installs the sound
// manager as the widgets' click sound.
namespace Scripts {
void RegisterPresentationComponents();
}
