#pragma once
// The cut-scene windows join the world's window layer, and the developers'
// keys open them.
namespace Vidhouse {

void WireCutScenes();

}  // namespace Vidhouse
