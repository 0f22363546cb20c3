#pragma once
// The vidlings list's windows joined to the game.
namespace Vidhouse {

// Adds the missing-cards window to every world's window layer.
void WireVidlingsList();

}  // namespace Vidhouse
