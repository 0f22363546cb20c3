#pragma once
// The reward service's view of the screens above the core.
namespace Vidhouse {

void WireItems();

}  // namespace Vidhouse
