// The content build's pieces: the art README's sprite table, atlas packing,
// and what a package recipe may name.
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "engine/content/package_file.h"
#include "tests/support/test_support.h"
#include "tools/content/atlas_packer.h"
#include "tools/content/content_builder.h"
#include "tools/content/tone_wav.h"

namespace {

namespace fs = std::filesystem;

// Creates missing folders and replaces an existing file, which the skeleton test relies on to swap
// one file between builds.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A plain red 40 x 20 picture, used wherever a recipe needs a drawing that can really be read.
const char* Svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#f00"/></svg>)";

TEST(ContentTool, SpriteTableGivesNamesAndBordersInTheOrderItsHeaderNames) {
  TestSupport::TempDir dir;
  Write(dir.Path() / "README.md", R"(# Art
| file | sprite | nine-slice L, R, T, B | size |
|---|---|---|---|
| button_green.svg | GreenButton | 40, 30, 42, 60 | 240 x 120 |
| bar.svg | Bar | 28, 28, 20, 20 (horizontal only) | 240 x 56 |
| close.svg | CloseButton | - | 96 x 96 |

Text between tables ends the table.
| not | a | sprite table |
| x.svg | y | 1, 2, 3, 4 |
)");
  nlohmann::json names = nlohmann::json::object(), borders = nlohmann::json::object();
  ContentTool::ReadSpriteTable(dir.Path() / "README.md", names, borders);
  EXPECT_EQ(names["button_green"], "GreenButton");
  EXPECT_EQ(names["close"], "CloseButton");
  // This row comes after the paragraph that ended the first table, and its own header does not
  // name the expected columns.
  EXPECT_FALSE(names.contains("x"));
  // Stored as left, bottom, right, top.
  EXPECT_EQ(borders["GreenButton"], nlohmann::json({40.0, 60.0, 30.0, 42.0}));
  // The cell lists 28, 28, 20, 20 as left, right, top, bottom, so in stored order it becomes 28,
  // 20, 28, 20. The words in brackets after the numbers are ignored.
  EXPECT_EQ(borders["Bar"], nlohmann::json({28.0, 20.0, 28.0, 20.0}));
  // A dash means no nine-slice: the sprite gets a name but no border entry at all, not a border of
  // zeros.
  EXPECT_FALSE(borders.contains("CloseButton"));
}

TEST(ContentTool, AtlasPagesHoldEverySpriteWithoutOverlap) {
  // The seed is fixed and the raw generator output is used with %, which the C++ standard makes
  // the same on every platform, so each run packs the same sizes, from 20 to 319 a side.
  std::mt19937 random(7);
  std::vector<ContentTool::SpriteImage> images;
  for (int i = 0; i < 200; ++i) {  // more than one page holds
    ContentTool::SpriteImage image;
    image.Name = "s" + std::to_string(i);
    image.Width = 20 + static_cast<int>(random() % 300);
    image.Height = 20 + static_cast<int>(random() % 300);
    // Fills the whole image with i + 1, that is 1 to 200. Each value fits a byte, is unique and is
    // not zero, so a single pixel on the page tells which sprite was copied there and that it is
    // not blank space.
    image.Rgba.assign(static_cast<size_t>(image.Width) * image.Height * 4, static_cast<uint8_t>(i + 1));
    images.push_back(std::move(image));
  }
  std::vector<ContentTool::AtlasPage> pages;
  std::string error;
  ASSERT_TRUE(ContentTool::PackAtlas(images, pages, error)) << error;
  size_t placed = 0;
  for (const auto& page : pages) {
    EXPECT_LE(page.Width, ContentTool::MaxAtlasSide);
    EXPECT_LE(page.Height, ContentTool::MaxAtlasSide);
    for (size_t a = 0; a < page.Sprites.size(); ++a) {
      const auto& p = page.Sprites[a];
      // Assertions, because the pixel at this position is indexed next and must lie on the page.
      ASSERT_LE(p.X + p.Image->Width, page.Width);
      ASSERT_LE(p.Y + p.Image->Height, page.Height);
      // The sprite's own pixels, where it was placed.
      EXPECT_EQ(page.Rgba[(static_cast<size_t>(p.Y) * page.Width + p.X) * 4], p.Image->Rgba[0]) << p.Image->Name;
      for (size_t b = a + 1; b < page.Sprites.size(); ++b) {
        const auto& q = page.Sprites[b];
        // Two rectangles are clear of each other if they are separated along one axis, so any one
        // of the four conditions is enough. The gutter counts as part of the distance: sprites
        // that merely touch fail when it is above zero.
        bool apart = p.X + p.Image->Width + ContentTool::AtlasGutter <= q.X ||
                     q.X + q.Image->Width + ContentTool::AtlasGutter <= p.X ||
                     p.Y + p.Image->Height + ContentTool::AtlasGutter <= q.Y ||
                     q.Y + q.Image->Height + ContentTool::AtlasGutter <= p.Y;
        EXPECT_TRUE(apart) << p.Image->Name << " and " << q.Image->Name;
      }
    }
    placed += page.Sprites.size();
  }
  // Together with the checks on each page, this catches sprites that were silently dropped.
  EXPECT_EQ(placed, images.size());
  EXPECT_GT(pages.size(), 1u);

  ContentTool::SpriteImage huge;
  // A sprite 3000 pixels wide has to make packing fail; it may not be shrunk or left out quietly.
  huge.Name = "huge";
  huge.Width = 3000;
  huge.Height = 10;
  EXPECT_FALSE(ContentTool::PackAtlas({huge}, pages, error));
}

TEST(ContentTool, BuildsAPackageFromItsRecipe) {
  TestSupport::TempDir dir;
  fs::path source = dir.Path() / "shop";
  Write(source / "art" / "a.svg", Svg);
  Write(source / "package.json", R"({"Dependencies": ["common"],
    "Sprites": [{"Name": "Red", "Svg": "art/a.svg", "Width": 20, "Height": 10, "Border": [1, 2, 3, 4]}],
    "Sounds": [{"Name": "ping", "Frequency": 440, "Seconds": 0.05}]})");
  // The folder under definitions gives the asset's type and the file name without its extension
  // gives the asset's name, so this becomes CurrencyDefinition "HA".
  Write(source / "definitions" / "CurrencyDefinition" / "HA.json", R"({"DisplayName": "Gems"})");
  Write(source / "templates" / "Panel.json", R"({"Name": "Panel"})");
  ContentTool::BuiltPackage built;
  std::string error;
  ASSERT_TRUE(ContentTool::BuildPackage(source, {}, built, error)) << error;
  EXPECT_EQ(built.SpriteCount, 1u);
  Engine::Content::PackageFile file;
  ASSERT_TRUE(file.Parse(built.Bytes, error)) << error;
  // The recipe states no name: the package takes that of its source folder, and so do its texture
  // and sprite atlas below.
  EXPECT_EQ(file.Name(), "shop");
  EXPECT_EQ(file.Dependencies(), std::vector<std::string>{"common"});
  for (auto [type, name] : {std::pair{"Texture", "shop"}, {"SpriteAtlas", "shop"}, {"Sound", "ping"},
                            {"SoundList", "Sounds"}, {"CurrencyDefinition", "HA"}, {"Template", "Panel"}})
    EXPECT_NE(file.Find(type, name), nullptr) << type << " " << name;
  auto wav = file.Bytes(*file.Find("Sound", "ping"));
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // A 44-byte header is followed by two bytes per sample at 22050 samples a second. 0.05 seconds
  // is 1102.5 samples, cut to 1102, which makes 44 + 2204 = 2248 bytes.
  EXPECT_EQ(wav.size(), 44u + 2u * static_cast<size_t>(0.05 * 22050));
}

TEST(ContentTool, RecipesCannotReachOutsideTheirPackage) {
  struct Case {
    const char* What;
    std::string Recipe;
  } cases[] = {
      {"svg above the package", R"({"Sprites": [{"Name": "x", "Svg": "../outside.svg"}]})"},
      {"absolute svg", R"({"Sprites": [{"Name": "x", "Svg": "/tmp/outside.svg"}]})"},
      {"sprite folder above", R"({"SpriteFolders": [{"Folder": ".."}]})"},
      {"sound file above", R"({"Sounds": [{"Name": "x", "File": "../outside.wav"}]})"},
      {"dependency that is a path", R"({"Dependencies": ["../common"]})"},
      {"unknown icon group", R"({"IconGroups": ["nope"]})"},
      {"one sprite name twice", R"({"Sprites": [{"Name": "x", "Svg": "a.svg"}, {"Name": "x", "Svg": "a.svg"}]})"},
      {"not JSON", "{"},
  };
  for (const auto& c : cases) {
    TestSupport::TempDir dir;
    // These files really exist one level above the package, so the relative recipes that point to
    // them are refused for leaving the package and not because a file is missing.
    Write(dir.Path() / "outside.svg", Svg);
    Write(dir.Path() / "outside.wav", "RIFF");
    fs::path source = dir.Path() / "pkg";
    // Also present on purpose: the recipe that names a sprite twice refers to a readable drawing,
    // which leaves the repeated name as its only mistake.
    Write(source / "a.svg", Svg);
    Write(source / "package.json", c.Recipe);
    ContentTool::BuiltPackage built;
    std::string error;
    EXPECT_FALSE(ContentTool::BuildPackage(source, {}, built, error)) << c.What;
    // A refusal must also explain itself, since the message is what the person running the build
    // gets to see.
    EXPECT_FALSE(error.empty()) << c.What;
  }
  TestSupport::TempDir dir;
  // The recipe is a valid empty object, so the folder's name, which would become the package's
  // name, is what gets refused.
  Write(dir.Path() / "bad name!" / "package.json", "{}");
  ContentTool::BuiltPackage built;
  std::string error;
  EXPECT_FALSE(ContentTool::BuildPackage(dir.Path() / "bad name!", {}, built, error));
}

}  // namespace

// Skeletons are packed as they are read, and one that names a sprite the
// package lacks (or a bone it lacks) fails the build naming the file.
TEST(ContentTool, PacksSkeletonsAndRefusesBrokenOnes) {
  TestSupport::TempDir dir;
  fs::path source = dir.Path() / "figures";
  Write(source / "art" / "a.svg", Svg);
  // The sound is described by layers and notes instead of a file or a frequency, and is packed as
  // a SoundDefinition. Its PlayVolume of 0.5 appears in the packed text under the key "Volume".
  Write(source / "package.json", R"({"Sprites": [{"Name": "Red", "Svg": "art/a.svg"}],
    "Sounds": [{"Name": "hop", "PlayVolume": 0.5, "Recipe": {"Layers": [{"Wave": "Triangle", "Notes": ["C5", "G5"], "NoteLength": 0.05}]}}]})");
  Write(source / "skeletons" / "dot.json", R"({"Bones": [{"Name": "root"}], "Slots": [{"Name": "s", "Bone": "root", "Attachment": "Red"}],
    "Skins": [{"Name": "default", "Attachments": [{"Slot": "s", "Sprite": "Red"}]}]})");
  ContentTool::BuiltPackage built;
  std::string error;
  ASSERT_TRUE(ContentTool::BuildPackage(source, {}, built, error)) << error;
  Engine::Content::PackageFile file;
  ASSERT_TRUE(file.Parse(built.Bytes, error)) << error;
  EXPECT_NE(file.Find("SkeletonData", "dot"), nullptr);
  ASSERT_NE(file.Find("SoundDefinition", "hop"), nullptr);
  EXPECT_NE(file.Bytes(*file.Find("SoundDefinition", "hop")).find("\"Volume\":0.5"), std::string::npos);

  // Each broken skeleton is paired with the words its error must contain: a skin using a sprite
  // the package lacks, a slot on a bone that was never declared, and text cut off in the middle.
  const std::pair<const char*, const char*> broken[] = {
      {R"({"Bones": [{"Name": "root"}], "Slots": [{"Name": "s", "Bone": "root"}],
          "Skins": [{"Name": "default", "Attachments": [{"Slot": "s", "Sprite": "Blue"}]}]})", "unknown sprite \"Blue\""},
      {R"({"Bones": [{"Name": "root"}], "Slots": [{"Name": "s", "Bone": "arm"}]})", "unknown bone \"arm\""},
      {R"({"Bones": [{"Name": "root"})", "not valid JSON"},
  };
  for (const auto& [text, fragment] : broken) {
    // Overwrites the skeleton that has just built successfully. The rest of the package is
    // unchanged, so a failure can only come from this text.
    Write(source / "skeletons" / "dot.json", text);
    EXPECT_FALSE(ContentTool::BuildPackage(source, {}, built, error)) << fragment;
    EXPECT_NE(error.find("dot.json"), std::string::npos) << error;
    EXPECT_NE(error.find(fragment), std::string::npos) << error;
  }
}
