/*
 * Turns a tagged string into positioned glyphs and lines. Walk splits the text into characters and
 * parsed tags and feeds them to a callback, which either counts them or lays them out. Layout
 * keeps its style in small stacks, places glyphs from the left with x starting at 0 on each line,
 * and closes a line at a break or when a glyph won't fit. Only when all lines are known does a
 * last pass compute baselines and move everything to its aligned place in the box.
 */
#include "engine/text/rich_text.h"

#include <algorithm>
#include <charconv>

#include "engine/fields/math_codecs.h"

namespace Engine::Text {
namespace {

// One UTF-8 character from `s` at `i`; a broken byte reads as U+FFFD.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  // The lead byte gives the number of continuation bytes and the top bits of the character; each
  // continuation byte adds six more. C3 A9 starts with c = 3 and becomes 3 * 64 + 0x29 = 0xE9.
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t c = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    c = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // A sequence cut off by the end of the text uses up all that is left and gives one U+FFFD.
  if (i + static_cast<size_t>(extra) >= s.size()) {
    i = s.size();
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh on
      // the next call.
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return c;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Succeeds only when the whole value is a number: "12" passes, but "12px" fails because parsing
// stops before the end.
bool ParseFloat(std::string_view v, float& out) {
  v = Unquote(v);
  if (v.empty()) return false;
  const char* end = v.data() + v.size();
  auto r = std::from_chars(v.data(), end, out);
  return r.ec == std::errc() && r.ptr == end;
}

enum class TagKind { None, Size, SizeEnd, Color, ColorEnd, Bold, BoldEnd, Sprite, LineBreak, NoOp };

struct Tag {
  TagKind Kind = TagKind::None;
  float Number = 0;
  bool Percent = false;
  Color Colour;
  std::string_view SpriteName;
  std::string_view AtlasName;
};

// Reads attributes of the form key=value (value optionally quoted).
bool NextAttribute(std::string_view& rest, std::string_view& key, std::string_view& value) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.empty()) return false;
  const size_t eq = rest.find('=');
  if (eq == std::string_view::npos) return false;
  key = rest.substr(0, eq);
  rest.remove_prefix(eq + 1);
  size_t end = 0;
  // A quoted value runs to the matching quote and may hold spaces; a bare one ends at the next
  // space. A missing closing quote stops the reading of attributes.
  if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
    const size_t close = rest.find(rest.front(), 1);
    if (close == std::string_view::npos) return false;
    end = close + 1;
  } else {
    end = std::min(rest.find(' '), rest.size());
  }
  value = Unquote(rest.substr(0, end));
  rest.remove_prefix(end);
  return true;
}

// Returns Kind None for anything it can't accept, such as a negative size or an unknown colour,
// and Walk then shows the tag as text. Italic and underline tags give NoOp, so they vanish without
// effect. The names in the result are views into the text and must not outlive it.
Tag ParseTag(std::string_view body) {
  Tag t;
  if (body == "b") t.Kind = TagKind::Bold;
  else if (body == "/b") t.Kind = TagKind::BoldEnd;
  else if (body == "/size") t.Kind = TagKind::SizeEnd;
  else if (body == "/color") t.Kind = TagKind::ColorEnd;
  else if (body == "br" || body == "br/" || body == "br /") t.Kind = TagKind::LineBreak;
  else if (body == "i" || body == "/i" || body == "u" || body == "/u") t.Kind = TagKind::NoOp;
  else if (StartsWith(body, "size=")) {
    std::string_view v = Unquote(body.substr(5));
    if (!v.empty() && v.back() == '%') {
      t.Percent = true;
      v.remove_suffix(1);
    }
    if (ParseFloat(v, t.Number) && t.Number >= 0) t.Kind = TagKind::Size;
  } else if (StartsWith(body, "color=")) {
    if (ParseColor(Unquote(body.substr(6)), t.Colour)) t.Kind = TagKind::Color;
  } else if (StartsWith(body, "sprite")) {
    std::string_view rest = body.substr(6);
    std::string_view key, value;
    if (!rest.empty() && rest.front() == '=') {  // <sprite="Atlas" name="X">
      rest.remove_prefix(1);
      std::string_view atlas = rest.substr(0, std::min(rest.find(' '), rest.size()));
      t.AtlasName = Unquote(atlas);
      rest.remove_prefix(atlas.size());
    }
    while (NextAttribute(rest, key, value)) {
      if (key == "name") t.SpriteName = value;
    }
    if (!t.SpriteName.empty()) t.Kind = TagKind::Sprite;
  }
  return t;
}

// Walks a text's characters, tags applied: fn(kind, char, tag) with kind 0 char, 1 tag.
template <class Fn>
void Walk(std::string_view text, bool rich, Fn&& fn) {
  size_t i = 0;
  while (i < text.size()) {
    if (rich && text[i] == '<') {
      // The tag ends at the first '>', even one inside quotes. Without a '>', or with an unknown
      // tag, the '<' falls through and is decoded as a plain character, followed by the rest.
      const size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        Tag tag = ParseTag(text.substr(i + 1, close - i - 1));
        if (tag.Kind != TagKind::None) {
          fn(true, U'\0', tag);
          i = close + 1;
          continue;
        }
      }
    }
    const char32_t c = DecodeUtf8(text, i);
    // Dropping the carriage return makes "\r\n" count as a single line break.
    if (c == U'\r') continue;
    fn(false, c, Tag{});
  }
}

constexpr int kMaxDepth = 32;

}  // namespace

bool ParseColor(std::string_view text, Color& out) {
  if (!text.empty() && text.front() == '#') {
    if (text.size() != 7 && text.size() != 9) return false;
    return Fields::ParseHexColor(text, out);
  }
  struct Named {
    std::string_view Name;
    Color Value;
  };
  static constexpr Named kNames[] = {
      {"red", {1, 0, 0}},       {"green", {0, 1, 0}},        {"blue", {0, 0, 1}},      {"white", {1, 1, 1}},
      {"black", {0, 0, 0}},     {"yellow", {1, 0.92f, 0.016f}}, {"orange", {1, 0.5f, 0}}, {"purple", {0.63f, 0.13f, 0.94f}},
      {"grey", {0.5f, 0.5f, 0.5f}}, {"gray", {0.5f, 0.5f, 0.5f}}, {"cyan", {0, 1, 1}},      {"magenta", {1, 0, 1}},
  };
  // Names match exactly, in lower case; an unknown name returns false and leaves `out` untouched.
  for (const auto& n : kNames)
    if (n.Name == text) {
      out = n.Value;
      return true;
    }
  return false;
}

int VisibleLength(std::string_view text, bool rich) {
  // Sprites and line breaks arrive as tags but count as one character each; style tags count as
  // none.
  int count = 0;
  Walk(text, rich, [&](bool isTag, char32_t, const Tag& tag) {
    if (!isTag || tag.Kind == TagKind::Sprite || tag.Kind == TagKind::LineBreak) ++count;
  });
  return count;
}

void Layout(std::string_view text, const TextSettings& s, TextLayout& out) {
  out.Glyphs.clear();
  out.Lines.clear();
  out.CharacterCount = 0;
  out.HasMissingSprite = false;
  out.PreferredSize = {0, 0};

  const Font* font = s.TextFont ? s.TextFont : FontLibrary::Default().get();
  FontMetrics& metrics = FontMetrics::Current();

  // Entry 0 holds the label's own style and is never popped, so a stray closing tag does no harm.
  // With 32 entries, up to 31 tags can nest; a further opening tag is ignored.
  float sizes[kMaxDepth];
  Color colours[kMaxDepth];
  int sizeDepth = 0, colourDepth = 0, boldDepth = 0;
  sizes[0] = s.Size;
  colours[0] = s.Colour;
  auto size = [&] { return sizes[sizeDepth]; };

  const float maxWidth = s.Box.width;
  size_t lineStart = 0;
  size_t breakAt = 0;  // first glyph after the last space of the line (0: none)
  float x = 0;

  // Closes the line made of the glyphs from lineStart up to, but not including, upTo, and starts
  // the next line there. Glyph X is still relative to the line here, so the end of the last glyph
  // that isn't a space is the line's width.
  auto finishLine = [&](size_t upTo) {
    TextLine line;
    line.FirstGlyph = static_cast<int>(lineStart);
    line.GlyphCount = static_cast<int>(upTo - lineStart);
    float width = 0;
    for (size_t g = lineStart; g < upTo; ++g) {
      const LaidGlyph& lg = out.Glyphs[g];
      if (lg.Char != U' ') width = lg.X + lg.Advance;
      // A sprite hangs down by the font's descent, so only the rest of its height counts as
      // ascent.
      const float asc = lg.InlineSprite ? lg.SpriteHeight - metrics.Descent(*font, lg.Size) : metrics.Ascent(*font, lg.Size);
      line.Ascent = std::max(line.Ascent, asc);
      line.Descent = std::max(line.Descent, metrics.Descent(*font, lg.Size));
    }
    // An empty line has no glyphs to measure, so it takes its height from the size in force at
    // that point.
    if (upTo == lineStart) {
      line.Ascent = metrics.Ascent(*font, size());
      line.Descent = metrics.Descent(*font, size());
    }
    line.Width = width;
    out.Lines.push_back(line);
    lineStart = upTo;
    breakAt = 0;
  };

  auto place = [&](LaidGlyph g) {
    // Spaces never cause a wrap and may hang past the edge. A line needs at least one glyph before
    // it can wrap, so a glyph wider than the box still gets placed. The 0.01 absorbs rounding.
    if (s.Wrap && g.Char != U' ' && x + g.Advance > maxWidth + 0.01f && out.Glyphs.size() > lineStart) {
      if (breakAt > lineStart && breakAt < out.Glyphs.size() + 1) {
        // Moves the unfinished word to the new line. With a width of 50 and advances of 10, the e
        // of "ab cdef" would end at 60: the line closes after the space, c and d shift left by 30
        // to 0 and 10, and e goes to 20. The index is copied first because finishLine resets
        // breakAt.
        const size_t carry = breakAt;
        finishLine(carry);
        const float shift = carry < out.Glyphs.size() ? out.Glyphs[carry].X : x;
        for (size_t k = carry; k < out.Glyphs.size(); ++k) out.Glyphs[k].X -= shift;
        x -= shift;
      } else {
        // With no space to break at, the word itself is split before this glyph.
        finishLine(out.Glyphs.size());
        x = 0;
      }
    }
    g.X = x;
    x += g.Advance;
    out.Glyphs.push_back(g);
    if (g.Char == U' ') breakAt = out.Glyphs.size();
  };

  const SpriteAtlas* defaultAtlas = s.Atlas;
  bool defaultAtlasLooked = s.Atlas != nullptr;

  Walk(text, s.Rich, [&](bool isTag, char32_t c, const Tag& tag) {
    if (!isTag) {
      // Counted before the newline check, so a line break takes an index although it has no glyph:
      // in "a\nb" the b has index 2.
      ++out.CharacterCount;
      if (c == U'\n') {
        finishLine(out.Glyphs.size());
        x = 0;
        return;
      }
      LaidGlyph g;
      g.Char = c;
      g.Size = size();
      g.Bold = s.Bold || boldDepth > 0;
      g.Advance = metrics.Advance(*font, c, g.Size, g.Bold);
      g.Colour = colours[colourDepth];
      g.ColourTagged = colourDepth > 0;
      g.Index = out.CharacterCount - 1;
      place(g);
      return;
    }
    switch (tag.Kind) {
      case TagKind::Size:
        if (sizeDepth + 1 < kMaxDepth) {
          // A percentage refers to the label's base size, not the enclosing tag's: with a base of
          // 36, 50% gives 18 even inside a size=20 tag.
          sizes[sizeDepth + 1] = tag.Percent ? s.Size * tag.Number / 100.f : tag.Number;
          ++sizeDepth;
        }
        break;
      case TagKind::SizeEnd:
        if (sizeDepth > 0) --sizeDepth;
        break;
      case TagKind::Color:
        if (colourDepth + 1 < kMaxDepth) colours[++colourDepth] = tag.Colour;
        break;
      case TagKind::ColorEnd:
        if (colourDepth > 0) --colourDepth;
        break;
      case TagKind::Bold: ++boldDepth; break;
      case TagKind::BoldEnd:
        if (boldDepth > 0) --boldDepth;
        break;
      case TagKind::LineBreak:
        ++out.CharacterCount;
        finishLine(out.Glyphs.size());
        x = 0;
        break;
      case TagKind::Sprite: {
        const SpriteAtlas* atlas = nullptr;
        if (!tag.AtlasName.empty()) {
          atlas = SpriteLibrary::FindAtlas(tag.AtlasName).get();
        } else {
          // The default atlas is looked up only when a sprite first needs it, and at most once per
          // layout, even if none is found.
          if (!defaultAtlasLooked) {
            defaultAtlas = SpriteLibrary::FindAtlas(SpriteLibrary::DefaultTextAtlasName()).get();
            defaultAtlasLooked = true;
          }
          atlas = defaultAtlas;
        }
        SpritePtr sprite = atlas ? atlas->Find(tag.SpriteName) : nullptr;
        if (!sprite) sprite = SpriteLibrary::FindSprite(tag.SpriteName);
        if (!sprite) {
          // A missing sprite takes no room and no index; the flag tells the caller that it was
          // left out.
          out.HasMissingSprite = true;
          break;
        }
        ++out.CharacterCount;
        LaidGlyph g;
        g.Size = size();
        g.InlineSprite = sprite;
        g.SpriteHeight = metrics.Ascent(*font, g.Size) + metrics.Descent(*font, g.Size);
        g.SpriteWidth = g.SpriteHeight * sprite->Aspect();
        g.Advance = g.SpriteWidth;
        g.Colour = colours[colourDepth];
        g.Index = out.CharacterCount - 1;
        place(g);
        break;
      }
      default: break;
    }
  });
  // Closes the last line even when it has no glyphs, so empty text still gives one line with a
  // height.
  finishLine(out.Glyphs.size());

  // Baselines from the top, then the box alignment.
  float y = 0, widest = 0;
  // Y grows upwards, so y goes down from 0 at the top of the text. With ascent 8, descent 2 and
  // spacing 0.5, the first baseline is -8 and its bottom -10; the second line starts at -15, with
  // its baseline at -23 and its bottom at -25.
  for (size_t i = 0; i < out.Lines.size(); ++i) {
    TextLine& line = out.Lines[i];
    if (i > 0) y -= s.LineSpacing * (line.Ascent + line.Descent);
    line.Baseline = y - line.Ascent;
    y = line.Baseline - line.Descent;
    widest = std::max(widest, line.Width);
  }
  const float total = -y;
  out.PreferredSize = {widest, total};
  float yOffset = s.Box.YMax();
  // In a box 100 high, text 40 high moves down by 30. Text taller than the box makes the
  // difference negative and spills out equally at both ends.
  if (s.Vertical == VAlign::Middle) yOffset -= (s.Box.height - total) * 0.5f;
  else if (s.Vertical == VAlign::Bottom) yOffset -= s.Box.height - total;
  for (size_t li = 0; li < out.Lines.size(); ++li) {
    TextLine& line = out.Lines[li];
    line.Baseline += yOffset;
    float xOffset = s.Box.x;
    // Each line is aligned by its own width, so trailing spaces don't push it off centre.
    if (s.Horizontal == HAlign::Center) xOffset += (s.Box.width - line.Width) * 0.5f;
    else if (s.Horizontal == HAlign::Right) xOffset += s.Box.width - line.Width;
    for (int g = line.FirstGlyph; g < line.FirstGlyph + line.GlyphCount; ++g) {
      LaidGlyph& lg = out.Glyphs[static_cast<size_t>(g)];
      lg.X += xOffset;
      lg.Baseline = line.Baseline;
      lg.Line = static_cast<int>(li);
    }
  }
}

}  // namespace Engine::Text
