#pragma once
// The pictures in docs/images are made by tests and show the game as it is.
// A test that draws one writes it under the build folder and calls
// CheckDocPicture: the test fails when the committed picture differs from
// what it drew. With VIDHOUSE_UPDATE_PICTURES=1 in the environment the call
// replaces the committed picture instead; tools/update_pictures.sh runs every
// picture test that way (see docs/screens.md).
//
// The tests run on a fixed clock with seeded randomness, so a picture comes
// out the same on every run; the comparison still forgives a few pixels of
// anti-aliasing (see PictureDifference::Matches) so that glyph placement
// cannot make a test flaky, while a changed word, number or widget fails.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// docs/images in this checkout.
std::filesystem::path DocPicturesDir();
// True when this run replaces the committed pictures (VIDHOUSE_UPDATE_PICTURES=1).
bool UpdatingDocPictures();

// How two RGBA8 pictures of the same size differ. A pixel differs when one of
// its channels differs by more than ChannelTolerance.
struct PictureDifference {
  static constexpr int ChannelTolerance = 24;
  static constexpr int64_t ForgivenPixels = 256;
  bool SizeDiffers = false;
  int64_t Pixels = 0;                // pixels that differ
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // their bounding box (rows from the top, end exclusive)
  bool Matches() const { return !SizeDiffers && Pixels <= ForgivenPixels; }
};
PictureDifference ComparePictures(int width, int height, const std::vector<uint8_t>& a, int otherWidth,
                                  int otherHeight, const std::vector<uint8_t>& b);

// Compares docs/images/<name>.png with the PNG at `made` (or, when updating,
// writes it there when they differ). A difference, a missing committed
// picture or an unreadable file is a test failure that says how to refresh.
void CheckDocPicture(const std::string& name, const std::filesystem::path& made);

}  // namespace TestSupport
