/*
 * Sets image alpha, canvas-group state and scroll position through pointers, and a null pointer
 * makes the call do nothing.
 */
#include "toolkit/ui/value_extensions.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"

namespace Scripts::Orrindale {

void ColorExtensions::SetAlpha(Engine::Image* image, float a) {
  if (image) image->Colour.a = a;
}

// Sets the same three fields as TotalDisable, so either call fully undoes the other.
void UiExtensions::TotalEnable(Engine::CanvasGroup* group) {
  if (!group) return;
  group->Alpha = 1;
  group->Interactable = true;
  group->BlocksRaycasts = true;
}

void UiExtensions::TotalDisable(Engine::CanvasGroup* group) {
  if (!group) return;
  group->Alpha = 0;
  group->Interactable = false;
  group->BlocksRaycasts = false;
}

void UiExtensions::ScrollToTop(Engine::ScrollView* scrollView) {
  // Normalised y runs from 0 at the bottom to 1 at the top.
  if (scrollView) scrollView->SetNormalizedPosition({0, 1});
}

void UiExtensions::ScrollToBottom(Engine::ScrollView* scrollView) {
  if (scrollView) scrollView->SetNormalizedPosition({0, 0});
}

}  // namespace Scripts::Orrindale
