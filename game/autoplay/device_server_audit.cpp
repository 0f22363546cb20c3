/*
 * Compares the cards and currencies in the running game with those in the local backend's SQLite
 * file and writes one line for each mismatch. Both sides are folded into maps by item id, and the
 * ids of both are then walked together. CallsSettled should hold first, because a call still under
 * way can leave one side ahead of the other.
 */
#include "game/autoplay/device_server_audit.h"

#include <map>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "backend/call_layer/backend_wrappers.h"
#include "backend/wire/items_wire.h"
#include "core/economy.h"
#include "core/inventory.h"
#include "core/item_instance.h"
#include "engine/core/main_thread.h"
#include "engine/core/sqlite_db.h"
#include "server/items/server_tables.h"

namespace Vidhouse::Autoplay {

namespace {

// One item's total on one side. The zero defaults matter, because the server's rows are added onto
// a fresh entry.
struct Held {
  int64_t Cards = 0;
  int Rank = 0;
};

// Returns the first match at any depth, or an empty path. The error code makes a folder that
// cannot be opened an empty walk instead of an exception.
std::filesystem::path BackendDatabase(const std::filesystem::path& dataDir) {
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir, error))
    if (entry.path().filename() == "backend.sqlite") return entry.path();
  return {};
}

int RankOf(const std::string& customData) {
  // Exceptions are turned off: malformed text gives a value that is not an object, and so rank 0.
  const auto data = nlohmann::json::parse(customData, nullptr, false);
  if (!data.is_object() || !data.contains("Rank")) return 0;
  const auto& rank = data["Rank"];
  if (rank.is_number_integer()) return rank.get<int>();
  // The rank may be stored as text, so "2" and 2 both read as 2. Text without a leading number
  // gives 0.
  if (rank.is_string()) return std::atoi(rank.get<std::string>().c_str());
  return 0;
}

}  // namespace

bool CallsSettled() {
  auto* wrappers = Backend::BackendWrappers::Instance();
  return (!wrappers || wrappers->ExecutionQueue.empty()) && Engine::MainThread::PendingWork() == 0;
}

std::vector<std::string> DeviceServerDifferences(const std::filesystem::path& dataDir) {
  std::vector<std::string> differences;
  Engine::Sql::Database db;
  const auto file = BackendDatabase(dataDir);
  // Failures are returned as differences, because an empty list would be read as agreement.
  if (file.empty() || !db.Open(file.string())) return {"the backend's database could not be read"};
  auto player = db.Prepare("SELECT player_id FROM inventory_started LIMIT 1");
  if (!player.Step()) return {"the backend has no player"};
  const std::string playerId = player.Text(0);

  std::map<std::string, Held> server, device;
  auto items = db.Prepare("SELECT item_id, item_class, remaining_uses, custom_data FROM inventory_items WHERE player_id = ?1");
  items.Bind(1, playerId);
  while (items.Step()) {
    if (!Backend::ItemClasses::IsCard(items.Text(1))) continue;
    Held& held = server[items.Text(0)];
    // An item may have several rows, which are summed. A row without a use count stands for one
    // card, so rows of 3 and null make 4.
    held.Cards += items.IsNull(2) ? 1 : items.Int(2);
    // The highest rank among an item's rows counts, whatever order they come in.
    if (!items.IsNull(3)) held.Rank = std::max(held.Rank, RankOf(items.Text(3)));
  }
  if (Scripts::Inventory* inventory = Scripts::Inventory::Instance())
    for (const auto* list : {&inventory->PlayerManagerInventory, &inventory->PlayerBusinessInventory,
                             &inventory->PlayerGearInventory})
      for (const Scripts::ItemInstance& item : *list) device[item.ItemId] = {item.ItemCount, item.Rank};
  auto describe = [](const std::map<std::string, Held>& side, const std::string& id) {
    auto it = side.find(id);
    return it == side.end() ? std::string("none") : fmt::format("{} cards at rank {}", it->second.Cards, it->second.Rank);
  };
  // The union of both sides, so a card missing from either one is still visited. The map keeps the
  // lines in id order.
  std::map<std::string, bool> ids;
  for (const auto& [id, _] : server) ids[id] = true;
  for (const auto& [id, _] : device) ids[id] = true;
  for (const auto& [id, _] : ids) {
    auto s = server.find(id), d = device.find(id);
    // Presence counts as well: an entry of 0 cards on one side and none on the other is a
    // difference.
    const bool same = s != server.end() && d != device.end() && s->second.Cards == d->second.Cards &&
                      s->second.Rank == d->second.Rank;
    if (!same) differences.push_back(fmt::format("{}: device {}, server {}", id, describe(device, id), describe(server, id)));
  }

  Scripts::Economy* economy = Scripts::Economy::Instance();
  auto currencies = db.Prepare("SELECT currency, amount FROM inventory_currencies WHERE player_id = ?1");
  currencies.Bind(1, playerId);
  while (currencies.Step()) {
    const std::string code = currencies.Text(0);
    if (Server::IsDeviceHeldCurrency(Scripts::ItemInstance::Tables(), code) || code == "RM") continue;
    // Without an economy the device counts as holding 0, so each non-zero server amount checked
    // here is reported.
    const double onDevice = economy ? economy->Balance(code) : 0;
    if (onDevice != static_cast<double>(currencies.Int(1)))
      differences.push_back(fmt::format("{}: device {:.0f}, server {}", code, onDevice, currencies.Int(1)));
  }
  return differences;
}

}  // namespace Vidhouse::Autoplay
