#pragma once
// Game-core services that start-up and the world's life call but that later
// work builds: generator production, vidlings, offline earnings, the booster,
// granting, time warps and the catalog. Each default does the least (nothing)
// and fakes no result; the work that builds a service installs its entry, or
// replaces the call site with a direct call.
#include <memory>
#include <string>

namespace Scripts {

class CoreServices {
 public:
  virtual ~CoreServices() = default;

  // Catalog: start-up waits while a catalog is loading and the main catalog is not in.
  virtual void CatalogInitialize() {}
  virtual bool CatalogLoading() const { return false; }
  virtual bool MainCatalogLoaded() const { return false; }
  virtual void CatalogCleanUp() {}

  // Reward bundles.
  virtual void GachaInitialize() {}
  virtual void GachaUpdate() {}

  virtual void TimewarpsInitialize() {}

  // The crate display of a reward bundle that the server is opening; its
  // cards are shown by the grant. Cancel closes it when nothing came.
  virtual void GachaStartRewardAnimation(const std::string& /*bundleId*/) {}
  virtual void GachaCancelRewardAnimation() {}

  // Per-world services, in World::Initialize order.
  virtual void GeneratorsInitialize() {}
  virtual void UpdateGenerators(float /*dt*/) {}
  virtual void ManagersInitialize() {}
  virtual void IdleEarningsCheckTimeAway() {}
  virtual void IdleEarningsProcess(double /*awaySince*/, double /*now*/) {}
  virtual void BatterySystemEnable() {}

  static CoreServices& Current();
  static void Install(std::unique_ptr<CoreServices> services);  // nullptr restores the default
};

}  // namespace Scripts
