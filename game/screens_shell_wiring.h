#pragma once
// The main screen's frame and its effects reach the rest of the game here.
namespace Vidhouse {

// Installs the sheen service the buttons use. Safe to call again.
void WireScreensShell();

}  // namespace Vidhouse
