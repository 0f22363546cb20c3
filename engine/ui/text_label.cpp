/*
 * Lays out a label's text and writes its quads into the UI mesh, with a cache for each of the two
 * steps. RefreshLayoutIn redoes the layout when its key no longer matches and raises layoutRuns_.
 * That count is part of the draw key, so a new layout also outdates the kept vertices. Populate
 * refreshes the layout first, then either replays those vertices or places the glyphs again and
 * remembers them.
 */
#include "engine/ui/text_label.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/scene_object.h"
#include "engine/ui/rect_math.h"

namespace Engine {
namespace {

::Engine::Text::HAlign HorizontalOf(TextAlignment a) {
  switch (a) {
    case TextAlignment::Top:
    case TextAlignment::Center:
    case TextAlignment::Bottom: return ::Engine::Text::HAlign::Center;
    case TextAlignment::TopRight:
    case TextAlignment::Right:
    case TextAlignment::BottomRight: return ::Engine::Text::HAlign::Right;
    default: return ::Engine::Text::HAlign::Left;
  }
}

::Engine::Text::VAlign VerticalOf(TextAlignment a) {
  switch (a) {
    case TextAlignment::Left:
    case TextAlignment::Center:
    case TextAlignment::Right: return ::Engine::Text::VAlign::Middle;
    case TextAlignment::BottomLeft:
    case TextAlignment::Bottom:
    case TextAlignment::BottomRight: return ::Engine::Text::VAlign::Bottom;
    default: return ::Engine::Text::VAlign::Top;
  }
}

}  // namespace

Rect TextLabel::CurrentBox() const {
  const SceneObject* o = GetSceneObject();
  return o ? RectMath::LocalRect(*o) : Rect{0, 0, 0, 0};
}

// A new setting that affects layout must be added here, in Key and in RefreshLayoutIn, or the
// label keeps its old layout. Colour and MaxVisibleCharacters are left out because they act at
// draw time and belong to the draw key.
bool TextLabel::KeyMatches(const Rect& box) const {
  const Key& k = key_;
  return k.Valid && k.Box == box && k.Size == FontSize && k.Bold == Bold && k.Wrap == WordWrap && k.Rich == RichText &&
         k.Shrink == ShrinkToFit &&
         k.Alignment == Alignment && k.LineSpacing == LineSpacing &&
         k.FontKey == (LabelFont ? LabelFont->Key : 0) && k.MetricsGeneration == FontMetrics::Generation() &&
         k.SpriteGeneration == SpriteLibrary::Generation() && k.Atlas == SpriteAtlasName && k.Text == Text;
}

void TextLabel::RefreshLayout() { RefreshLayoutIn(CurrentBox()); }

void TextLabel::RefreshLayoutIn(const Rect& box) {
  if (KeyMatches(box)) return;
  Key& k = key_;
  k.Text.assign(Text);
  k.Box = box;
  k.FontKey = LabelFont ? LabelFont->Key : 0;
  k.Size = FontSize;
  k.Bold = Bold;
  k.Wrap = WordWrap;
  k.Rich = RichText;
  k.Shrink = ShrinkToFit;
  k.Alignment = Alignment;
  k.LineSpacing = LineSpacing;
  k.Atlas.assign(SpriteAtlasName);
  k.MetricsGeneration = FontMetrics::Generation();
  // Read before FindAtlas below. If that call registers an atlas, the generation moves past this
  // value and the next refresh lays out once more.
  k.SpriteGeneration = SpriteLibrary::Generation();
  k.Valid = true;

  ::Engine::Text::TextSettings s;
  s.TextFont = LabelFont.get();
  s.Size = FontSize;
  s.Colour = Engine::Color::White();  // the label colour multiplies in at draw time
  s.Bold = Bold;
  s.Rich = RichText;
  // Shrinking needs the unwrapped width in PreferredSize.x, which the fit test below compares with
  // the box.
  s.Wrap = WordWrap && !ShrinkToFit;
  s.Horizontal = HorizontalOf(Alignment);
  s.Vertical = VerticalOf(Alignment);
  s.LineSpacing = LineSpacing;
  s.Box = box;
  // The raw pointer outlives the temporary shared_ptr because the library holds the atlas it
  // returned.
  s.Atlas = SpriteAtlasName.empty() ? nullptr : SpriteLibrary::FindAtlas(SpriteAtlasName).get();
  ::Engine::Text::Layout(Text, s, layout_);
  ++layoutRuns_;
  if (ShrinkToFit && box.width > 0 && layout_.PreferredSize.x > box.width) {
    // Glyph advances round per size, so the first guess can miss by a hair:
    // step down until the line fits.
    float size = FontSize * box.width / layout_.PreferredSize.x;
    // With size 36, a box 100 wide and text 120 wide, the first try is 30, then 29.1 if that is
    // still too wide. The eighth and last try is at about 81% of the first guess.
    for (int tries = 0; tries < 8 && size > 1; ++tries) {
      s.Size = size;
      ::Engine::Text::Layout(Text, s, layout_);
      ++layoutRuns_;
      if (layout_.PreferredSize.x <= box.width) break;
      size *= 0.97f;
    }
  }
}

int TextLabel::VisibleLength() {
  RefreshLayout();
  return layout_.CharacterCount;
}

Vector2 TextLabel::PreferredSize() {
  RefreshLayout();
  return layout_.PreferredSize;
}

// The reference is to the cached layout, which a later refresh may rewrite in place.
const ::Engine::Text::TextLayout& TextLabel::CurrentLayout() {
  RefreshLayout();
  return layout_;
}

void TextLabel::Populate(MeshWriter& w) {
  RefreshLayoutIn(w.LocalRect);
  // Returns before touching the kept vertices, so a label that fades out and comes back unchanged
  // can still replay them.
  if (DrawColor().a * w.Alpha <= 0) return;
  const DrawKey key = DrawKeyOf(w);
  if (drawn_ && key == drawnKey_) {
    Replay(w);
    return;
  }
  // Must be read before PlaceGlyphs adds vertices; Remember copies from here to the end.
  const size_t first = w.Mesh->Vertices.size();
  PlaceGlyphs(w);
  drawnKey_ = key;
  Remember(*w.Mesh, first);
}

TextLabel::DrawKey TextLabel::DrawKeyOf(const MeshWriter& w) const {
  DrawKey k;
  k.LayoutRun = layoutRuns_;
  k.World = w.World;
  k.LocalRect = w.LocalRect;
  k.Alpha = w.Alpha;
  k.Clipped = w.Clip != nullptr;
  // Copied by value, since the key outlives the writer. Clipped tells "no clip" from a clip equal
  // to the default rect.
  if (w.Clip) k.Clip = *w.Clip;
  k.Mat = w.Mat;
  k.PixelsPerUnit = w.PixelsPerUnit;
  k.Tint = DrawColor();
  // Needed beside Tint because colour-tagged glyphs take their RGB from StateTint and not from the
  // label's colour.
  k.State = StateTint;
  k.MaxVisible = MaxVisibleCharacters;
  k.Glyphs = GlyphSource::Current();
  return k;
}

void TextLabel::Remember(const UiMesh& mesh, size_t first) {
  drawnVertices_.assign(mesh.Vertices.begin() + static_cast<std::ptrdiff_t>(first), mesh.Vertices.end());
  drawnRuns_.clear();
  // The batches this label wrote into: its runs, by texture.
  for (const UiBatch& b : mesh.Batches) {
    const size_t end = b.FirstVertex + b.VertexCount;
    if (end <= first || b.VertexCount == 0) continue;
    // A batch may have been started by an earlier widget. With first at 100, a batch of 20
    // vertices from 90 ends at 110 and gives a run of 10.
    const size_t from = std::max<size_t>(b.FirstVertex, first);
    drawnRuns_.emplace_back(b.Tex, static_cast<uint32_t>(end - from));
  }
  drawn_ = true;
}

void TextLabel::Replay(MeshWriter& w) const {
  size_t at = 0;
  for (const auto& [texture, count] : drawnRuns_) {
    // Selects the texture before its vertices go in, in the order they were first written, so
    // overlaps keep their order.
    w.Use(texture);
    w.Mesh->AddVertices(drawnVertices_.data() + at, count);
    at += count;
  }
}

void TextLabel::PlaceGlyphs(MeshWriter& w) {
  ++glyphRuns_;
  const Engine::Color tint = DrawColor();
  const Font* font = LabelFont ? LabelFont.get() : FontLibrary::Default().get();
  GlyphSource* glyphs = GlyphSource::Current();
  const float ppu = w.PixelsPerUnit > 0 ? w.PixelsPerUnit : 1;
  for (const ::Engine::Text::LaidGlyph& g : layout_.Glyphs) {
    // A limit of 3 shows indices 0 to 2, 0 hides everything and a negative limit shows all.
    // Revealing text step by step therefore needs no new layout.
    if (MaxVisibleCharacters >= 0 && g.Index >= MaxVisibleCharacters) continue;
    // A <color> tag sets the colour; the label's colour still fades it.
    const Engine::Color c = g.ColourTagged ? Engine::Color{g.Colour.r * StateTint.r, g.Colour.g * StateTint.g,
                                                          g.Colour.b * StateTint.b, g.Colour.a * tint.a}
                                           : tint;
    if (g.InlineSprite) {
      const Sprite& sp = *g.InlineSprite;
      if (!sp.Tex || !sp.Tex->IsValid()) continue;
      const float tw = static_cast<float>(sp.Tex->Width), th = static_cast<float>(sp.Tex->Height);
      const float descent = FontMetrics::Current().Descent(*font, g.Size);
      w.Use(sp.Tex.get());
      // Inline sprites keep their own colours; only the alpha follows the text.
      const Engine::Color sc{1, 1, 1, c.a};
      w.Quad({g.X, g.Baseline - descent, g.SpriteWidth, g.SpriteHeight}, sp.Region.X / tw, sp.Region.Y / th,
             (sp.Region.X + sp.Region.Width) / tw, (sp.Region.Y + sp.Region.Height) / th, sc);
      continue;
    }
    // Without a glyph source, inline sprites are still drawn above, but characters are not.
    if (!glyphs || g.Char == U' ') continue;
    // Glyphs are fetched at whole pixel sizes, and k scales them back. Size 36 at 1.5 pixels per
    // unit asks for 54 pixels, so k is 0.667. The minimum of 1 keeps that division from dividing
    // by zero.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(g.Size * ppu)));
    const GlyphImage* img = glyphs->Glyph(*font, g.Char, pixelSize, g.Bold);
    if (!img || !img->Page || img->Region.Width <= 0) continue;
    const float k = g.Size / pixelSize;  // local units per glyph pixel
    const float tw = static_cast<float>(img->Page->Width), th = static_cast<float>(img->Page->Height);
    // With Top 20, height 26 and k 0.5, the quad runs from 3 units below the baseline to 10 above
    // it.
    const Rect q{g.X + img->Left * k, g.Baseline + (img->Top - img->Region.Height) * k, img->Region.Width * k,
                 img->Region.Height * k};
    w.Use(img->Page);
    w.Quad(q, img->Region.X / tw, img->Region.Y / th, (img->Region.X + img->Region.Width) / tw,
           (img->Region.Y + img->Region.Height) / th, c);
  }
}

}  // namespace Engine
