/*
 * Backs the toolkit's sheen service with the sheen controller, translating numeric ids into the
 * controller's shared handles. The controller is looked up on every call and may be absent;
 * AddSheen then returns 0, an id no sheen gets because counting starts at 1.
 */
#include "presentation/effects/sheen_service.h"

#include <unordered_map>

#include "presentation/effects/sheen_controller.h"

namespace Scripts {

namespace {

class ControllerSheenService final : public Orrindale::ISheenService {
 public:
  bool Exists() override { return SheenController::Instance() != nullptr; }

  SheenId AddSheen(Engine::Image* mainImage, const Config* config) override {
    SheenController* controller = SheenController::Instance();
    if (!controller || !mainImage) return 0;
    // The service's configuration sets four of the values; TimeBetweenSheens and Offset always
    // come from the controller's defaults.
    SheenController::SheenConfig settings = controller->DefaultConfig;
    if (config) {
      settings.PixelWidth = config->PixelWidth;
      settings.Strength = config->Strength;
      settings.Rotation = config->Rotation;
      settings.TimeToComplete = config->TimeToComplete;
    }
    const SheenId id = ++next_;
    sheens_[id] = controller->AddSheen(mainImage, &settings);
    return id;
  }

  void RemoveSheen(SheenId sheen) override {
    auto it = sheens_.find(sheen);
    if (it == sheens_.end()) return;
    // The entry is erased even without a controller. A handle the controller has already dropped
    // is ignored there.
    if (SheenController* controller = SheenController::Instance()) controller->RemoveSheen(it->second);
    sheens_.erase(it);
  }

 private:
  SheenId next_ = 0;
  std::unordered_map<SheenId, SheenController::SheenHandle> sheens_;
};

}  // namespace

std::shared_ptr<Orrindale::ISheenService> MakeSheenService() { return std::make_shared<ControllerSheenService>(); }

}  // namespace Scripts
