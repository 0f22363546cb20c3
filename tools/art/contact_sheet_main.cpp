// vidhouse-contact-sheet: lays SVGs out in a labelled grid on a checkerboard
// (so transparency and white art both show), for reviewing the art by eye.
//
//   vidhouse-contact-sheet out.png [--cell N] [--columns N] [Label=]a.svg[#L,R,T,B,W,H] ...
//
// Each cell is labelled with the file's stem, or with Label when given. With
// #L,R,T,B,W,H the SVG is rasterized at its own size and drawn nine-sliced
// (borders L, R, T, B) stretched to W x H, to check that it stretches cleanly.
#include "engine/core/file_io.h"
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "tools/art/png_writer.h"
#include "tools/art/svg_rasterizer.h"

namespace {

constexpr int LabelHeight = 20;
constexpr int Padding = 8;

// Borders are in source pixels and keep their size in the target; Width and Height are the
// stretched size. Enabled stays false for inputs given without a # part.
struct NineSlice {
  bool Enabled = false;
  int Left = 0, Right = 0, Top = 0, Bottom = 0, Width = 0, Height = 0;
};

// Maps a target coordinate to the source along one axis of a nine-slice.
int SliceSource(int target, int targetSize, int sourceSize, int low, int high) {
  // The low border is copied one to one. With a 48-pixel source, a 200-pixel target and borders of
  // 16, target 10 reads source 10.
  if (target < low) return target;
  // The high border is measured back from the far edge: in the same example target 190 is 10
  // pixels from the end and reads source 38.
  if (target >= targetSize - high) return sourceSize - (targetSize - target);
  // Both middles are held at 1 or more, so borders that use up the whole size cannot cause a
  // division by zero.
  const int middleTarget = std::max(1, targetSize - low - high);
  const int middleSource = std::max(1, sourceSize - low - high);
  // The middle is scaled with integer division: target 100 gives 16 + 84 * 16 / 168 = 24.
  return low + (target - low) * middleSource / middleTarget;
}

std::vector<uint8_t> StretchNineSlice(const std::vector<uint8_t>& src, int sw, int sh, const NineSlice& n) {
  std::vector<uint8_t> out(static_cast<size_t>(n.Width) * n.Height * 4);
  for (int y = 0; y < n.Height; ++y) {
    // Borders may be larger than the source picture, which would put the computed row outside it,
    // so the row is clamped to the nearest valid one. Columns get the same treatment below.
    const int sy = std::clamp(SliceSource(y, n.Height, sh, n.Top, n.Bottom), 0, sh - 1);
    for (int x = 0; x < n.Width; ++x) {
      const int sx = std::clamp(SliceSource(x, n.Width, sw, n.Left, n.Right), 0, sw - 1);
      std::copy_n(&src[(static_cast<size_t>(sy) * sw + sx) * 4], 4, &out[(static_cast<size_t>(y) * n.Width + x) * 4]);
    }
  }
  return out;
}

// Nearest-neighbour fit of an RGBA picture into a cell, centred, aspect kept.
std::vector<uint8_t> FitInto(const std::vector<uint8_t>& src, int sw, int sh, int cell) {
  std::vector<uint8_t> out(static_cast<size_t>(cell) * cell * 4, 0);
  // The smaller ratio makes both sides fit. A 256x64 picture in a 128 cell gets scale 0.5, so it
  // is drawn 128x32 at offset (0, 48), and the pixels around it stay transparent.
  const double scale = std::min(static_cast<double>(cell) / sw, static_cast<double>(cell) / sh);
  // Very thin pictures would round down to nothing, so each side keeps at least one pixel.
  const int w = std::max(1, static_cast<int>(sw * scale)), h = std::max(1, static_cast<int>(sh * scale));
  const int ox = (cell - w) / 2, oy = (cell - h) / 2;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int sx = std::min(sw - 1, static_cast<int>(x / scale)), sy = std::min(sh - 1, static_cast<int>(y / scale));
      std::copy_n(&src[(static_cast<size_t>(sy) * sw + sx) * 4], 4, &out[(static_cast<size_t>(oy + y) * cell + ox + x) * 4]);
    }
  }
  return out;
}

// Accepts exactly six comma-separated whole numbers from 0 to 4096, with no spaces. The borders
// may be 0 but the stretched width and height may not.
bool ParseNineSlice(std::string_view text, NineSlice& n) {
  int values[6];
  for (int i = 0; i < 6; ++i) {
    const size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), values[i]);
    if (ec != std::errc() || ptr != part.data() + part.size() || values[i] < 0 || values[i] > 4096) return false;
    // A comma must follow each of the first five numbers and none may follow the sixth, which
    // rejects both short and overlong lists.
    if ((comma == std::string_view::npos) != (i == 5)) return false;
    if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
  }
  n = {true, values[0], values[1], values[2], values[3], values[4], values[5]};
  return n.Width > 0 && n.Height > 0;
}

// The output picture as opaque RGBA8 rows. Rgba must be resized to Width * Height * 4 before
// drawing, and the drawing methods do no bounds checks, so callers must keep their rectangles
// inside the sheet.
struct Sheet {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgba;

  void Fill(uint8_t r, uint8_t g, uint8_t b) {
    for (size_t i = 0; i < Rgba.size(); i += 4) {
      Rgba[i] = r; Rgba[i + 1] = g; Rgba[i + 2] = b; Rgba[i + 3] = 255;
    }
  }

  void Checker(int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Squares are 8 pixels wide and counted from the rectangle's own corner, so the pattern
        // starts the same way in each cell.
        const uint8_t shade = ((x / 8 + y / 8) % 2 == 0) ? 206 : 232;
        uint8_t* p = &Rgba[(static_cast<size_t>(y0 + y) * Width + (x0 + x)) * 4];
        p[0] = p[1] = p[2] = shade;
        p[3] = 255;
      }
    }
  }

  // Straight-alpha "over" onto the opaque sheet.
  void Blend(int x0, int y0, int w, int h, const std::vector<uint8_t>& src) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t* s = &src[(static_cast<size_t>(y) * w + x) * 4];
        uint8_t* d = &Rgba[(static_cast<size_t>(y0 + y) * Width + (x0 + x)) * 4];
        const int a = s[3];
        // Adding 127 rounds the division to nearest: black at alpha 128 over shade 206 gives (206
        // * 127 + 127) / 255 = 103. Sheet alpha is left alone because it is already 255.
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * a + d[c] * (255 - a) + 127) / 255);
      }
    }
  }
};

// The whole text must be a number, so "12px" fails because parsing stops before the end.
bool ParsePositive(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value > 0 && value <= 2048;
}

}  // namespace

// Reads the arguments into parallel lists, sizes the sheet from their count, then draws the cells
// in row order and writes one PNG. Exit code 2 means bad arguments, and 1 means that an SVG could
// not be drawn or the PNG could not be written.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vidhouse-contact-sheet out.png [--cell N] [--columns N] [Label=]a.svg[#L,R,T,B,W,H] ...\n");
    return 2;
  }
  const std::string output = argv[1];
  int cell = 128, columns = 8;
  std::vector<std::string> inputs;
  std::vector<std::string> labels;
  std::vector<NineSlice> slices;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--cell" || arg == "--columns") && i + 1 < argc) {
      if (!ParsePositive(argv[i + 1], arg == "--cell" ? cell : columns)) {
        std::fprintf(stderr, "vidhouse-contact-sheet: %s needs a number from 1 to 2048\n", argv[i]);
        return 2;
      }
      ++i;
    } else {
      std::string_view spec = arg;
      NineSlice slice;
      // The last # starts the slice numbers, so an input containing # must have a valid list after
      // it.
      const size_t hash = spec.rfind('#');
      if (hash != std::string_view::npos) {
        if (!ParseNineSlice(spec.substr(hash + 1), slice)) {
          std::fprintf(stderr, "vidhouse-contact-sheet: bad nine-slice in %s (want #L,R,T,B,W,H)\n", argv[i]);
          return 2;
        }
        spec = spec.substr(0, hash);
      }
      // Splits at the first equals sign, so a label cannot contain one but the path after it can.
      const size_t equals = spec.find('=');
      if (equals != std::string_view::npos) {
        labels.emplace_back(spec.substr(0, equals));
        inputs.emplace_back(spec.substr(equals + 1));
      } else {
        labels.push_back(std::filesystem::path(spec).stem().string());
        inputs.emplace_back(spec);
      }
      // One entry is pushed even without slicing, which keeps slices at the same index as inputs
      // and labels.
      slices.push_back(slice);
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "vidhouse-contact-sheet: no SVG given\n");
    return 2;
  }
  // Fewer inputs than columns narrows the sheet. The count is at least 1 here, so the divisions by
  // columns are valid.
  columns = std::min<int>(columns, static_cast<int>(inputs.size()));
  // Rounds up: 10 inputs in 4 columns need (10 + 3) / 4 = 3 rows.
  const int rows = (static_cast<int>(inputs.size()) + columns - 1) / columns;
  const int pitchX = cell + Padding;
  const int pitchY = cell + LabelHeight + Padding;

  Sheet sheet;
  // Each pitch includes one gap and the extra Padding closes the far edge: three default cells in
  // a row give 3 * 136 + 8 = 416 by 156 + 8 = 164.
  sheet.Width = columns * pitchX + Padding;
  sheet.Height = rows * pitchY + Padding;
  sheet.Rgba.resize(static_cast<size_t>(sheet.Width) * sheet.Height * 4);
  sheet.Fill(250, 250, 252);

  int failures = 0;
  std::vector<uint8_t> pixels;
  std::string error;
  for (size_t index = 0; index < inputs.size(); ++index) {
    const int x = Padding + static_cast<int>(index % columns) * pitchX;
    const int y = Padding + static_cast<int>(index / columns) * pitchY;
    sheet.Checker(x, y, cell, cell);
    bool drawn = false;
    if (slices[index].Enabled) {
      double docWidth = 0, docHeight = 0;
      if (Art::SvgIntrinsicSize(inputs[index], docWidth, docHeight, error)) {
        // Slicing works on the picture at its own size, rounded to nearest, so that the borders
        // count real source pixels.
        const int sw = static_cast<int>(docWidth + 0.5), sh = static_cast<int>(docHeight + 0.5);
        if (Art::RasterizeSvg(inputs[index], sw, sh, pixels, error)) {
          const auto stretched = StretchNineSlice(pixels, sw, sh, slices[index]);
          sheet.Blend(x, y, cell, cell, FitInto(stretched, slices[index].Width, slices[index].Height, cell));
          drawn = true;
        }
      }
    } else if (Art::RasterizeSvg(inputs[index], cell, cell, pixels, error)) {
      sheet.Blend(x, y, cell, cell, pixels);
      drawn = true;
    }
    // A failed SVG leaves its checkerboard empty and the loop goes on, so one bad input does not
    // lose the rest of the sheet.
    if (!drawn) {
      std::fprintf(stderr, "vidhouse-contact-sheet: %s\n", error.c_str());
      ++failures;
    }
    std::string name = labels[index];
    // Allows about 6 pixels a character: a 128 cell holds 21, so longer names keep 20 and end in
    // "~".
    if (name.size() > static_cast<size_t>(cell / 6)) name = name.substr(0, cell / 6 - 1) + "~";
    // The label is itself drawn as a small SVG, so the name must be escaped or a character such as
    // & would break the markup.
    const std::string label = fmt::format(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}">)"
        R"(<text x="{2}" y="14" font-family="DejaVu Sans" font-size="11" text-anchor="middle" fill="#333">{3}</text></svg>)",
        cell, LabelHeight, cell / 2, Engine::XmlEscape(name));
    if (Art::RasterizeSvgData(label, cell, LabelHeight, pixels, error)) {
      sheet.Blend(x, y + cell, cell, LabelHeight, pixels);
    }
  }

  if (!Art::WritePng(output, sheet.Width, sheet.Height, sheet.Rgba, error)) {
    std::fprintf(stderr, "vidhouse-contact-sheet: %s\n", error.c_str());
    return 1;
  }
  return failures == 0 ? 0 : 1;
}
