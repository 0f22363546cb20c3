#pragma once
// Rich-text layout: parses the tags the game's texts use and places every
// character and inline sprite.
//   <size=N> <size=N%> </size>     absolute or relative size
//   <color=#RRGGBB> <color=#RRGGBBAA> <color=red> </color>
//   <b> </b>                       bold
//   <sprite name=X> <sprite name="X"> <sprite="Atlas" name="X">   inline sprite
//   <br> and "\n"                  line breaks
// A tag left open runs to the end of the text; anything that is not a known
// tag shows as written. Layout writes into a caller-owned result and reuses
// its buffers, so laying out the same label again allocates nothing.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/font.h"
#include "engine/ui/sprite.h"

namespace Engine::Text {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextSettings {
  const Font* TextFont = nullptr;  // nullptr: the default font
  float Size = 36;
  Color Colour = Color::White();
  bool Bold = false;
  bool Rich = true;
  bool Wrap = true;
  HAlign Horizontal = HAlign::Left;
  VAlign Vertical = VAlign::Top;
  float LineSpacing = 0;  // extra space between lines, in units of the line's size
  Rect Box{0, 0, 100, 100};
  const SpriteAtlas* Atlas = nullptr;  // for <sprite name=X>; nullptr: the library's default atlas
};

struct LaidGlyph {
  char32_t Char = 0;
  float X = 0;         // pen position in the box's space
  float Baseline = 0;
  float Size = 0;
  float Advance = 0;
  bool Bold = false;
  Color Colour;
  bool ColourTagged = false;  // inside a <color> tag: its colour replaces the label's
  SpritePtr InlineSprite;  // set for inline sprites (then Char is 0)
  float SpriteWidth = 0, SpriteHeight = 0;
  int Index = 0;       // visible-character index (tags excluded)
  int Line = 0;
};

struct TextLine {
  int FirstGlyph = 0;
  int GlyphCount = 0;
  float Width = 0;      // without trailing spaces
  float Ascent = 0;
  float Descent = 0;
  float Baseline = 0;
};

struct TextLayout {
  std::vector<LaidGlyph> Glyphs;  // line breaks are not glyphs
  std::vector<TextLine> Lines;
  int CharacterCount = 0;         // visible characters, tags excluded, line breaks included
  Vector2 PreferredSize;          // the text's extent (width of the widest line)
  bool HasMissingSprite = false;  // a sprite name that was not found (late binding)
};

void Layout(std::string_view text, const TextSettings& settings, TextLayout& out);

// Characters a label would show, tags excluded (the same count as Layout's).
int VisibleLength(std::string_view text, bool rich = true);

// A colour from "#RRGGBB", "#RRGGBBAA" or a name (red, green, blue, white,
// black, yellow, orange, purple, grey / gray, cyan, magenta).
bool ParseColor(std::string_view text, Color& out);

}  // namespace Engine::Text
