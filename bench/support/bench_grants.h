#pragma once
// For server benchmarks that need full inventories: a module whose function
// "BenchGive" {ItemId, Count} creates that many instances of a catalog item
// for the signed-in player and answers {Instances: [{Id, Date}]}, and the
// sample configuration folder the server reads its catalog from.
// Header only: the support library does not link the server, its users do.
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "server/items/item_grants.h"
#include "server/items/server_catalog.h"
#include "server/server_module.h"

namespace Bench {

// content/config, found from the working folder upwards.
inline std::filesystem::path SampleConfigFolder() {
  for (auto dir = std::filesystem::current_path(); !dir.empty(); dir = dir.parent_path()) {
    if (std::filesystem::exists(dir / "content" / "config" / "title_data.json")) return dir / "content" / "config";
    if (dir == dir.parent_path()) break;
  }
  return "content/config";
}

class BenchGrants final : public Server::ServerModule {
 public:
  std::string_view Name() const override { return "bench-grants"; }
  void Register(Server::ModuleRegistry& registry) override {
    registry.AddFunction("BenchGive", [](Server::RequestContext& ctx, const nlohmann::json& args) {
      const auto catalog = Server::ServerCatalog::For(ctx.Settings);
      const auto* item = catalog->Find(args["ItemId"].get<std::string>());
      if (!item) return Server::FunctionResult::Error("no item");
      nlohmann::json ids = nlohmann::json::array();
      const int64_t now = ctx.NowMs;
      for (int i = 0; i < args.value("Count", 1); ++i) {
        ctx.NowMs = now + i;  // distinct purchase dates, so distinct seeds
        auto granted = Server::ItemGrants::CreateInstance(ctx, *item);
        if (!granted) return Server::FunctionResult::Error("not granted");
        ids.push_back(nlohmann::json{{"Id", (*granted)["ItemInstanceId"]}, {"Date", (*granted)["PurchaseDate"]}});
      }
      return Server::FunctionResult::Ok(nlohmann::json{{"Instances", ids}});
    });
  }
};

}  // namespace Bench
