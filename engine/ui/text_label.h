#pragma once
// TextLabel: rich text in the widget's rect. The layout is cached and only
// redone when the text, the rect or a style setting changes, so setting the
// same text every frame costs a comparison. The glyphs' geometry is kept too:
// a label drawn where, how and as it was last frame copies its vertices
// instead of looking up and placing every glyph again.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/fields/enum_names.h"
#include "engine/text/rich_text.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace Engine {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
VH_ENUM_NAMES(TextAlignment, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight)

class TextLabel : public Graphic {
  VH_COMPONENT(TextLabel, Graphic)

 public:
  std::string Text;
  FontPtr LabelFont;  // nullptr: the default face
  float FontSize = 36;
  bool Bold = false;
  TextAlignment Alignment = TextAlignment::TopLeft;
  bool WordWrap = true;
  bool RichText = true;
  float LineSpacing = 0;
  int MaxVisibleCharacters = -1;  // -1: all
  std::string SpriteAtlasName;    // empty: the library's default text atlas
  // One line that never leaves its box: a text wider than the box is laid
  // out smaller (never wrapped) until it fits. Counters whose numbers grow.
  bool ShrinkToFit = false;
  VH_FIELDS(TextLabel, Text, LabelFont, FontSize, Bold, Alignment, WordWrap, RichText, LineSpacing,
            MaxVisibleCharacters, SpriteAtlasName, ShrinkToFit)

  TextLabel() { RaycastTarget = false; }

  const std::string& GetText() const { return Text; }
  void SetText(std::string_view text) {
    if (Text != text) Text.assign(text.data(), text.size());
  }
  void SetMaxVisibleCharacters(int n) { MaxVisibleCharacters = n; }

  // Characters shown when every one is visible (tags excluded).
  int VisibleLength();
  // The text's extent at the current width.
  Vector2 PreferredSize();
  const ::Engine::Text::TextLayout& CurrentLayout();
  // How many times the layout ran (tests check the cache).
  uint64_t LayoutRuns() const { return layoutRuns_; }
  // How many times the glyphs were placed anew for the mesh (tests check the cache).
  uint64_t GlyphRuns() const { return glyphRuns_; }

  void RefreshLayout() override;
  void Populate(MeshWriter& w) override;

 private:
  struct Key {
    std::string Text;
    Rect Box;
    uint32_t FontKey = 0;
    float Size = 0;
    bool Bold = false, Wrap = false, Rich = false, Shrink = false;
    TextAlignment Alignment = TextAlignment::TopLeft;
    float LineSpacing = 0;
    std::string Atlas;
    uint64_t MetricsGeneration = 0, SpriteGeneration = 0;
    bool Valid = false;
  };
  bool KeyMatches(const Rect& box) const;
  // The layout for `box`, the label's rect (the mesh walk knows it already).
  void RefreshLayoutIn(const Rect& box);
  Rect CurrentBox() const;

  // Everything the glyphs' world geometry depends on besides the layout.
  struct DrawKey {
    uint64_t LayoutRun = 0;
    Affine2D World;
    Rect LocalRect;
    float Alpha = 0;
    bool Clipped = false;
    Rect Clip;
    const Material* Mat = nullptr;
    float PixelsPerUnit = 0;
    Engine::Color Tint, State;
    int MaxVisible = -1;
    const GlyphSource* Glyphs = nullptr;
    bool operator==(const DrawKey&) const = default;
  };
  DrawKey DrawKeyOf(const MeshWriter& w) const;
  void PlaceGlyphs(MeshWriter& w);
  // Keeps what PlaceGlyphs just wrote (from vertex `first` on) for the next frame.
  void Remember(const UiMesh& mesh, size_t first);
  void Replay(MeshWriter& w) const;

  Key key_;
  ::Engine::Text::TextLayout layout_;
  uint64_t layoutRuns_ = 0;
  uint64_t glyphRuns_ = 0;
  bool drawn_ = false;
  DrawKey drawnKey_;
  std::vector<UiVertex> drawnVertices_;
  // Runs of drawnVertices_ by texture, in order: (texture, vertex count).
  std::vector<std::pair<const Texture*, uint32_t>> drawnRuns_;
};

}  // namespace Engine
