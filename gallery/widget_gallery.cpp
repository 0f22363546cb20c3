#include "gallery/widget_gallery.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/painting.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_label.h"

namespace Engine::Gallery {
namespace {

using Painting::Coverage;
using Painting::PaintTexture;

SpritePtr Register(const std::string& name, std::shared_ptr<Texture> t, SpriteBorder border = {}) {
  auto s = Sprite::FromTexture(name, std::move(t), border);
  SpriteLibrary::RegisterSprite(s);
  return s;
}

void MakeSprites() {
  if (SpriteLibrary::FindSprite("gallery_panel")) return;
  // A rounded panel with a darker rim, sliced 24 px in from each edge.
  Register("gallery_panel", PaintTexture("gallery_panel", 64, 64, [](float x, float y) {
             const float px = x * 64, py = y * 64, r = 20;
             const float cx = std::clamp(px, r, 64 - r), cy = std::clamp(py, r, 64 - r);
             const float d = std::hypot(px - cx, py - cy) - r;
             const float a = Coverage(d);
             const bool rim = d > -5;
             return rim ? Color{0.22f, 0.35f, 0.62f, a} : Color{0.93f, 0.95f, 1.f, a};
           }),
           {24, 24, 24, 24});
  Register("gallery_circle", PaintTexture("gallery_circle", 64, 64, [](float x, float y) {
             const float d = std::hypot(x - 0.5f, y - 0.5f) * 64 - 30;
             return Color{1, 1, 1, Coverage(d)};
           }));
  Register("gallery_wide", PaintTexture("gallery_wide", 128, 64, [](float x, float) {
             const bool stripe = static_cast<int>(x * 8) % 2 == 0;
             return stripe ? Color{0.98f, 0.62f, 0.2f, 1} : Color{0.99f, 0.85f, 0.3f, 1};
           }));
  // Avatar parts in the tint key colours: red hair, green skin, blue top, yellow legs, magenta shoes.
  Register("gallery_avatar", PaintTexture("gallery_avatar", 64, 128, [](float x, float y) {
             const float dx = x - 0.5f;
             if (y < 0.12f && std::fabs(dx) < 0.28f) return Color{0.9f, 0, 0, 1};
             if (y < 0.32f && std::hypot(dx, (y - 0.22f) * 2) < 0.25f) return Color{0, 0.9f, 0, 1};
             if (y >= 0.32f && y < 0.6f && std::fabs(dx) < 0.32f) return Color{0, 0, 0.9f, 1};
             if (y >= 0.6f && y < 0.88f && std::fabs(dx) < 0.26f && std::fabs(dx) > 0.03f) return Color{0.9f, 0.9f, 0, 1};
             if (y >= 0.88f && std::fabs(dx) < 0.32f && std::fabs(dx) > 0.03f) return Color{0.9f, 0, 0.9f, 1};
             return Color{0, 0, 0, 0};
           }));
  if (!SpriteLibrary::FindAtlas("TextIcons")) {
    auto atlas = std::make_shared<SpriteAtlas>("TextIcons");
    atlas->Add(Sprite::FromTexture("coin", PaintTexture("coin", 48, 48, [](float x, float y) {
                                     const float d = std::hypot(x - 0.5f, y - 0.5f) * 48;
                                     const Color c = d < 15 ? Color{1, 0.85f, 0.2f, 1} : Color{0.85f, 0.6f, 0.1f, 1};
                                     return Color{c.r, c.g, c.b, Coverage(d - 22)};
                                   })));
    atlas->Add(Sprite::FromTexture("gem", PaintTexture("gem", 48, 48, [](float x, float y) {
                                     const float d = std::fabs(x - 0.5f) + std::fabs(y - 0.5f);
                                     return Color{0.55f, 0.3f, 1, Coverage((d - 0.45f) * 48)};
                                   })));
    SpriteLibrary::RegisterAtlas(atlas);
  }
}

SceneObject* Node(const std::string& name, SceneObject* parent, Vector2 size) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->Rect.SizeDelta = size;
  return o;
}

Image* AddImage(SceneObject* o, Color c, const char* sprite = nullptr) {
  auto* img = o->AddComponent<Image>();
  img->Colour = c;
  if (sprite) img->SourceSprite = SpriteLibrary::FindSprite(sprite);
  return img;
}

TextLabel* AddLabel(SceneObject* o, const std::string& text, float size, Color c, TextAlignment a = TextAlignment::TopLeft) {
  auto* l = o->AddComponent<TextLabel>();
  l->Text = text;
  l->FontSize = size;
  l->Colour = c;
  l->Alignment = a;
  return l;
}

TextLabel* Label(const std::string& name, SceneObject* parent, Vector2 size, const std::string& text, float fontSize,
                 Color c = {0.12f, 0.14f, 0.2f, 1}, TextAlignment a = TextAlignment::TopLeft) {
  return AddLabel(Node(name, parent, size), text, fontSize, c, a);
}

SceneObject* Row(const std::string& name, SceneObject* parent, float height, float spacing = 24) {
  SceneObject* row = Node(name, parent, {1000, height});
  auto* g = row->AddComponent<HorizontalLayoutGroup>();
  g->Spacing = spacing;
  g->ChildAlignment = LayoutAlignment::MiddleLeft;
  return row;
}

void Heading(SceneObject* content, const std::string& text) {
  Label("Heading " + text, content, {1000, 56}, "<b>" + text + "</b>", 40, {0.2f, 0.3f, 0.55f, 1},
        TextAlignment::BottomLeft);
}

}  // namespace

SceneObject* Build() {
  MakeSprites();
  const Color ink{0.12f, 0.14f, 0.2f, 1};

  SceneObject* root = SceneObject::Create("Gallery");
  root->AddComponent<Canvas>();
  SceneObject* bg = Node("Background", root, {0, 0});
  bg->Rect.Stretch();
  AddImage(bg, {0.96f, 0.93f, 0.86f, 1})->RaycastTarget = false;

  SceneObject* title = Node("Title", root, {0, 140});
  title->Rect.AnchorMin = {0, 1};
  title->Rect.AnchorMax = {1, 1};
  title->Rect.Pivot = {0.5f, 1};
  AddImage(title, {0.22f, 0.35f, 0.62f, 1});
  Label("Text", title, {0, 0}, "Vidhouse widgets", 64, Color::White(), TextAlignment::Center)->GetSceneObject()->Rect.Stretch();

  // The scroll view fills the rest; its viewport masks the content.
  SceneObject* scroll = Node("Scroll", root, {0, 0});
  scroll->Rect.Stretch();
  scroll->Rect.SetOffsetMax({0, -140});
  AddImage(scroll, {1, 1, 1, 0.0f});
  auto* sv = scroll->AddComponent<ScrollView>();
  SceneObject* viewport = Node("Viewport", scroll, {0, 0});
  viewport->Rect.Stretch();
  viewport->AddComponent<Mask>()->ShowMaskGraphic = false;
  AddImage(viewport, Color::White());
  SceneObject* content = Node("Content", viewport, {0, 0});
  content->Rect.AnchorMin = {0, 1};
  content->Rect.AnchorMax = {1, 1};
  content->Rect.Pivot = {0.5f, 1};
  auto* column = content->AddComponent<VerticalLayoutGroup>();
  column->Padding = {40, 40, 20, 60};
  column->Spacing = 16;
  column->FitHeight = true;
  sv->Content = content;
  sv->Viewport = viewport;

  // Images: plain colour, sprite, nine-slice, preserve aspect, half alpha.
  Heading(content, "Images");
  SceneObject* images = Row("Images", content, 160);
  AddImage(Node("Plain", images, {140, 140}), {0.85f, 0.2f, 0.25f, 1});
  AddImage(Node("Sprite", images, {140, 140}), {0.3f, 0.7f, 0.4f, 1}, "gallery_circle");
  AddImage(Node("Sliced", images, {300, 140}), Color::White(), "gallery_panel")->Type = ImageType::Sliced;
  AddImage(Node("Aspect", images, {140, 140}), Color::White(), "gallery_wide")->PreserveAspect = true;
  AddImage(Node("Alpha", images, {140, 140}), {0.2f, 0.3f, 0.9f, 0.4f});

  Heading(content, "Fills");
  SceneObject* fills = Row("Fills", content, 150);
  for (float f : {0.3f, 0.75f}) {
    auto* img = AddImage(Node("Horizontal " + std::to_string(static_cast<int>(f * 100)), fills, {180, 50}), {0.95f, 0.6f, 0.1f, 1});
    img->Type = ImageType::Filled;
    img->FillAmount = f;
  }
  for (float f : {0.25f, 0.6f, 0.9f}) {
    auto* img = AddImage(Node("Radial " + std::to_string(static_cast<int>(f * 100)), fills, {140, 140}), {0.25f, 0.5f, 0.9f, 1},
                         "gallery_circle");
    img->Type = ImageType::Filled;
    img->Method = FillMethod::Radial360;
    img->Origin = FillOrigin::Origin2;
    img->FillAmount = f;
  }

  Heading(content, "Rich text");
  Label("Sizes", content, {1000, 70}, "Size <size=30>small</size> <size=60>large</size> <size=150%>150%</size>", 40, ink);
  Label("Colours", content, {1000, 50},
        "<color=#D03030>red hex</color> <color=#2060D080>blue half</color> <color=green>named</color> <b>bold</b> <color=orange>unclosed...",
        36, ink);
  Label("Sprites", content, {1000, 56}, "Earn 250 <sprite name=coin> and 5 <sprite name=\"gem\"> today", 40, ink);
  Label("Wrapped", content, {1000, 100},
        "A long line wraps inside its box: the vidlings record, edit and upload videos all day, and the house grows room by room.",
        34, ink);
  SceneObject* aligned = Row("Alignment", content, 60, 20);
  Label("Left", aligned, {320, 60}, "Left", 34, ink, TextAlignment::Left)->GetSceneObject();
  Label("Center", aligned, {320, 60}, "Center", 34, ink, TextAlignment::Center);
  Label("Right", aligned, {320, 60}, "Right", 34, ink, TextAlignment::Right);
  for (const auto& c : aligned->Children()) AddImage(SceneObject::Create("Frame", c.get()), {0.2f, 0.3f, 0.55f, 0.08f})->GetSceneObject()->Rect.Stretch();
  auto* typed = Label("Typewriter", content, {1000, 50}, "Typewriter: only the first 14 characters show", 34, ink);
  typed->MaxVisibleCharacters = 14;

  Heading(content, "Buttons and groups");
  SceneObject* buttons = Row("Buttons", content, 120);
  auto makeButton = [&](const std::string& name, const std::string& text, bool interactable) {
    SceneObject* b = Node(name, buttons, {260, 110});
    auto* img = AddImage(b, {0.3f, 0.75f, 0.45f, 1}, "gallery_panel");
    img->Type = ImageType::Sliced;
    auto* button = b->AddComponent<Button>();
    button->Interactable = interactable;
    Label("Text", b, {0, 0}, text, 38, ink, TextAlignment::Center)->GetSceneObject()->Rect.Stretch();
    return button;
  };
  auto* counter = makeButton("Button", "Tap me", true);
  makeButton("Disabled", "Disabled", false);
  SceneObject* group = Node("Group", buttons, {380, 110});
  auto* cg = group->AddComponent<CanvasGroup>();
  cg->Alpha = 0.5f;
  AddImage(group, {0.5f, 0.2f, 0.6f, 1}, "gallery_panel")->Type = ImageType::Sliced;
  SceneObject* nested = Node("Nested", group, {0, 0});
  nested->Rect.Stretch();
  nested->AddComponent<CanvasGroup>()->Alpha = 0.8f;
  Label("Text", nested, {0, 0}, "Group 50% x 80%", 32, Color::White(), TextAlignment::Center)->GetSceneObject()->Rect.Stretch();
  Handle<Button> counterHandle(counter);
  auto taps = std::make_shared<int>(0);
  counter->OnClick.AddListener([counterHandle, taps] {
    if (!counterHandle) return;
    ++*taps;
    if (auto* l = counterHandle->GetSceneObject()->GetComponentInChildren<TextLabel>()) l->SetText("Tapped " + std::to_string(*taps));
    TweenTo::PunchScale(counterHandle->GetSceneObject(), {0.1f, 0.1f, 0}, 0.3f, 6, 0.5f);
  });

  Heading(content, "Materials");
  SceneObject* materials = Row("Materials", content, 200);
  auto materialImage = [&](const std::string& name, MaterialPtr m, const char* sprite, Color c) {
    auto* img = AddImage(Node(name, materials, {150, 190}), c, sprite);
    img->PreserveAspect = true;
    img->EffectMaterial = std::move(m);
    return img;
  };
  materialImage("Default", nullptr, "gallery_avatar", Color::White());
  materialImage("GreyScale", MaterialLibrary::Shared(MaterialEffect::GreyScale), "gallery_avatar", Color::White());
  auto sheen = Material::Create(MaterialEffect::Sheen);
  sheen->SetFloat("_PosX", 0.5f);
  sheen->SetFloat("_Width", 0.3f);
  sheen->SetFloat("_Strength", 0.8f);
  materialImage("Sheen", sheen, "gallery_panel", {0.3f, 0.5f, 0.85f, 1})->Type = ImageType::Sliced;
  auto gradient = Material::Create(MaterialEffect::Gradient);
  gradient->SetColor("_TopColor", {1, 0.85f, 0.3f, 1});
  gradient->SetColor("_BottomColor", {0.9f, 0.25f, 0.45f, 1});
  materialImage("Gradient", gradient, nullptr, Color::White());
  auto tint = Material::Create(MaterialEffect::TintRegions);
  tint->SetColor("_HairColor", {0.35f, 0.2f, 0.1f, 1});
  tint->SetColor("_SkinColor", {0.96f, 0.8f, 0.65f, 1});
  tint->SetColor("_TopColor", {0.9f, 0.3f, 0.5f, 1});
  tint->SetColor("_LegsColor", {0.2f, 0.25f, 0.4f, 1});
  tint->SetColor("_ShoesColor", {0.95f, 0.95f, 0.95f, 1});
  materialImage("TintRegions", tint, "gallery_avatar", Color::White());

  Heading(content, "Grid layout");
  SceneObject* grid = Node("Grid", content, {1000, 100});
  auto* gl = grid->AddComponent<GridLayoutGroup>();
  gl->CellSize = {110, 70};
  gl->Spacing = {14, 14};
  gl->FitHeight = true;
  for (int i = 0; i < 12; ++i) {
    SceneObject* cell = Node("Cell " + std::to_string(i), grid, {10, 10});
    AddImage(cell, Color::Lerp({0.3f, 0.6f, 0.9f, 1}, {0.9f, 0.4f, 0.6f, 1}, i / 11.f));
    Label("Text", cell, {0, 0}, std::to_string(i + 1), 30, Color::White(), TextAlignment::Center)->GetSceneObject()->Rect.Stretch();
  }

  Heading(content, "Text entry");
  SceneObject* field = Node("Input", content, {700, 90});
  AddImage(field, Color::White(), "gallery_panel")->Type = ImageType::Sliced;
  auto* input = field->AddComponent<InputField>();
  input->CharacterLimit = 20;
  auto* text = Label("Text", field, {0, 0}, "", 36, ink, TextAlignment::Left);
  text->GetSceneObject()->Rect.Stretch();
  text->GetSceneObject()->Rect.SetOffsetMin({28, 0});
  text->GetSceneObject()->Rect.SetOffsetMax({-28, 0});
  auto* placeholder = Label("Placeholder", field, {0, 0}, "Your name (20 letters)", 36, {0.5f, 0.5f, 0.55f, 1}, TextAlignment::Left);
  placeholder->GetSceneObject()->Rect.Stretch();
  placeholder->GetSceneObject()->Rect.SetOffsetMin({28, 0});
  placeholder->GetSceneObject()->Rect.SetOffsetMax({-28, 0});
  input->TextComponent = text;
  input->Placeholder = placeholder;

  Heading(content, "Horizontal scroll");
  SceneObject* strip = Node("Strip", content, {1000, 130});
  AddImage(strip, {0.2f, 0.3f, 0.55f, 0.1f});
  auto* stripScroll = strip->AddComponent<ScrollView>();
  stripScroll->Horizontal = true;
  stripScroll->Vertical = false;
  strip->AddComponent<Mask>();
  SceneObject* stripContent = Node("Content", strip, {0, 110});
  stripContent->Rect.AnchorMin = stripContent->Rect.AnchorMax = {0, 0.5f};
  stripContent->Rect.Pivot = {0, 0.5f};
  auto* hl = stripContent->AddComponent<HorizontalLayoutGroup>();
  hl->Spacing = 12;
  hl->Padding = {12, 12, 0, 0};
  hl->FitWidth = true;
  hl->ChildAlignment = LayoutAlignment::MiddleLeft;
  for (int i = 0; i < 14; ++i) {
    SceneObject* tile = Node("Tile " + std::to_string(i), stripContent, {100, 100});
    AddImage(tile, Color::Lerp({0.95f, 0.6f, 0.2f, 1}, {0.3f, 0.7f, 0.5f, 1}, i / 13.f), "gallery_circle");
  }
  stripScroll->Content = stripContent;

  for (const Page& page : Pages()) {
    Heading(content, page.Heading);
    if (page.Build) page.Build(content);
  }

  Canvas::ForceUpdateCanvases();
  return root;
}

}  // namespace Engine::Gallery
