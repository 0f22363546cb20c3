#pragma once
// Wiring of the outside services and diagnostics: analytics, the network
// log, notifications, SDK start-up, the support mail and the developer aids.
namespace Vidhouse {

// Called from WireServices(); safe to call again.
void WireOutsideServices();

}  // namespace Vidhouse
