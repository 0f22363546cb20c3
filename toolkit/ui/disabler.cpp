/*
 * Makes a button unusable and gives its images one grey material, skipping empty handles; the
 * earlier materials are not recorded.
 */
#include "toolkit/ui/disabler.h"

#include "toolkit/ui/ui_services.h"

namespace Scripts::Orrindale {

void Disabler::Disable() {
  if (Engine::Button* b = Button.Get()) b->Interactable = false;
  const Engine::MaterialPtr grey = UiServices::GreyScaleMaterial();
  for (const auto& image : Images)
    if (Engine::Image* i = image.Get()) i->SetMaterial(grey);
}

}  // namespace Scripts::Orrindale
