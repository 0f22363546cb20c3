/*
 * Compares a picture a test has drawn with the one kept in docs/images, or replaces the kept one
 * when the environment asks for it. CheckDocPicture drives the rest: it decodes both PNG files to
 * RGBA bytes, has ComparePictures count the differing pixels and find the box around them, and
 * then either copies the file or reports a failure. A kept picture that is missing or cannot be
 * decoded is treated as differing in size. The two environment variables are read anew at each
 * call.
 */
#include "tests/support/doc_pictures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/content/png_decode.h"

namespace TestSupport {
namespace {

constexpr const char* kRefreshHint = "tools/update_pictures.sh makes every picture again (docs/screens.md)";

// Rgba holds Width * Height * 4 bytes, row by row from the top.
struct Picture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgba;
};

// On false, error holds a phrase that the caller appends to a sentence naming the file. The file
// is opened as binary because newline translation would damage a PNG.
bool ReadPicture(const std::filesystem::path& file, Picture& picture, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return Engine::Content::DecodePng(bytes.str(), picture.Width, picture.Height, picture.Rgba, error);
}

}  // namespace

std::filesystem::path DocPicturesDir() {
  const char* source = std::getenv("VIDHOUSE_SOURCE_DIR");
  // Without the variable the path starts at the working directory, so the test must then run from
  // the top of the checkout.
  return std::filesystem::path(source ? source : ".") / "docs" / "images";
}

bool UpdatingDocPictures() {
  const char* update = std::getenv("VIDHOUSE_UPDATE_PICTURES");
  return update && std::string_view(update) == "1";
}

PictureDifference ComparePictures(int width, int height, const std::vector<uint8_t>& a, int otherWidth,
                                  int otherHeight, const std::vector<uint8_t>& b) {
  PictureDifference difference;
  // Negative sizes count as 0, since a cast to size_t would turn them into huge numbers. A 2x3
  // picture needs 24 bytes, and both buffers must have exactly that length before rows are read.
  const size_t bytes = size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4;
  if (width != otherWidth || height != otherHeight || a.size() != bytes || b.size() != bytes) {
    difference.SizeDiffers = true;
    return difference;
  }
  // The box starts inside out, with its near corner at the far edge, so the first differing pixel
  // sets all four sides.
  difference.X0 = width;
  difference.Y0 = height;
  for (int y = 0; y < height; ++y) {
    const uint8_t* rowA = a.data() + size_t(y) * width * 4;
    const uint8_t* rowB = b.data() + size_t(y) * width * 4;
    // Most rows of a matching picture are identical, so they are skipped without looking at single
    // pixels.
    if (std::equal(rowA, rowA + size_t(width) * 4, rowB)) continue;
    for (int x = 0; x < width; ++x) {
      bool differs = false;
      for (int c = 0; c < 4; ++c)
        differs |= std::abs(int(rowA[x * 4 + c]) - int(rowB[x * 4 + c])) > PictureDifference::ChannelTolerance;
      if (!differs) continue;
      ++difference.Pixels;
      difference.X0 = std::min(difference.X0, x);
      difference.Y0 = std::min(difference.Y0, y);
      // The end is exclusive: a single differing pixel at x = 5 gives X0 = 5 and X1 = 6.
      difference.X1 = std::max(difference.X1, x + 1);
      difference.Y1 = std::max(difference.Y1, y + 1);
    }
  }
  // Undoes the inside-out start, so equal pictures report an empty box at 0,0.
  if (difference.Pixels == 0) difference.X0 = difference.Y0 = 0;
  return difference;
}

void CheckDocPicture(const std::string& name, const std::filesystem::path& made) {
  const std::filesystem::path committed = DocPicturesDir() / (name + ".png");
  Picture drawn;
  std::string error;
  // The drawn picture is needed in both modes, so this fails even during an update and leaves the
  // kept file alone.
  if (!ReadPicture(made, drawn, error)) {
    ADD_FAILURE() << "The picture " << made << " for docs/images/" << name << ".png " << error;
    return;
  }
  Picture kept;
  const bool haveKept = std::filesystem::exists(committed) && ReadPicture(committed, kept, error);
  const PictureDifference difference =
      haveKept ? ComparePictures(drawn.Width, drawn.Height, drawn.Rgba, kept.Width, kept.Height, kept.Rgba)
               : PictureDifference{.SizeDiffers = true};
  // Stricter than Matches: a single differing pixel replaces the file here, while a checking run
  // forgives up to 256.
  if (UpdatingDocPictures()) {
    // Pixels that match keep the committed file as it is, so a refresh only
    // touches the pictures that changed.
    if (haveKept && difference.Pixels == 0 && !difference.SizeDiffers) return;
    // With an error code, a failed copy becomes a test failure that names the picture instead of
    // an exception.
    std::error_code ec;
    std::filesystem::copy_file(made, committed, std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << "docs/images/" << name << ".png could not be written: " << ec.message();
    return;
  }
  if (!haveKept) {
    ADD_FAILURE() << "docs/images/" << name << ".png is missing; " << kRefreshHint;
    return;
  }
  if (difference.SizeDiffers) {
    ADD_FAILURE() << "docs/images/" << name << ".png is " << kept.Width << "x" << kept.Height << ", the test draws "
                  << drawn.Width << "x" << drawn.Height << "; " << kRefreshHint;
    return;
  }
  EXPECT_TRUE(difference.Matches()) << "docs/images/" << name << ".png is not what the test draws (" << made << "): "
                                    << difference.Pixels << " pixels differ in x " << difference.X0 << "-"
                                    << difference.X1 << ", y " << difference.Y0 << "-" << difference.Y1
                                    << " from the top; " << kRefreshHint;
}

}  // namespace TestSupport
