#pragma once
namespace Vidhouse {

// The prestige screens: built in each world's window layer, with the avatar
// painting of the presentation layer. Safe to call again.
void WirePrestigeScreens();

}  // namespace Vidhouse
