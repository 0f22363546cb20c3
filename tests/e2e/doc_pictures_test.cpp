// The committed pictures' check: the comparison's rule, and that every
// picture in docs/images is made by a test (a picture no test makes would
// never be checked, so it would go stale unseen).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/game_harness.h"
#include "tests/support/doc_pictures.h"

namespace {

using TestSupport::ComparePictures;
using TestSupport::PictureDifference;

TEST(DocPictures, TheComparisonForgivesAntiAliasingButNotAChangedWidget) {
  constexpr int W = 64, H = 48;
  const std::vector<uint8_t> base(W * H * 4, 200);
  struct Case {
    const char* What;
    int Pixels;     // pixels changed, from the top-left, row by row
    int Change;     // added to their red channel
    bool Matches;
  };
  const Case cases[] = {{"the same picture", 0, 0, true},
                        {"every pixel a shade off", W * H, PictureDifference::ChannelTolerance, true},
                        {"a few edge pixels", int(PictureDifference::ForgivenPixels), 50, true},
                        {"a changed label", int(PictureDifference::ForgivenPixels) + 1, 50, false},
                        {"a shade past the tolerance everywhere", W * H, PictureDifference::ChannelTolerance + 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<uint8_t> changed = base;
    for (int i = 0; i < c.Pixels; ++i) changed[size_t(i) * 4] = uint8_t(200 + c.Change);
    const PictureDifference d = ComparePictures(W, H, changed, W, H, base);
    EXPECT_EQ(d.Matches(), c.Matches) << d.Pixels << " pixels differ";
  }
  // Where they differ: a block of 10 x 3 pixels at (5, 7).
  std::vector<uint8_t> block = base;
  for (int y = 7; y < 10; ++y)
    for (int x = 5; x < 15; ++x) block[(size_t(y) * W + x) * 4 + 2] = 0;
  const PictureDifference d = ComparePictures(W, H, block, W, H, base);
  EXPECT_EQ(d.Pixels, 30);
  EXPECT_EQ(std::vector<int>({d.X0, d.Y0, d.X1, d.Y1}), std::vector<int>({5, 7, 15, 10}));
  EXPECT_FALSE(ComparePictures(W, H, base, H, W, base).Matches()) << "turned on its side";
  EXPECT_FALSE(ComparePictures(W, H, base, W, H, std::vector<uint8_t>(10)).Matches()) << "a short buffer";
}

TEST(DocPictures, EveryCommittedPictureIsMadeByATest) {
  // The tests name the pictures they make ("games-fresh-world") in their
  // DocShot or SaveDocPicture calls, or in a table of cases that feeds them.
  std::string sources;
  for (const auto& entry : std::filesystem::directory_iterator(E2E::SourceDir() / "tests" / "e2e")) {
    if (entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    std::ostringstream text;
    text << in.rdbuf();
    sources += text.str();
  }
  size_t pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TestSupport::DocPicturesDir())) {
    if (entry.path().extension() != ".png") continue;
    ++pictures;
    const std::string name = entry.path().stem().string();
    EXPECT_NE(sources.find("\"" + name + "\""), std::string::npos) << "docs/images/" << name
        << ".png is made by no test: make it in one (player.DocShot or E2E::SaveDocPicture) or remove it";
  }
  EXPECT_GT(pictures, 0u);
}

}  // namespace
