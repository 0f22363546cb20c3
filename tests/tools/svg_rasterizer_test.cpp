/*
 * Checks the SVG rasterizer by sampling single pixels of small documents whose result can be
 * worked out by hand: channel order, straight alpha, scaling with kept aspect, and intrinsic size.
 * RasterizeSvg takes a path and RasterizeSvgData the document text; both fill an RGBA buffer or
 * return false with a text in error. Two parameterised suites run one test body over a table each,
 * one for fitting and one for refused input.
 */
#include "tools/art/svg_rasterizer.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using Rgba = std::array<int, 4>;

// Rows are packed without padding, four bytes a pixel: at width 20, pixel (10, 10) starts at (10 *
// 20 + 10) * 4 = 840. The caller keeps x and y inside the picture, as nothing is checked here. The
// int channels print as numbers when a comparison fails.
Rgba PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// A red 6x6 square on a transparent 10x10 document.
constexpr const char* RedSquareSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
    R"(<rect x="2" y="2" width="6" height="6" fill="#ff0000"/></svg>)";

// The stream is a temporary, so the file is flushed and closed before the rasterizer opens it.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(SvgRasterizer, RedSquareOnTransparentFromFile) {
  TestSupport::TempDir dir;
  const auto path = dir.Path() / "red_square.svg";
  WriteText(path, RedSquareSvg);

  std::vector<uint8_t> rgba;
  std::string error;
  ASSERT_TRUE(Art::RasterizeSvg(path.string(), 20, 20, rgba, error)) << error;
  // Has to hold before PixelAt indexes the buffer.
  ASSERT_EQ(rgba.size(), 20u * 20u * 4u);
  EXPECT_EQ(PixelAt(rgba, 20, 10, 10), (Rgba{255, 0, 0, 255}));  // centre
  // 10 units become 20 pixels, so the square from 2 to 8 covers pixels 4 to 15. 5 and 14 lie one
  // pixel inside those edges.
  EXPECT_EQ(PixelAt(rgba, 20, 5, 5), (Rgba{255, 0, 0, 255}));    // just inside the top-left corner
  EXPECT_EQ(PixelAt(rgba, 20, 14, 14), (Rgba{255, 0, 0, 255}));  // just inside the bottom-right corner
  EXPECT_EQ(PixelAt(rgba, 20, 1, 1), (Rgba{0, 0, 0, 0}));        // margin stays transparent
  EXPECT_EQ(PixelAt(rgba, 20, 18, 10), (Rgba{0, 0, 0, 0}));
  EXPECT_TRUE(error.empty());
}

TEST(SvgRasterizer, KeepsChannelOrder) {
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 10">)"
      R"(<rect width="10" height="10" fill="#ff0000"/>)"
      R"(<rect x="10" width="10" height="10" fill="#00ff00"/>)"
      R"(<rect x="20" width="10" height="10" fill="#0000ff"/></svg>)";
  std::vector<uint8_t> rgba;
  std::string error;
  // One pixel per unit: the bands cover columns 0-9, 10-19 and 20-29. Swapped red and blue would
  // show in the first and third.
  ASSERT_TRUE(Art::RasterizeSvgData(svg, 30, 10, rgba, error)) << error;
  EXPECT_EQ(PixelAt(rgba, 30, 5, 5), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(rgba, 30, 15, 5), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(rgba, 30, 25, 5), (Rgba{0, 0, 255, 255}));
}

TEST(SvgRasterizer, HalfTransparentColourIsStraightNotPremultiplied) {
  // Cairo works premultiplied: without the conversion this would read back
  // as a dark red (about 128, 0, 0) instead of pure red at half alpha.
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4">)"
      R"(<rect width="4" height="4" fill="#ff8000" fill-opacity="0.5"/></svg>)";
  std::vector<uint8_t> rgba;
  std::string error;
  ASSERT_TRUE(Art::RasterizeSvgData(svg, 8, 8, rgba, error)) << error;
  const Rgba pixel = PixelAt(rgba, 8, 4, 4);
  EXPECT_NEAR(pixel[3], 128, 1);
  EXPECT_NEAR(pixel[0], 255, 1);
  // Green 0x80 is held premultiplied as about 64, and 64 * 255 / 128 is 127.5. Dividing by half
  // alpha doubles the rounding error, hence the wider tolerance.
  EXPECT_NEAR(pixel[1], 128, 2);
  EXPECT_EQ(pixel[2], 0);
}

// One fitting case. Inside and Outside are x, y positions in the target: the first must be opaque
// red, the second fully transparent.
struct FitCase {
  const char* Name;
  const char* Svg;  // a document entirely covered by red
  int Width, Height;
  std::array<int, 2> Inside;
  std::array<int, 2> Outside;  // {-1, -1} when the picture fills the target
};

class SvgRasterizerFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(SvgRasterizerFit, KeepsAspectAndCentres) {
  const FitCase& c = GetParam();
  std::vector<uint8_t> rgba;
  std::string error;
  ASSERT_TRUE(Art::RasterizeSvgData(c.Svg, c.Width, c.Height, rgba, error)) << error;
  EXPECT_EQ(PixelAt(rgba, c.Width, c.Inside[0], c.Inside[1]), (Rgba{255, 0, 0, 255}));
  // A negative x marks a case without margins, where there is no outside pixel to sample.
  if (c.Outside[0] >= 0) {
    EXPECT_EQ(PixelAt(rgba, c.Width, c.Outside[0], c.Outside[1])[3], 0);
  }
}

constexpr const char* SquareWithViewBox =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10" fill="red"/></svg>)";
// Without a viewBox the picture's extent has to come from width and height.
constexpr const char* SquareWithSizeOnly =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="red"/></svg>)";
// Also covers lengths written with px. Its 2:1 shape leaves bands above and below in a square
// target.
constexpr const char* WideWithSizeOnly =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20px" height="10px"><rect width="20" height="10" fill="red"/></svg>)";

// The scale is the smaller of the two side ratios. 10 x 10 into 40 x 20 scales by min(4, 2) = 2 to
// 20 x 20 and is centred with a margin of (40 - 20) / 2 = 10, so columns 10 to 29 are red: 29 is
// in, 34 is out. 20 x 10 into 40 x 40 scales by 2 to 40 x 20 and fills rows 10 to 29, so row 5 is
// clear.
INSTANTIATE_TEST_SUITE_P(
    Cases, SvgRasterizerFit,
    ::testing::Values(
        // A square into a wide target: 20 px square in the middle of 40 x 20.
        FitCase{"SquareIntoWide", SquareWithViewBox, 40, 20, {20, 10}, {5, 10}},
        FitCase{"SquareIntoWideRightMargin", SquareWithViewBox, 40, 20, {29, 19}, {34, 10}},
        FitCase{"SquareIntoTall", SquareWithViewBox, 20, 40, {10, 20}, {10, 5}},
        // No viewBox: the width/height still scale up to the target (the far corner is red).
        FitCase{"SizeOnlyScalesUp", SquareWithSizeOnly, 30, 30, {29, 29}, {-1, -1}},
        FitCase{"WideSizeOnlyIntoSquare", WideWithSizeOnly, 40, 40, {20, 20}, {20, 5}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.Name); });

struct BadInput {
  const char* Name;
  std::string Svg;
  int Width, Height;
};

class SvgRasterizerBadInput : public ::testing::TestWithParam<BadInput> {};

// Failure has to show twice, as the false result and as a text in error. What is left in rgba is
// not checked.
TEST_P(SvgRasterizerBadInput, FailsWithAnError) {
  const BadInput& c = GetParam();
  std::vector<uint8_t> rgba;
  std::string error;
  EXPECT_FALSE(Art::RasterizeSvgData(c.Svg, c.Width, c.Height, rgba, error));
  EXPECT_FALSE(error.empty());
}

// The first five rows pair unusable text with a good size, the last three a good document with a
// bad size. The final lambda makes Name part of the test's name, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SvgRasterizerBadInput,
    ::testing::Values(
        BadInput{"Empty", "", 16, 16},
        BadInput{"NotXml", "this is not an svg", 16, 16},
        BadInput{"Truncated", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect)", 16, 16},
        BadInput{"MismatchedTags", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><g></svg>)", 16, 16},
        BadInput{"NoSizeAtAll", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)", 16, 16},
        BadInput{"ZeroWidth", RedSquareSvg, 0, 16},
        BadInput{"NegativeHeight", RedSquareSvg, 16, -3},
        BadInput{"TooLarge", RedSquareSvg, Art::MaxRasterSide + 1, 16}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.Name); });

TEST(SvgRasterizer, MissingFileNamesThePath) {
  TestSupport::TempDir dir;
  const std::string path = (dir.Path() / "nowhere.svg").string();
  std::vector<uint8_t> rgba;
  std::string error;
  EXPECT_FALSE(Art::RasterizeSvg(path, 16, 16, rgba, error));
  EXPECT_NE(error.find("nowhere.svg"), std::string::npos) << error;
}

TEST(SvgRasterizer, MalformedFileFailsWithAnError) {
  TestSupport::TempDir dir;
  const auto path = dir.Path() / "broken.svg";
  // The text ends inside the circle tag. The message must still name the file, so the path has to
  // be added to the parser's complaint.
  WriteText(path, "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle r=\"3\"");
  std::vector<uint8_t> rgba;
  std::string error;
  EXPECT_FALSE(Art::RasterizeSvg(path.string(), 16, 16, rgba, error));
  EXPECT_NE(error.find("broken.svg"), std::string::npos) << error;
}

// The size is taken from width and height, or from the viewBox when those are absent, and not from
// what is drawn: the second document holds a 1 x 1 rectangle but reports 96 x 48. With neither
// source the call fails.
TEST(SvgRasterizer, IntrinsicSize) {
  double width = 0, height = 0;
  std::string error;
  ASSERT_TRUE(Art::SvgIntrinsicSizeData(WideWithSizeOnly, width, height, error)) << error;
  EXPECT_DOUBLE_EQ(width, 20.0);
  EXPECT_DOUBLE_EQ(height, 10.0);
  const std::string viewBoxOnly =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 96 48"><rect width="1" height="1"/></svg>)";
  ASSERT_TRUE(Art::SvgIntrinsicSizeData(viewBoxOnly, width, height, error)) << error;
  EXPECT_DOUBLE_EQ(width, 96.0);
  EXPECT_DOUBLE_EQ(height, 48.0);
  EXPECT_FALSE(Art::SvgIntrinsicSizeData(R"(<svg xmlns="http://www.w3.org/2000/svg"/>)", width, height, error));
}

}  // namespace
