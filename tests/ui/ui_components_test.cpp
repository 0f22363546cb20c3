// Template fields of the UI components: registered by name, read from JSON.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "engine/core/component_registry.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/text_label.h"
#include "toolkit/ui/orr_button.h"
#include "toolkit/ui/register_toolkit_ui_components.h"
#include "tests/ui/ui_test_support.h"

namespace {

using namespace Engine;

class UiComponents : public UiTest::UiFixture {};

TEST_F(UiComponents, RegisteredByNameWithTheirBases) {
  // Comes before the lookups, which can find a type only once its name is registered.
  Scripts::Orrindale::RegisterToolkitUiComponents();
  for (const char* name : {"Canvas", "CanvasGroup", "Image", "TextLabel", "Mask", "Button", "ScrollView", "InputField",
                           "VerticalLayoutGroup", "HorizontalLayoutGroup", "GridLayoutGroup", "LayoutElement",
                           "OrrButton", "Disabler", "UISizer"})
    EXPECT_NE(ComponentRegistry::Find(name), nullptr) << name;
  EXPECT_TRUE(ComponentRegistry::IsA("OrrButton", "Button"));
  // IsA has to hold for Button and for Selectable, so one type can answer to more than one base.
  EXPECT_TRUE(ComponentRegistry::IsA("OrrButton", "Selectable"));
  EXPECT_TRUE(ComponentRegistry::IsA("TextLabel", "Graphic"));
  EXPECT_TRUE(ComponentRegistry::IsA("VerticalLayoutGroup", "LayoutGroup"));
}

TEST_F(UiComponents, FieldsReadFromTemplateJson) {
  // The library is shared static state: clearing it first leaves icon_coin as the one sprite, so
  // the name "missing" further down cannot resolve.
  SpriteLibrary::Clear();
  SpriteLibrary::RegisterSprite(Sprite::FromTexture("icon_coin", Texture::Solid("icon_coin", 8, 8, Color::White())));
  auto image = std::make_unique<Image>();
  Fields::ReadContext ctx;
  // The sprite and the material arrive as names and end up as pointers, so icon_coin has to be
  // registered before this read.
  image->ReadFields(nlohmann::json::parse(R"({"SourceSprite": "icon_coin", "Type": "Filled", "Method": "Radial360",
      "FillAmount": 0.25, "Colour": "#FF000080", "EffectMaterial": "GreyScale", "RaycastTarget": false})"), ctx);
  EXPECT_EQ(ctx.Errors, 0);
  // ASSERT ends the test here on null, as the next line dereferences the pointer.
  ASSERT_NE(image->SourceSprite, nullptr);
  EXPECT_EQ(image->SourceSprite->Name, "icon_coin");
  EXPECT_EQ(image->Type, ImageType::Filled);
  EXPECT_EQ(image->Method, FillMethod::Radial360);
  EXPECT_FLOAT_EQ(image->FillAmount, 0.25f);
  // Alpha 80 hex is 128, and 128 / 255 is about 0.502, hence the tolerance of 0.01.
  EXPECT_NEAR(image->Colour.a, 0.5f, 0.01f);
  EXPECT_FALSE(image->RaycastTarget);
  ASSERT_NE(image->EffectMaterial, nullptr);
  EXPECT_EQ(image->EffectMaterial->Effect(), MaterialEffect::GreyScale);

  // An unknown sprite is an error line and leaves the field as it was.
  TestSupport::LogCapture log;
  // A fresh context counts from zero, so the one error belongs to this read and not to the earlier
  // one.
  Fields::ReadContext bad;
  image->ReadFields(nlohmann::json::parse(R"({"SourceSprite": "missing"})"), bad);
  EXPECT_EQ(bad.Errors, 1);
  EXPECT_EQ(image->SourceSprite->Name, "icon_coin");

  auto button = std::make_unique<Scripts::Orrindale::OrrButton>();
  Fields::ReadContext bctx;
  // SheenConfig and Colors are nested objects, so the read has to descend into them to set a
  // single member.
  button->ReadFields(nlohmann::json::parse(R"({"Interactable": false, "PulseWhenActive": true, "ShrinkAmount": 0.05,
      "OnPressSound": "pop", "SheenConfig": {"PixelWidth": 50}, "Colors": {"PressedColor": "#808080"}})"), bctx);
  EXPECT_EQ(bctx.Errors, 0);
  EXPECT_FALSE(button->Interactable);
  EXPECT_TRUE(button->PulseWhenActive);
  EXPECT_FLOAT_EQ(button->ShrinkAmount, 0.05f);
  EXPECT_EQ(button->OnPressSound, "pop");
  EXPECT_FLOAT_EQ(button->SheenConfig.PixelWidth, 50);
  EXPECT_NEAR(button->Colors.PressedColor.r, 0.5f, 0.01f);
  // Empties the shared library again so the sprite does not carry over into later tests.
  SpriteLibrary::Clear();
}

TEST_F(UiComponents, MaterialsKnowOnlyTheirOwnProperties) {
  struct Case {
    MaterialEffect Effect;
    const char* Float;
    const char* Colour;
  } cases[] = {{MaterialEffect::Sheen, "_Theta", "_Color"},
               {MaterialEffect::Gradient, nullptr, "_BottomColor"},
               {MaterialEffect::TintRegions, nullptr, "_ShoesColor"}};
  for (const auto& c : cases) {
    auto m = Material::Create(c.Effect);
    // The Gradient and TintRegions rows carry a null Float, which must not reach SetFloat as a
    // name.
    if (c.Float) {
      EXPECT_TRUE(m->SetFloat(c.Float, 2.5f));
      EXPECT_FLOAT_EQ(m->GetFloat(c.Float), 2.5f);
    }
    EXPECT_TRUE(m->SetColor(c.Colour, {0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(m->GetColor(c.Colour), (Color{0.1f, 0.2f, 0.3f, 1}));
    // Declared inside the loop and after the valid sets, so the count of one covers just the
    // unknown name on this material.
    TestSupport::LogCapture log;
    EXPECT_FALSE(m->SetFloat("_Nope", 1));
    EXPECT_EQ(log.Warnings().size(), 1u);
  }
  auto sheen = Material::Create(MaterialEffect::Sheen);
  auto copy = sheen->Clone();
  copy->SetFloat("_PosX", 0.9f);
  // The check tells the two apart only while Sheen's starting _PosX is not itself 0.9.
  EXPECT_NE(sheen->GetFloat("_PosX"), 0.9f);  // an instance, not the shared one
}

}  // namespace
