/*
 * Sweeps a band of light over UI images by changing one material's values every frame. AddSheen
 * swaps the material in and records the old ones, Update moves each band and passes it to Apply,
 * and RemoveSheen restores what was recorded. Positions are canvas units counted from the canvas
 * centre. Sheener ties one sheen to the life of its own component.
 */
#include "presentation/effects/sheen_controller.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_math.h"
#include "toolkit/orr_assert.h"

namespace Scripts {

namespace {

constexpr float kRadiansToDegrees = 57.2957795f;

Engine::SceneObject* CanvasObjectOf(const Engine::Image& image) {
  Engine::Canvas* canvas = image.GetSceneObject()->GetComponentInParent<Engine::Canvas>();
  return canvas ? canvas->GetSceneObject() : nullptr;
}

}  // namespace

void SheenController::Awake() {
  WorldSingleton::Awake();
  EnableUpdate();
}

bool SheenController::Sheen::ResetPositions() {
  Engine::Image* image = MainImage.Get();
  if (!image) return false;
  Engine::SceneObject* canvas = CanvasObjectOf(*image);
  if (!canvas) return false;
  // Canvas units: the canvas's own rect against its bounds on screen.
  const Engine::Rect canvasWorld = Engine::RectMath::WorldBounds(*canvas);
  // Screen units per canvas unit. A canvas rect without size falls back to 1, which keeps the
  // divisions below defined.
  const float sx = CanvasRect.width > 0 ? canvasWorld.width / CanvasRect.width : 1;
  const float sy = CanvasRect.height > 0 ? canvasWorld.height / CanvasRect.height : 1;
  const Engine::Rect r = Engine::RectMath::WorldBounds(*image->GetSceneObject());
  const float xMin = (r.x - canvasWorld.x) / sx, xMax = (r.XMax() - canvasWorld.x) / sx;
  const float yMin = (r.y - canvasWorld.y) / sy, yMax = (r.YMax() - canvasWorld.y) / sy;
  // Half the canvas size is subtracted to count from the centre. On a canvas 1000 units wide, an
  // image spanning 200 to 400 with an Offset of 100 gives a sweep from 200 - 100 - 500 = -400 to
  // 400 + 100 - 500 = 0.
  MinPosition = xMin - Config.Offset - 0.5f * CanvasRect.width;
  MaxPosition = xMax + Config.Offset - 0.5f * CanvasRect.width;
  YPosition = (yMin + 0.5f * (yMax - yMin)) - 0.5f * CanvasRect.height;
  return true;
}

SheenController::SheenHandle SheenController::AddSheen(Engine::Image* mainImage, const SheenConfig* config,
                                                       const std::vector<Engine::Image*>& otherImages) {
  Orrindale::Orr::Assert(mainImage != nullptr, "Main image cannot be null");
  Engine::SceneObject* canvas = mainImage ? CanvasObjectOf(*mainImage) : nullptr;
  Orrindale::Orr::Assert(canvas != nullptr, "Image must have a canvas");

  // The controller and the caller share this object, so a caller can still hold a sheen that the
  // controller has already dropped.
  auto sheen = std::make_shared<Sheen>();
  sheen->Config = config ? *config : DefaultConfig;
  sheen->Material = Engine::Material::Create(Engine::MaterialEffect::Sheen, "Sheen");
  sheen->MainImage = mainImage;
  if (canvas) sheen->CanvasRect = Engine::RectMath::LocalRect(*canvas);
  if (mainImage) {
    // The old material must be read before the new one is set. List each image once: a second
    // entry would record the sheen material as the old one, and RemoveSheen would then leave it on
    // the image.
    sheen->ImagesAndOldMaterials.emplace_back(mainImage, mainImage->GetMaterial());
    mainImage->SetMaterial(sheen->Material);
  }
  for (Engine::Image* other : otherImages) {
    if (!other) continue;
    sheen->ImagesAndOldMaterials.emplace_back(other, other->GetMaterial());
    other->SetMaterial(sheen->Material);
  }
  // The ends are needed before the first Apply, so that the band starts outside the image instead
  // of at position 0.
  sheen->ResetPositions();
  sheen->Position = sheen->MinPosition;
  Apply(*sheen);
  sheens_.push_back(sheen);
  return sheen;
}

// An unknown or already removed handle is not found and changes nothing, so removing twice is
// harmless. Images that are gone by now are skipped.
void SheenController::RemoveSheen(const SheenHandle& sheen) {
  auto it = std::find(sheens_.begin(), sheens_.end(), sheen);
  if (it == sheens_.end()) return;
  for (auto& [handle, oldMaterial] : sheen->ImagesAndOldMaterials)
    if (Engine::Image* image = handle.Get()) image->SetMaterial(oldMaterial);
  sheens_.erase(it);
}

// The renderer's sheen works in the image's own 0..1 space; the sweep is kept
// in canvas units, so it is mapped onto the main image here.
void SheenController::Apply(Sheen& sheen) {
  // Taking the offsets off again gives the image's own edges. For a sweep from -400 to 0 with an
  // Offset of 100, left is -300 and width 200, so _PosX runs from -0.5 to 1.5 while the image
  // covers 0 to 1; a PixelWidth of 100 becomes a _Width of 0.5.
  Engine::Material& material = *sheen.Material;
  const float left = sheen.MinPosition + sheen.Config.Offset;
  const float width = sheen.MaxPosition - sheen.Config.Offset - left;
  // A collapsed image could have a width of 0; at least 1 is used for the divisions.
  const float safeWidth = width > 1 ? width : 1;
  material.SetFloat("_Width", sheen.Config.PixelWidth / safeWidth);
  material.SetFloat("_Strength", sheen.Config.Strength);
  material.SetFloat("_Theta", sheen.Config.Rotation * kRadiansToDegrees);
  material.SetFloat("_PosX", (sheen.Position - left) / safeWidth);
  material.SetFloat("_PosY", 0.5f);
}

void SheenController::Update(float dt) {
  garbage_.clear();
  for (const SheenHandle& sheen : sheens_) {
    if (!sheen->ResetPositions()) {
      // Removal waits until after the loop, because RemoveSheen erases from the very list being
      // walked here.
      garbage_.push_back(sheen);
      continue;
    }
    if (sheen->IsPlaying) {
      // DelayTime starts at -1, so a new sheen sweeps without a rest first. During a rest the band
      // is parked at the left end.
      if (sheen->DelayTime > 0) {
        sheen->Position = sheen->MinPosition;
        sheen->DelayTime -= dt;
      } else {
        // Speed follows from the current distance, so a sweep takes TimeToComplete at any image
        // width: 400 units in 0.5 seconds is 800 units per second. A time of 0 or less is replaced
        // by a millisecond.
        const float speed = (sheen->MaxPosition - sheen->MinPosition) /
                            (sheen->Config.TimeToComplete > 0 ? sheen->Config.TimeToComplete : 1e-3f);
        sheen->Position += dt * speed;
        if (sheen->Position > sheen->MaxPosition) {
          sheen->Position = sheen->MinPosition;
          sheen->DelayTime = sheen->Config.TimeBetweenSheens;
        }
      }
    } else {
      sheen->Position = sheen->MinPosition;
    }
    Apply(*sheen);
  }
  for (const SheenHandle& dead : garbage_) RemoveSheen(dead);
}

void Sheener::Start() { StartRoutine(StartAfterWait(Engine::Random::Range(0.f, 2.f))); }

Engine::Routine Sheener::StartAfterWait(float seconds) {
  co_await Engine::Wait::Seconds(seconds);
  // Looked up after the wait, since the controller or the image may have gone, or first appeared,
  // in the meantime.
  SheenController* controller = SheenController::Instance();
  Engine::Image* image = GetSceneObject()->GetComponent<Engine::Image>();
  if (!controller || !image) co_return;
  // These are the values built into SheenConfig, not the controller's DefaultConfig. AddSheen
  // copies the configuration, so a local is enough.
  const SheenController::SheenConfig defaults;
  sheen_ = controller->AddSheen(image, OverrideDefaultConfig ? &Config : &defaults);
}

void Sheener::OnDestroy() {
  // sheen_ is still empty when the component goes before its wait is over, and the controller may
  // already have been destroyed.
  if (SheenController* controller = SheenController::Instance(); controller && sheen_) controller->RemoveSheen(sheen_);
  sheen_.reset();
}

}  // namespace Scripts
