// vidhouse-rasterize: rasterizes one SVG to a PNG by hand, the same way the
// content build does.
//
//   vidhouse-rasterize in.svg out.png [W H]
//
// Without W and H the document's own size (rounded up) is used.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/art/png_writer.h"
#include "tools/art/svg_rasterizer.h"

namespace {

// Leaves no room for trailing text: "64" passes, "64px" and "0" do not. The upper limit is the one
// the rasterizer enforces, so a bad size is reported before the SVG is loaded.
bool ParseSide(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value > 0 && value <= Art::MaxRasterSide;
}

// Returns the exit code for bad arguments, so main can return the call directly.
int Usage() {
  std::fprintf(stderr, "usage: vidhouse-rasterize in.svg out.png [W H]\n"
                       "  W and H are the output size in pixels (1..%d); the picture keeps\n"
                       "  its aspect ratio, centred on a transparent background.\n",
               Art::MaxRasterSide);
  return 2;
}

}  // namespace

// Exit code 2 means bad arguments and 1 means that loading, rendering or writing failed.
int main(int argc, char** argv) {
  // W and H come as a pair, so a single size argument is refused.
  if (argc != 3 && argc != 5) return Usage();
  const std::string input = argv[1];
  const std::string output = argv[2];
  std::string error;

  int width = 0, height = 0;
  if (argc == 5) {
    if (!ParseSide(argv[3], width) || !ParseSide(argv[4], height)) {
      std::fprintf(stderr, "vidhouse-rasterize: W and H must be whole numbers from 1 to %d\n", Art::MaxRasterSide);
      return 2;
    }
  } else {
    double docWidth = 0, docHeight = 0;
    if (!Art::SvgIntrinsicSize(input, docWidth, docHeight, error)) {
      std::fprintf(stderr, "vidhouse-rasterize: %s\n", error.c_str());
      return 1;
    }
    // A fractional size is rounded up, so 100.2 becomes 101 pixels.
    width = static_cast<int>(std::ceil(docWidth));
    height = static_cast<int>(std::ceil(docHeight));
  }

  std::vector<uint8_t> rgba;
  // The second call runs only if the first succeeds, so a failed render writes no PNG. Either one
  // leaves its reason in error.
  if (!Art::RasterizeSvg(input, width, height, rgba, error) || !Art::WritePng(output, width, height, rgba, error)) {
    std::fprintf(stderr, "vidhouse-rasterize: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
