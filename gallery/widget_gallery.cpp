/*
 * Paints the gallery's sprites in code and builds one scrolling screen from them. Build registers
 * the sprites through MakeSprites, sets up the canvas, title and scroll view, then appends
 * sections to a single content column, whose layout stacks them in the order they are added. Row
 * and Heading keep the sections alike at 1000 units wide. The extra pages come last and write into
 * the same column, and a forced canvas update ends the build.
 */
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
#include "engine/ui/widget_factory.h"

namespace Engine::Gallery {
namespace {

using Painting::Coverage;
using Painting::PaintTexture;
using WidgetFactory::AddImage;
using WidgetFactory::AddLabel;
using WidgetFactory::Child;
using WidgetFactory::ScrollViewport;
using WidgetFactory::Stretched;

// The library entry made here is what lets Build fetch the sprite later by name alone.
SpritePtr Register(const std::string& name, std::shared_ptr<Texture> t, SpriteBorder border = {}) {
  auto s = Sprite::FromTexture(name, std::move(t), border);
  SpriteLibrary::RegisterSprite(s);
  return s;
}

void MakeSprites() {
  // The panel stands for the whole set: once it is registered, a second Build in the same process
  // reuses everything and paints nothing.
  if (SpriteLibrary::FindSprite("gallery_panel")) return;
  // A rounded panel with a darker rim, sliced 24 px in from each edge.
  Register("gallery_panel", PaintTexture("gallery_panel", 64, 64, [](float x, float y) {
             // The distance to a rounded box: clamp the pixel to the inner square from 20 to 44,
             // measure how far away it is, and subtract the radius. Pixel (32, 32) gives -20, deep
             // inside; (32, 1) gives 19 - 20 = -1, on the rim; the corner pixel (2, 2) gives about
             // 25.5 - 20 = 5.5, outside.
             const float px = x * 64, py = y * 64, r = 20;
             const float cx = std::clamp(px, r, 64 - r), cy = std::clamp(py, r, 64 - r);
             const float d = std::hypot(px - cx, py - cy) - r;
             const float a = Coverage(d);
             // The rim is the outer 5 px and the corner radius is 20, so both stay within the 24
             // px border, and slicing can stretch the middle without distorting the corners.
             const bool rim = d > -5;
             return rim ? Color{0.22f, 0.35f, 0.62f, a} : Color{0.93f, 0.95f, 1.f, a};
           }),
           {24, 24, 24, 24});
  Register("gallery_circle", PaintTexture("gallery_circle", 64, 64, [](float x, float y) {
             // The radius is 30 px in a 64 px texture, which leaves 2 px clear on each side for
             // the soft edge.
             const float d = std::hypot(x - 0.5f, y - 0.5f) * 64 - 30;
             return Color{1, 1, 1, Coverage(d)};
           }));
  Register("gallery_wide", PaintTexture("gallery_wide", 128, 64, [](float x, float) {
             // Eight stripes of 16 px, the even ones orange. The texture is twice as wide as it is
             // high, which makes a lost aspect ratio easy to see.
             const bool stripe = static_cast<int>(x * 8) % 2 == 0;
             return stripe ? Color{0.98f, 0.62f, 0.2f, 1} : Color{0.99f, 0.85f, 0.3f, 1};
           }));
  // Avatar parts in the tint key colours: red hair, green skin, blue top, yellow legs, magenta shoes.
  Register("gallery_avatar", PaintTexture("gallery_avatar", 64, 128, [](float x, float y) {
             // Here y runs from the top down, and the first matching test wins, so the hair band
             // covers the top of the head. A pixel that matches none stays transparent.
             const float dx = x - 0.5f;
             if (y < 0.12f && std::fabs(dx) < 0.28f) return Color{0.9f, 0, 0, 1};
             // The texture is twice as high as it is wide, so doubling the y distance puts both
             // axes in units of the width and keeps the head round, with a radius of 0.25 * 64 =
             // 16 px.
             if (y < 0.32f && std::hypot(dx, (y - 0.22f) * 2) < 0.25f) return Color{0, 0.9f, 0, 1};
             if (y >= 0.32f && y < 0.6f && std::fabs(dx) < 0.32f) return Color{0, 0, 0.9f, 1};
             // The lower bound on dx leaves a gap between the two legs; the shoes below repeat it.
             if (y >= 0.6f && y < 0.88f && std::fabs(dx) < 0.26f && std::fabs(dx) > 0.03f) return Color{0.9f, 0.9f, 0, 1};
             if (y >= 0.88f && std::fabs(dx) < 0.32f && std::fabs(dx) > 0.03f) return Color{0.9f, 0, 0.9f, 1};
             return Color{0, 0, 0, 0};
           }));
  // An atlas that is already registered wins, so the painted icons are only a stand-by.
  if (!SpriteLibrary::FindAtlas("TextIcons")) {
    auto atlas = std::make_shared<SpriteAtlas>("TextIcons");
    // The names \"coin\" and \"gem\" are the ones the sprite tags in the rich text section use, so
    // they must change together.
    atlas->Add(Sprite::FromTexture("coin", PaintTexture("coin", 48, 48, [](float x, float y) {
                                     const float d = std::hypot(x - 0.5f, y - 0.5f) * 48;
                                     const Color c = d < 15 ? Color{1, 0.85f, 0.2f, 1} : Color{0.85f, 0.6f, 0.1f, 1};
                                     return Color{c.r, c.g, c.b, Coverage(d - 22)};
                                   })));
    atlas->Add(Sprite::FromTexture("gem", PaintTexture("gem", 48, 48, [](float x, float y) {
                                     // Adding the two axis distances instead of using hypot makes
                                     // the outline a diamond.
                                     const float d = std::fabs(x - 0.5f) + std::fabs(y - 0.5f);
                                     return Color{0.55f, 0.3f, 1, Coverage((d - 0.45f) * 48)};
                                   })));
    SpriteLibrary::RegisterAtlas(atlas);
  }
}

// A row does not wrap, so the widths and gaps of its children have to fit into 1000. The image
// row, for example, takes 4 * 140 + 300 + 4 * 24 = 956.
SceneObject* Row(const std::string& name, SceneObject* parent, float height, float spacing = 24) {
  SceneObject* row = Child(parent, name, {1000, height});
  auto* g = row->AddComponent<HorizontalLayoutGroup>();
  g->Spacing = spacing;
  g->ChildAlignment = LayoutAlignment::MiddleLeft;
  return row;
}

void Heading(SceneObject* content, const std::string& text) {
  AddLabel(Child(content, "Heading " + text, {1000, 56}), "<b>" + text + "</b>", 40, {0.2f, 0.3f, 0.55f, 1}, false,
           TextAlignment::BottomLeft);
}

}  // namespace

SceneObject* Build() {
  // Must come before the sprite lookups below, which find the sprites by name.
  MakeSprites();
  const Color ink{0.12f, 0.14f, 0.2f, 1};
  constexpr auto TopLeft = TextAlignment::TopLeft;
  const SpritePtr panel = WidgetFactory::Sprite("gallery_panel"), circle = WidgetFactory::Sprite("gallery_circle");

  SceneObject* root = SceneObject::Create("Gallery");
  root->AddComponent<Canvas>();
  AddImage(Stretched(root, "Background"), nullptr, {0.96f, 0.93f, 0.86f, 1});

  // The anchors set below span the parent's full width, so the 0 here means no extra width, and
  // the top pivot hangs the bar from the upper edge.
  SceneObject* title = Child(root, "Title", {0, 140});
  title->Rect.AnchorMin = {0, 1};
  title->Rect.AnchorMax = {1, 1};
  title->Rect.Pivot = {0.5f, 1};
  AddImage(title, nullptr, {0.22f, 0.35f, 0.62f, 1});
  AddLabel(Stretched(title, "Text"), "Vidhouse widgets", 64, Color::White());

  // The scroll view fills the rest; its viewport masks the content.
  SceneObject* scroll = Stretched(root, "Scroll");
  // The 140 is the title bar's height; change both together or the scroll area overlaps the bar or
  // leaves a gap.
  scroll->Rect.SetOffsetMax({0, -140});
  // Fully transparent, but a raycast target, so a press between the widgets still has something to
  // hit.
  AddImage(scroll, nullptr, {1, 1, 1, 0.0f}, /*raycastTarget=*/true);
  auto* sv = scroll->AddComponent<ScrollView>();
  SceneObject* viewport = ScrollViewport(scroll, "Viewport", 0, 0);
  // The zero size is a placeholder. The width comes from the anchors and the height from FitHeight
  // on the column, and with the pivot at the top the content grows downwards as sections are
  // added.
  SceneObject* content = Child(viewport, "Content", {0, 0});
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
  AddImage(Child(images, "Plain", {140, 140}), nullptr, {0.85f, 0.2f, 0.25f, 1});
  AddImage(Child(images, "Sprite", {140, 140}), circle, {0.3f, 0.7f, 0.4f, 1});
  AddImage(Child(images, "Sliced", {300, 140}), panel, Color::White());  // the panel's borders slice it
  AddImage(Child(images, "Aspect", {140, 140}), WidgetFactory::Sprite("gallery_wide"), Color::White())->PreserveAspect = true;
  AddImage(Child(images, "Alpha", {140, 140}), nullptr, {0.2f, 0.3f, 0.9f, 0.4f});

  Heading(content, "Fills");
  SceneObject* fills = Row("Fills", content, 150);
  for (float f : {0.3f, 0.75f}) {
    auto* img = AddImage(Child(fills, "Horizontal " + std::to_string(static_cast<int>(f * 100)), {180, 50}), nullptr,
                         {0.95f, 0.6f, 0.1f, 1});
    img->Type = ImageType::Filled;
    img->FillAmount = f;
  }
  for (float f : {0.25f, 0.6f, 0.9f}) {
    auto* img = AddImage(Child(fills, "Radial " + std::to_string(static_cast<int>(f * 100)), {140, 140}), circle,
                         {0.25f, 0.5f, 0.9f, 1});
    img->Type = ImageType::Filled;
    img->Method = FillMethod::Radial360;
    img->Origin = FillOrigin::Origin2;
    img->FillAmount = f;
  }

  Heading(content, "Rich text");
  AddLabel(Child(content, "Sizes", {1000, 70}), "Size <size=30>small</size> <size=60>large</size> <size=150%>150%</size>",
           40, ink, false, TopLeft);
  // The eight-digit colour carries its alpha in the last pair: 80 hex is 128 of 255, about half.
  // The last tag is left open on purpose, to show how the text is drawn when nothing closes it.
  AddLabel(Child(content, "Colours", {1000, 50}),
           "<color=#D03030>red hex</color> <color=#2060D080>blue half</color> <color=green>named</color> <b>bold</b> "
           "<color=orange>unclosed...",
           36, ink, false, TopLeft);
  AddLabel(Child(content, "Sprites", {1000, 56}), "Earn 250 <sprite name=coin> and 5 <sprite name=\"gem\"> today", 40,
           ink, false, TopLeft);
  AddLabel(Child(content, "Wrapped", {1000, 100}),
           "A long line wraps inside its box: the vidlings record, edit and upload videos all day, and the house grows "
           "room by room.",
           34, ink, false, TopLeft);
  // Three boxes of 320 and two gaps of 20 fill the row's 1000 exactly.
  SceneObject* aligned = Row("Alignment", content, 60, 20);
  AddLabel(Child(aligned, "Left", {320, 60}), "Left", 34, ink, false, TextAlignment::Left);
  AddLabel(Child(aligned, "Center", {320, 60}), "Center", 34, ink);
  AddLabel(Child(aligned, "Right", {320, 60}), "Right", 34, ink, false, TextAlignment::Right);
  // A faint frame over each label shows the box its text is aligned in. The frames become children
  // of the labels, not of the row, so the list being walked does not change.
  for (const auto& c : aligned->Children()) AddImage(Stretched(c.get(), "Frame"), nullptr, {0.2f, 0.3f, 0.55f, 0.08f});
  AddLabel(Child(content, "Typewriter", {1000, 50}), "Typewriter: only the first 14 characters show", 34, ink, false,
           TopLeft)
      ->MaxVisibleCharacters = 14;

  Heading(content, "Buttons and groups");
  SceneObject* buttons = Row("Buttons", content, 120);
  auto makeButton = [&](const std::string& name, const std::string& text, bool interactable) {
    SceneObject* b = Child(buttons, name, {260, 110});
    AddImage(b, panel, {0.3f, 0.75f, 0.45f, 1}, /*raycastTarget=*/true);
    auto* button = b->AddComponent<Button>();
    button->Interactable = interactable;
    AddLabel(Stretched(b, "Text"), text, 38, ink);
    return button;
  };
  auto* counter = makeButton("Button", "Tap me", true);
  makeButton("Disabled", "Disabled", false);
  SceneObject* group = Child(buttons, "Group", {380, 110});
  // Group alphas multiply down the tree: the panel image is drawn at 0.5, the text inside the
  // nested group at 0.5 * 0.8 = 0.4.
  group->AddComponent<CanvasGroup>()->Alpha = 0.5f;
  AddImage(group, panel, {0.5f, 0.2f, 0.6f, 1});
  SceneObject* nested = Stretched(group, "Nested");
  nested->AddComponent<CanvasGroup>()->Alpha = 0.8f;
  AddLabel(Stretched(nested, "Text"), "Group 50% x 80%", 32, Color::White());
  // The listener keeps a handle and not the raw pointer, so it can tell when the button is gone.
  // The count is shared because it has to outlive Build and stay one number across copies of the
  // listener.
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
  // A null material leaves the image with its default look, which the first sample shows for
  // comparison.
  auto materialImage = [&](const std::string& name, MaterialPtr m, SpritePtr sprite, Color c) {
    auto* img = AddImage(Child(materials, name, {150, 190}), std::move(sprite), c);
    img->PreserveAspect = true;
    img->EffectMaterial = std::move(m);
    return img;
  };
  const SpritePtr avatar = WidgetFactory::Sprite("gallery_avatar");
  materialImage("Default", nullptr, avatar, Color::White());
  // The shared material is used as it is. The samples below set properties, so each creates a
  // material of its own and leaves other users of the effect alone.
  materialImage("GreyScale", MaterialLibrary::Shared(MaterialEffect::GreyScale), avatar, Color::White());
  auto sheen = Material::Create(MaterialEffect::Sheen);
  sheen->SetFloat("_PosX", 0.5f);
  sheen->SetFloat("_Width", 0.3f);
  sheen->SetFloat("_Strength", 0.8f);
  materialImage("Sheen", sheen, panel, {0.3f, 0.5f, 0.85f, 1});
  auto gradient = Material::Create(MaterialEffect::Gradient);
  gradient->SetColor("_TopColor", {1, 0.85f, 0.3f, 1});
  gradient->SetColor("_BottomColor", {0.9f, 0.25f, 0.45f, 1});
  materialImage("Gradient", gradient, nullptr, Color::White());
  auto tint = Material::Create(MaterialEffect::TintRegions);
  tint->SetColor("_HairColor", {0.35f, 0.2f, 0.1f, 1});
  tint->SetColor("_SkinColor", {0.96f, 0.8f, 0.65f, 1});
  // The same property name as in the gradient above, but here it colours the avatar's blue top,
  // not the upper end of a blend.
  tint->SetColor("_TopColor", {0.9f, 0.3f, 0.5f, 1});
  tint->SetColor("_LegsColor", {0.2f, 0.25f, 0.4f, 1});
  tint->SetColor("_ShoesColor", {0.95f, 0.95f, 0.95f, 1});
  materialImage("TintRegions", tint, avatar, Color::White());

  Heading(content, "Grid layout");
  SceneObject* grid = Child(content, "Grid", {1000, 100});
  auto* gl = grid->AddComponent<GridLayoutGroup>();
  gl->CellSize = {110, 70};
  gl->Spacing = {14, 14};
  // Eight cells with their gaps take 8 * 110 + 7 * 14 = 978 of the 1000 width, so the twelve cells
  // wrap into two rows and the height becomes 2 * 70 + 14 = 154 instead of the 100 given above.
  gl->FitHeight = true;
  for (int i = 0; i < 12; ++i) {
    // The size is a placeholder, as the grid applies CellSize.
    SceneObject* cell = Child(grid, "Cell " + std::to_string(i), {10, 10});
    AddImage(cell, nullptr, Color::Lerp({0.3f, 0.6f, 0.9f, 1}, {0.9f, 0.4f, 0.6f, 1}, i / 11.f));
    AddLabel(Stretched(cell, "Text"), std::to_string(i + 1), 30, Color::White());
  }

  Heading(content, "Text entry");
  SceneObject* field = Child(content, "Input", {700, 90});
  AddImage(field, panel, Color::White(), /*raycastTarget=*/true);
  auto* input = field->AddComponent<InputField>();
  // The placeholder text below names this limit, so change both together.
  input->CharacterLimit = 20;
  // The text and its placeholder, inset 28 from the field's ends.
  auto fieldText = [&](const char* name, const char* text, Color c) {
    SceneObject* o = Stretched(field, name);
    o->Rect.SetOffsetMin({28, 0});
    o->Rect.SetOffsetMax({-28, 0});
    return AddLabel(o, text, 36, c, false, TextAlignment::Left);
  };
  input->TextComponent = fieldText("Text", "", ink);
  input->Placeholder = fieldText("Placeholder", "Your name (20 letters)", {0.5f, 0.5f, 0.55f, 1});

  Heading(content, "Horizontal scroll");
  SceneObject* strip = Child(content, "Strip", {1000, 130});
  AddImage(strip, nullptr, {0.2f, 0.3f, 0.55f, 0.1f}, /*raycastTarget=*/true);
  auto* stripScroll = strip->AddComponent<ScrollView>();
  stripScroll->Horizontal = true;
  stripScroll->Vertical = false;
  strip->AddComponent<Mask>();
  SceneObject* stripContent = Child(strip, "Content", {0, 110});
  // Anchored and pivoted at the middle of the left edge, so the content grows to the right as
  // FitWidth widens it.
  stripContent->Rect.AnchorMin = stripContent->Rect.AnchorMax = {0, 0.5f};
  stripContent->Rect.Pivot = {0, 0.5f};
  auto* hl = stripContent->AddComponent<HorizontalLayoutGroup>();
  hl->Spacing = 12;
  hl->Padding = {12, 12, 0, 0};
  hl->FitWidth = true;
  hl->ChildAlignment = LayoutAlignment::MiddleLeft;
  // Fourteen tiles, their gaps and the padding come to 1400 + 156 + 24 = 1580, wider than the 1000
  // strip, so there is something to scroll.
  for (int i = 0; i < 14; ++i)
    AddImage(Child(stripContent, "Tile " + std::to_string(i), {100, 100}), circle,
             Color::Lerp({0.95f, 0.6f, 0.2f, 1}, {0.3f, 0.7f, 0.5f, 1}, i / 13.f));
  stripScroll->Content = stripContent;

  for (const Page& page : Pages()) {
    Heading(content, page.Heading);
    // A page without a builder still gets its heading.
    if (page.Build) page.Build(content);
  }

  // Runs the layout now, so the fitted sizes are in place when the caller gets the root, before
  // any frame has run.
  Canvas::ForceUpdateCanvases();
  return root;
}

}  // namespace Engine::Gallery
