#pragma once
// "FetchInventory"'s payload, {"Currencies":{code: balance},"Inventory":[...]},
// written straight from the rows to text: a player may hold tens of
// thousands of instances, and a JSON tree per item costs several times the
// reading. The text is what a tree of the same reply would write (members
// by name), so the device reads it as before.
//   - A world's soft currency is the device's own and is left out: the fetch
//     overwrites the device's ledger.
//   - Card stacks are merged: one instance per card id (the first's fields,
//     the uses summed, capped at the int32 range), and every card carries a
//     "Rank" (0 when none is stored).
//   - Custom data that is not a JSON object is left out.
#include <optional>
#include <string>

#include "server/server_module.h"

namespace Server {

// No value when a read fails.
std::optional<std::string> WriteInventoryPayload(RequestContext& ctx);

}  // namespace Server
