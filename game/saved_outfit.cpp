/*
 * Paints the saved outfit on an avatar through a temporary wardrobe component that is destroyed
 * right after.
 */
#include "game/saved_outfit.h"

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "engine/ui/material.h"
#include "presentation/character_customization.h"

namespace Vidhouse {

void DressInSavedOutfit(Engine::SkeletonGraphic* avatar) {
  if (!avatar || !avatar->GetSkeleton()) return;
  // A material that already tints by region is kept; any other is replaced by a new one.
  if (!avatar->GetMaterial() || avatar->GetMaterial()->Effect() != Engine::MaterialEffect::TintRegions)
    avatar->SetMaterial(Engine::Material::Create(Engine::MaterialEffect::TintRegions));
  Engine::SceneObject* holder = Engine::SceneObject::Create("AvatarWardrobe");
  // Switched off before the wardrobe is added, so the component never sits on an active object.
  holder->SetActive(false);
  auto* wardrobe = holder->AddComponent<Scripts::CharacterCustomization>();
  wardrobe->RefreshSlotList();
  wardrobe->RefreshCharacterAppearance(avatar);
  Engine::Scene::Destroy(holder);
}

}  // namespace Vidhouse
