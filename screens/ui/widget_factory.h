#pragma once
// The game's helpers for building screens in code: the engine's set (a child
// with its rect, an image, a label, a picture, a scrolled viewport) and the
// game's button, named like their template counterparts so widget binding
// finds them either way.
#include <string>
#include <string_view>

#include "engine/ui/widget_factory.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts::UI::WidgetFactory {

using Engine::WidgetFactory::AddImage;
using Engine::WidgetFactory::AddLabel;
using Engine::WidgetFactory::Child;
using Engine::WidgetFactory::Picture;
using Engine::WidgetFactory::ScrollVertically;
using Engine::WidgetFactory::ScrollViewport;
using Engine::WidgetFactory::Sprite;
using Engine::WidgetFactory::Stretched;

// A button with its face image and a stretched "Text" label child; returns the button.
Orrindale::OrrButton* AddButton(Engine::SceneObject* object, Engine::SpritePtr face, Engine::Color colour,
                                std::string_view text, float fontSize, std::string labelName = "Text");

}  // namespace Scripts::UI::WidgetFactory
