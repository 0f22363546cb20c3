#pragma once
// The developers' check that a world's bundles can be opened: every bundle
// the world can grant has bundle data, the main world's drop rates have
// every card category it asks for at each prestige it is opened at, every
// card it can drop is in the catalog and every currency it can drop has a
// definition; the free crates are in the catalog and cost one "FC".
//
// Nothing in the game calls it: Catalog::ValidateWorldDrops runs it on the
// loaded game (a developers' key) and logs each line as an error. The check
// is pure so it can be run on any tables.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backend/config/config_tables.h"
#include "backend/wire/items_wire.h"

namespace Scripts::DropCheck {

struct Input {
  const Configs::ConfigTables* Tables = nullptr;
  const std::map<std::string, Backend::CatalogItem>* CatalogItems = nullptr;
  // The drop data and the rates are the main world's.
  std::string MainWorldId;
  // The world whose missions, prestige rows and free crates are checked.
  std::string ConfigWorldId;
  bool InEvent = false;
  // The reward bundles of the running event (checked only during an event).
  std::vector<std::string> EventRewards;
  // The prestige the event's rewards are opened at.
  int32_t EventPrestige = 0;
  int32_t NumPrestigesToTest = 10;
  bool ProcessAllItems = false;
  // A currency code has a definition in the game's definitions.
  std::function<bool(const std::string&)> CurrencyDefined;
};

// Every problem found, one line each, in the order the bundles are checked;
// empty when every bundle can be opened.
std::vector<std::string> Run(const Input& input);

}  // namespace Scripts::DropCheck
