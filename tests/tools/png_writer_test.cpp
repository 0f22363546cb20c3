/*
 * Checks that writing and reading a PNG give back identical RGBA bytes, in memory and through a
 * file, and that failures return false with a text in error. The common input is SamplePixels, 3 x
 * 2 pixels in 24 bytes. WritePng takes a byte vector or a path as its target, and the first
 * argument selects which.
 */
#include "tools/art/png_writer.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "tools/art/png_reader.h"
#include "tools/art/svg_rasterizer.h"

namespace {

// 3 x 2 pixels with every alpha class: opaque, half, faint and fully clear.
const std::vector<uint8_t> SamplePixels = {
    255, 0, 0, 255,   0, 255, 0, 128,   0, 0, 255, 1,
    10, 20, 30, 0,    255, 255, 255, 255, 90, 160, 220, 200,
};

TEST(PngWriter, RoundTripsThroughMemory) {
  std::vector<uint8_t> encoded;
  std::string error;
  ASSERT_TRUE(Art::WritePng(encoded, 3, 2, SamplePixels, error)) << error;
  ASSERT_GT(encoded.size(), 8u);
  EXPECT_EQ(encoded[1], 'P');  // PNG signature
  EXPECT_EQ(encoded[2], 'N');

  int width = 0, height = 0;
  std::vector<uint8_t> decoded;
  ASSERT_TRUE(Art::ReadPng(encoded, width, height, decoded, error)) << error;
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  // Equality covers the clear pixel 10, 20, 30, 0 too; a detour through premultiplied colour would
  // turn it into 0, 0, 0, 0.
  EXPECT_EQ(decoded, SamplePixels);
}

TEST(PngWriter, WritesAFileAndLeavesNoTemporary) {
  TestSupport::TempDir dir;
  const auto path = dir.Path() / "sprite.png";
  std::string error;
  ASSERT_TRUE(Art::WritePng(path.string(), 3, 2, SamplePixels, error)) << error;
  // The name looked for is the target plus .tmp, here sprite.png.tmp in the same folder.
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));

  int width = 0, height = 0;
  std::vector<uint8_t> decoded;
  ASSERT_TRUE(Art::ReadPngFile(path.string(), width, height, decoded, error)) << error;
  EXPECT_EQ(decoded, SamplePixels);
}

TEST(PngWriter, RasterizedSvgSurvivesTheTrip) {
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
      R"(<circle cx="5" cy="5" r="4" fill="#3fa9f5" fill-opacity="0.7"/></svg>)";
  std::vector<uint8_t> rgba, encoded, decoded;
  std::string error;
  // The circle's edge gives many partial alphas, and the 0.7 opacity makes its inside about 179,
  // so this is a wider sample than the hand-written pixels.
  ASSERT_TRUE(Art::RasterizeSvgData(svg, 32, 32, rgba, error)) << error;
  ASSERT_TRUE(Art::WritePng(encoded, 32, 32, rgba, error)) << error;
  int width = 0, height = 0;
  ASSERT_TRUE(Art::ReadPng(encoded, width, height, decoded, error)) << error;
  EXPECT_EQ(decoded, rgba);
}

TEST(PngWriter, RejectsBadArguments) {
  std::vector<uint8_t> encoded;
  std::string error;
  // 3 x 3 pixels need 36 bytes and the sample has 24.
  EXPECT_FALSE(Art::WritePng(encoded, 3, 3, SamplePixels, error));  // buffer is for 3 x 2
  EXPECT_NE(error.find("bytes"), std::string::npos) << error;
  // Cleared between calls so that an old message cannot satisfy the next check.
  error.clear();
  // Zero width needs zero bytes, which the empty buffer matches, so only a check of the sides
  // themselves can refuse this.
  EXPECT_FALSE(Art::WritePng(encoded, 0, 2, {}, error));
  EXPECT_FALSE(error.empty());
  error.clear();
  // -3 * -2 * 4 is 24, exactly the buffer's size: a check of the product alone would let it
  // through.
  EXPECT_FALSE(Art::WritePng(encoded, -3, -2, SamplePixels, error));
  EXPECT_FALSE(error.empty());
}

TEST(PngWriter, UnwritablePathFailsAndNamesIt) {
  TestSupport::TempDir dir;
  const auto path = dir.Path() / "no-such-folder" / "sprite.png";
  std::string error;
  EXPECT_FALSE(Art::WritePng(path.string(), 3, 2, SamplePixels, error));
  EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PngWriter, ReplacesAnExistingFile) {
  TestSupport::TempDir dir;
  const auto path = dir.Path() / "sprite.png";
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // WritePng starts.
  std::ofstream(path) << "old contents";
  std::string error;
  ASSERT_TRUE(Art::WritePng(path.string(), 3, 2, SamplePixels, error)) << error;
  int width = 0, height = 0;
  std::vector<uint8_t> decoded;
  ASSERT_TRUE(Art::ReadPngFile(path.string(), width, height, decoded, error)) << error;
  EXPECT_EQ(decoded, SamplePixels);
}

TEST(PngReader, RejectsWhatIsNotAPng) {
  int width = 0, height = 0;
  std::vector<uint8_t> decoded;
  std::string error;
  EXPECT_FALSE(Art::ReadPng({}, width, height, decoded, error));
  EXPECT_FALSE(error.empty());

  std::vector<uint8_t> encoded;
  ASSERT_TRUE(Art::WritePng(encoded, 3, 2, SamplePixels, error)) << error;
  // The eight signature bytes are still whole, so the refusal has to come from the damaged stream
  // behind them.
  encoded.resize(encoded.size() / 2);  // cut off mid-stream
  error.clear();
  EXPECT_FALSE(Art::ReadPng(encoded, width, height, decoded, error));
  EXPECT_FALSE(error.empty());

  // Nine bytes, one more than the signature, so this is refused for its content and not for being
  // too short.
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'p', 'n', 'g'};
  error.clear();
  EXPECT_FALSE(Art::ReadPng(text, width, height, decoded, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
