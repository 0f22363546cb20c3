#pragma once
// Sheens: a band of light that sweeps across a UI image from left to right,
// rests, and sweeps again, drawing the eye to something that can be pressed.
// The controller gives the image (and images drawn over it) one sheen
// material and moves the band every frame; the band's positions are kept in
// canvas units and recomputed from the layout each frame, so images that
// move or resize need no notification.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "toolkit/world_singleton.h"

namespace Scripts {

class SheenController : public Orrindale::WorldSingleton<SheenController> {
  VH_COMPONENT(SheenController, Orrindale::WorldSingleton<SheenController>)

 public:
  struct SheenConfig {
    float TimeBetweenSheens = 3;
    float TimeToComplete = 0.5f;
    float Strength = 0.6f;
    float PixelWidth = 100;
    // Slant of the band, in radians.
    float Rotation = -0.4f;
    // Canvas units the sweep starts before the image and ends after it.
    float Offset = 100;
    VH_FIELDS(SheenConfig, TimeBetweenSheens, TimeToComplete, Strength, PixelWidth, Rotation, Offset)
  };

  struct Sheen {
    Engine::Handle<Engine::Image> MainImage;
    std::vector<std::pair<Engine::Handle<Engine::Image>, Engine::MaterialPtr>> ImagesAndOldMaterials;
    bool IsPlaying = true;
    float Position = 0;
    float DelayTime = -1;
    float MinPosition = 0, MaxPosition = 0;
    float YPosition = 0;
    SheenConfig Config;
    Engine::Rect CanvasRect;
    Engine::MaterialPtr Material;

    // Recomputes the sweep's ends and the band's height from the layout;
    // false when the image or its canvas is gone.
    bool ResetPositions();
  };
  using SheenHandle = std::shared_ptr<Sheen>;

  SheenConfig DefaultConfig;
  VH_FIELDS(SheenController, DefaultConfig)

  void Awake() override;

  // `config` null: DefaultConfig. The first sweep starts at once.
  SheenHandle AddSheen(Engine::Image* mainImage, const SheenConfig* config = nullptr,
                       const std::vector<Engine::Image*>& otherImages = {});
  // Gives every recorded image its old material back; a sheen that is not
  // running is ignored.
  void RemoveSheen(const SheenHandle& sheen);
  const std::vector<SheenHandle>& Sheens() const { return sheens_; }

  void Update(float dt) override;

 private:
  static void Apply(Sheen& sheen);
  std::vector<SheenHandle> sheens_;
  std::vector<SheenHandle> garbage_;
};

// Puts a sheen on its own image after a random wait of up to two seconds, so
// several sheens started together do not sweep in step.
class Sheener : public Engine::Component {
  VH_COMPONENT(Sheener, Engine::Component)

 public:
  bool OverrideDefaultConfig = false;
  SheenController::SheenConfig Config;
  VH_FIELDS(Sheener, OverrideDefaultConfig, Config)

  void Start() override;
  void OnDestroy() override;
  const SheenController::SheenHandle& Current() const { return sheen_; }

 private:
  Engine::Routine StartAfterWait(float seconds);
  SheenController::SheenHandle sheen_;
};

}  // namespace Scripts
