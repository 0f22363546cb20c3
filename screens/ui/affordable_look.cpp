/*
 * Stores a button's image, sprite and tint beside a grey pair, and Apply puts one pair or the
 * other on the image. SetBuyable drives the button's interactable flag and its look from the same
 * bool.
 */
#include "screens/ui/affordable_look.h"

#include "engine/core/scene_object.h"
#include "screens/overlays/overlay_art.h"

namespace Scripts::UI {

AffordableLook AffordableLook::Of(const Orrindale::OrrButton& button) {
  AffordableLook look;
  Engine::Image* image = button.GetSceneObject()->GetComponent<Engine::Image>();
  if (!image) return look;
  look.Target = image;
  // Read from the live image, so a look taken while the button is grey would keep grey as its
  // affordable face.
  look.Face = image->SourceSprite;
  look.Tint = image->GetColor();
  // Tinted grey, so the white price on it stays readable.
  Engine::SpritePtr grey = Engine::SpriteLibrary::FindSprite("GreyButton");
  look.GreyFace = grey ? std::move(grey) : look.Face;
  look.GreyTint = OverlayArt::Palette::Grey;
  return look;
}

void AffordableLook::Apply(bool affordable) const {
  Engine::Image* image = Target.Get();
  if (!image) return;
  const Engine::SpritePtr& face = affordable ? Face : GreyFace;
  const Engine::Color& tint = affordable ? Tint : GreyTint;
  if (image->SourceSprite != face) image->SetSprite(face);
  if (image->GetColor() != tint) image->SetColor(tint);
}

void SetBuyable(Orrindale::OrrButton* button, const AffordableLook& look, bool buyable) {
  if (!button) return;
  if (button->Interactable != buyable) button->SetInteractable(buyable);
  look.Apply(buyable);
}

}  // namespace Scripts::UI
