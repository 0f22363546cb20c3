#pragma once
// Connects the configuration, game settings and save game to the real login,
// call layer and backend client. The game's wiring calls this once at
// start-up; tests install fakes in the services' Calls() instead.
namespace Scripts {

void InstallConfigAndSaveBackendCalls();

}  // namespace Scripts
