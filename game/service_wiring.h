#pragma once
// Connects the layers: the backend's call-layer hooks, the save game, the
// configuration and settings services, the overlays and the neighbouring
// services all reach each other through the entries filled here.
namespace Vidhouse {

// Installs every hook. Safe to call again (each run of scene "Main" uses the same wiring).
void WireServices();

}  // namespace Vidhouse
