/*
 * Keeps one process-wide slot each for the button sound, the sheen service and the grey-scale
 * material. Each slot is a function-local static, built on first use, so start-up order between
 * source files does not matter. The two service slots start with do-nothing objects, so callers of
 * Current() need no null check.
 */
#include "toolkit/ui/ui_services.h"

namespace Scripts::Orrindale {
namespace {

class SilentSound final : public IButtonSound {
 public:
  void PlayOneShot(std::string_view) override {}
};

class NoSheens final : public ISheenService {
 public:
  bool Exists() override { return false; }
  SheenId AddSheen(Engine::Image*, const Config*) override { return 0; }
  void RemoveSheen(SheenId) override {}
};

std::shared_ptr<IButtonSound>& Sound() {
  static std::shared_ptr<IButtonSound> s = std::make_shared<SilentSound>();
  return s;
}
std::shared_ptr<ISheenService>& Sheens() {
  static std::shared_ptr<ISheenService> s = std::make_shared<NoSheens>();
  return s;
}
Engine::MaterialPtr& Grey() {
  static Engine::MaterialPtr m;
  return m;
}

}  // namespace

IButtonSound& IButtonSound::Current() { return *Sound(); }
void IButtonSound::Install(std::shared_ptr<IButtonSound> sound) {
  // Null is swapped for the silent default, because Current() dereferences the slot
  // unconditionally.
  Sound() = sound ? std::move(sound) : std::make_shared<SilentSound>();
}

ISheenService& ISheenService::Current() { return *Sheens(); }
void ISheenService::Install(std::shared_ptr<ISheenService> service) {
  Sheens() = service ? std::move(service) : std::make_shared<NoSheens>();
}

Engine::MaterialPtr UiServices::GreyScaleMaterial() {
  // An empty slot falls back to the shared material, so setting null restores it.
  return Grey() ? Grey() : Engine::MaterialLibrary::Shared(Engine::MaterialEffect::GreyScale);
}
void UiServices::SetGreyScaleMaterial(Engine::MaterialPtr material) { Grey() = std::move(material); }

}  // namespace Scripts::Orrindale
