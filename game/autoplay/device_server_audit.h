#pragma once
// What the device and the local backend hold for the player, side by side:
// every card's count and rank, and every currency the server holds. The
// autoplay reads it between prestiges, once no call is in flight, and counts
// each difference as a mismatch.
#include <filesystem>
#include <string>
#include <vector>

namespace Vidhouse::Autoplay {

// One line per difference ("vid_ava: device 3 cards at rank 1, server 2 cards
// at rank 1"); empty when they agree. `dataDir` holds the backend's database.
std::vector<std::string> DeviceServerDifferences(const std::filesystem::path& dataDir);

// No backend call is queued or in flight, and no reply waits for the main thread.
bool CallsSettled();

}  // namespace Vidhouse::Autoplay
