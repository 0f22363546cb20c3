#pragma once
// Services the toolkit's widgets call that later features provide: the click
// sound, the sheen effect and the tutorial's grey-scale material. Until a
// feature installs its own, the defaults do nothing (or use the shared
// grey-scale material).
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/fields/fields.h"
#include "engine/ui/material.h"

namespace Engine {
class Image;
}

namespace Scripts::Orrindale {

class IButtonSound {
 public:
  virtual ~IButtonSound() = default;
  // Plays a named sound once, with no pitch or volume override.
  virtual void PlayOneShot(std::string_view soundName) = 0;

  static IButtonSound& Current();
  static void Install(std::shared_ptr<IButtonSound> sound);  // nullptr: silent
};

class ISheenService {
 public:
  // The sheen controller's configuration record.
  struct Config {
    float PixelWidth = 100;
    float Strength = 0.6f;
    float Rotation = 30;
    float TimeToComplete = 1;
    VH_FIELDS(Config, PixelWidth, Strength, Rotation, TimeToComplete)
  };
  using SheenId = uint64_t;  // 0: none

  virtual ~ISheenService() = default;
  // True when the world's sheen controller exists.
  virtual bool Exists() = 0;
  // `config` nullptr: the controller's default.
  virtual SheenId AddSheen(Engine::Image* mainImage, const Config* config) = 0;
  virtual void RemoveSheen(SheenId sheen) = 0;

  static ISheenService& Current();
  static void Install(std::shared_ptr<ISheenService> service);  // nullptr: no controller
};

class UiServices {
 public:
  // The tutorial's grey-scale material (the shared built-in one until the tutorial sets its own).
  static Engine::MaterialPtr GreyScaleMaterial();
  static void SetGreyScaleMaterial(Engine::MaterialPtr material);
};

}  // namespace Scripts::Orrindale
