#pragma once
// The vidling details window joins the world's windows and its openers.
namespace Vidhouse {

// Adds the details window to every world's window layer and lets the
// automation window and the room figures open it. Safe to call again.
void WireVidlingDetails();

}  // namespace Vidhouse
