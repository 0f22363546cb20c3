// The game's readers of the item replies: the inventory fetch (items, their
// custom data and currencies), the catalog (items, the timewarps' custom
// data, the cached copy) and a grant's reply checked against the device's
// prediction. The first byte picks the reply; the rest is its payload, or,
// with the byte's high bit, the function host's whole envelope around it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backend/call_layer/backend_wrappers.h"
#include "backend/call_layer/function_host_reply.h"
#include "backend/call_layer/grant_items_response.h"
#include "backend/wire/items_wire.h"
#include "core/catalog.h"
#include "core/item_instance.h"
#include "core/timewarps.h"
#include "engine/core/bounded_json.h"
#include "engine/core/log.h"
#include "engine/core/player_prefs.h"
#include "engine/core/scene_object.h"
#include "engine/fields/json_fields.h"

namespace {

struct Services {
  Scripts::Catalog* Catalog = nullptr;
  Scripts::Timewarps* Timewarps = nullptr;
};

Services& TheServices() {
  static Services s = [] {
    Engine::PlayerPrefs::Open(":memory:");
    auto* object = Engine::SceneObject::Create("FuzzServices");
    Services made;
    made.Catalog = object->AddComponent<Scripts::Catalog>();
    made.Timewarps = object->AddComponent<Scripts::Timewarps>();
    return made;
  }();
  return s;
}

template <class T>
T Read(const nlohmann::json& payload) {
  T value{};
  Engine::Fields::ReadContext read;
  read.What = "fuzzed reply";
  read.LogErrors = false;
  Engine::Fields::FromJson(payload, value, read);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);
  TheServices();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  nlohmann::json payload;
  if (data[0] & 0x80) {
    auto envelope = Backend::DecodeEnvelope(body);
    if (!envelope || !envelope->is_object() || !envelope->contains("Payload")) return 0;
    payload = (*envelope)["Payload"];
  } else {
    payload = Engine::BoundedJson::Parse(body);
  }
  Services& services = TheServices();
  switch (data[0] % 3) {
    case 0: {
      const auto result = Read<Backend::FetchInventoryResult>(payload);
      for (const auto& instance : result.Inventory) {
        Scripts::ItemInstance item;
        if (instance.CustomData) item.OverrideWithCustomData(*instance.CustomData);
      }
      break;
    }
    case 1: {
      services.Catalog->OnCatalogReceived(Read<Backend::CatalogResponse>(payload));
      services.Timewarps->Initialize();
      break;
    }
    default: {
      const auto grant = Read<Backend::GrantItemsResponse>(payload);
      const Backend::BackendWrappers::Cards cards{{"main_card_1", 2}};
      const Backend::BackendWrappers::Currencies currencies{{"HA", 5}};
      (void)Backend::BackendWrappers::ValidateClientPredictedAgainstServer(&grant, cards, currencies);
      break;
    }
  }
  return 0;
}
