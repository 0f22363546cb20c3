/*
 * Adds the UI component types to the component registry in one call, then hands over to the
 * skeleton and audio modules, which register their own types. A component type missing here has to
 * be registered by some other code before the registry can know it.
 */
#include "engine/ui/register_ui_components.h"

#include "engine/core/component_registry.h"
#include "engine/audio/audio_source.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_label.h"

namespace Engine {

void RegisterUiComponents() {
  ComponentRegistry::Register<Canvas>();
  ComponentRegistry::Register<CanvasGroup>();
  ComponentRegistry::Register<Graphic>();
  ComponentRegistry::Register<Image>();
  ComponentRegistry::Register<TextLabel>();
  ComponentRegistry::Register<Mask>();
  ComponentRegistry::Register<Selectable>();
  ComponentRegistry::Register<Button>();
  ComponentRegistry::Register<ScrollView>();
  ComponentRegistry::Register<InputField>();
  ComponentRegistry::Register<LayoutElement>();
  // The layout base classes are registered beside the concrete groups. A plain LayoutGroup has an
  // empty Arrange, so it places no children itself.
  ComponentRegistry::Register<LayoutGroup>();
  ComponentRegistry::Register<HorizontalOrVerticalLayoutGroup>();
  ComponentRegistry::Register<VerticalLayoutGroup>();
  ComponentRegistry::Register<HorizontalLayoutGroup>();
  ComponentRegistry::Register<GridLayoutGroup>();
  RegisterSkeletonComponents();
  RegisterAudioComponents();
}

}  // namespace Engine
