#pragma once
// Bundle drop data that the seeded opening cannot open soundly is refused when
// the table loads, so the game and the server (which both load tables through
// LoadConfigTables) never open it: a refused bundle has no bundle data and
// opens to nothing on either side.
#include <optional>
#include <string>

#include "backend/config/bundle_data.h"

namespace Scripts::Configs {

// Why the bundle cannot be opened soundly, or none: a Min below 0, a Max below
// its Min, a weight or chance that is negative or not finite, a DropCount
// above the number of its root drops, a DropsWeight above the sum of its
// categories' weights.
std::optional<std::string> UnsoundBundleReason(const BundleCustomData& bundle);

// Removes every unsound bundle from every world, logging one error line per
// bundle that names it; returns how many were removed.
int RefuseUnsoundBundles(BundleDataTable& table);

}  // namespace Scripts::Configs
