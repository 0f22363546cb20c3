// Checks the UI art sources and the icon mapping that the content build reads:
// every SVG renders, the README table and the folder agree, the nine-slice
// borders fit their sprites, and icons.json is a clean name -> file map.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tools/art/svg_rasterizer.h"

namespace {

namespace fs = std::filesystem;

// CTest sets VIDHOUSE_SOURCE_DIR; run by hand, fall back to this file's checkout.
fs::path SourceDir() {
  const char* dir = std::getenv("VIDHOUSE_SOURCE_DIR");
  // Three parent_path calls climb from tests/tools/art_content_test.cpp past the file name, tools
  // and tests to the root. __FILE__ is the path as the compiler received it, so a relative one
  // only works from the matching working directory.
  return dir != nullptr ? fs::path(dir) : fs::path(__FILE__).parent_path().parent_path().parent_path();
}

fs::path UiArtDir() { return SourceDir() / "content" / "packages" / "common" / "art" / "ui"; }

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
// string, which callers then meet as a table without rows or as JSON that does not parse.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// One row of the README table. The four borders are in the same pixels as Width and Height and
// stay 0 unless Sliced is set.
struct ArtRow {
  std::string File, Sprite;
  bool Sliced = false;
  int Left = 0, Right = 0, Top = 0, Bottom = 0;
  int Width = 0, Height = 0;
};

// Keeps the lines that match the row pattern and passes over the rest, such as headings and prose.
// For example "| panel.svg | Panel | 12, 12, 8, 8 | 64 x 32 |" gives a sliced row with Left 12,
// Right 12, Top 8, Bottom 8 and size 64 x 32.
std::vector<ArtRow> ReadArtTable() {
  std::vector<ArtRow> rows;
  std::istringstream lines(ReadText(UiArtDir() / "README.md"));
  // Spacing and the closing bar must match exactly. A row that strays from this form is skipped
  // here, and its SVG then turns up in TableAndFolderAgree as not in the table.
  const std::regex row(R"(^\| ([a-z0-9_]+\.svg) \| ([A-Za-z0-9_]+) \| (.*) \| (\d+) x (\d+) \|$)");
  // The order is left, right, top, bottom. Only the start is anchored, so a remark may follow the
  // numbers; a cell that does not begin with four numbers leaves the row unsliced.
  const std::regex borders(R"(^(\d+), (\d+), (\d+), (\d+))");
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    ArtRow r;
    r.File = m[1];
    r.Sprite = m[2];
    r.Width = std::stoi(m[4]);
    r.Height = std::stoi(m[5]);
    // A named string is needed because b keeps iterators into the text it searched, and they must
    // stay valid while the borders are read.
    const std::string slice = m[3];
    std::smatch b;
    if (std::regex_search(slice, b, borders)) {
      r.Sliced = true;
      r.Left = std::stoi(b[1]);
      r.Right = std::stoi(b[2]);
      r.Top = std::stoi(b[3]);
      r.Bottom = std::stoi(b[4]);
    }
    rows.push_back(r);
  }
  return rows;
}

TEST(UiArt, TableAndFolderAgree) {
  const auto rows = ReadArtTable();
  // Without rows the first loop would pass without checking anything, so the test stops here.
  ASSERT_FALSE(rows.empty()) << "no rows read from " << (UiArtDir() / "README.md");
  std::set<std::string> listed, sprites;
  for (const auto& r : rows) {
    EXPECT_TRUE(listed.insert(r.File).second) << r.File << " is listed twice";
    EXPECT_TRUE(sprites.insert(r.Sprite).second) << "sprite name " << r.Sprite << " is used twice";
    EXPECT_TRUE(fs::exists(UiArtDir() / r.File)) << r.File << " is listed but missing";
  }
  // The other direction: the loop above finds rows without a file, this one finds files without a
  // row. Subfolders are not entered.
  for (const auto& entry : fs::directory_iterator(UiArtDir())) {
    if (entry.path().extension() == ".svg") {
      EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path().filename() << " is not in the table";
    }
  }
}

TEST(UiArt, EverySvgRendersAtItsListedSizeAndIsNotBlank) {
  for (const auto& r : ReadArtTable()) {
    SCOPED_TRACE(r.File);
    const std::string path = (UiArtDir() / r.File).string();
    double width = 0, height = 0;
    std::string error;
    // An ASSERT leaves the whole test, so the rows after a failing one are not examined; the trace
    // above tells which file it was.
    ASSERT_TRUE(Art::SvgIntrinsicSize(path, width, height, error)) << error;
    EXPECT_EQ(static_cast<int>(width), r.Width);
    EXPECT_EQ(static_cast<int>(height), r.Height);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(Art::RasterizeSvg(path, r.Width, r.Height, rgba, error)) << error;
    size_t covered = 0;
    // Starts at byte 3 and steps by 4, which visits just the alpha bytes of the RGBA pixels.
    for (size_t i = 3; i < rgba.size(); i += 4) covered += rgba[i] > 0 ? 1 : 0;
    EXPECT_GT(covered, 0u) << "renders fully transparent";
  }
}

TEST(UiArt, NineSliceBordersLeaveAMiddle) {
  for (const auto& r : ReadArtTable()) {
    if (!r.Sliced) continue;
    SCOPED_TRACE(r.File);
    // Strictly less, so at least one column is left to stretch: at width 64, borders of 32 and 31
    // pass, 32 and 32 do not.
    EXPECT_LT(r.Left + r.Right, r.Width);
    // Pills stretch only in width: their borders may meet in the middle.
    EXPECT_LE(r.Top + r.Bottom, r.Height);
  }
}

TEST(IconMap, NamesAreUniqueAndFilesStayInsideTheSet) {
  const fs::path mapPath = SourceDir() / "tools" / "icons" / "icons.json";
  // The last argument turns exceptions off, so bad JSON comes back as a discarded value and not as
  // a throw.
  const auto map = nlohmann::json::parse(ReadText(mapPath), nullptr, false);
  ASSERT_FALSE(map.is_discarded()) << mapPath << " is not valid JSON";
  // Presence is checked first because operator[] on a const JSON object must not be given a
  // missing key.
  ASSERT_TRUE(map.contains("groups") && map["groups"].is_object());
  ASSERT_TRUE(map.contains("root") && map["root"].is_string());

  std::set<std::string> uiSprites;
  for (const auto& r : ReadArtTable()) uiSprites.insert(r.Sprite);

  // Lives outside the group loop, so a name used in two different groups is caught.
  std::set<std::string> names;
  // Accepts arrow-up.svg; rejects ../up.svg, Up.svg, -up.svg and, unlike the README pattern,
  // arrow_up.svg.
  const std::regex safeFile(R"(^[a-z0-9][a-z0-9-]*\.svg$)");
  for (const auto& [group, icons] : map["groups"].items()) {
    ASSERT_TRUE(icons.is_object()) << group;
    for (const auto& [name, file] : icons.items()) {
      EXPECT_TRUE(names.insert(name).second) << "sprite " << name << " appears twice";
      EXPECT_FALSE(uiSprites.count(name)) << "sprite " << name << " is also a UI sprite";
      // Must hold before the next check, since get<std::string>() throws on any other JSON type.
      ASSERT_TRUE(file.is_string()) << name;
      // A plain file name: no folders, no "..", nothing the build could be led out of the set with.
      EXPECT_TRUE(std::regex_match(file.get<std::string>(), safeFile)) << name << " -> " << file;
    }
  }
  EXPECT_GE(names.size(), 50u);
}

TEST(IconMap, InstalledSetHasEveryFile) {
  const auto map = nlohmann::json::parse(ReadText(SourceDir() / "tools" / "icons" / "icons.json"), nullptr, false);
  ASSERT_FALSE(map.is_discarded());
  // Where the content build reads the set that tools/icons/fetch.sh installed.
  const std::string installed = VIDHOUSE_ICON_DIR;
  if (installed.empty()) GTEST_SKIP() << "this build packs no content, so it reads no icon set";
  const fs::path root = fs::path(installed) / map["root"].get<std::string>();
  ASSERT_TRUE(fs::exists(root)) << "icon set not installed in " << root << ": run tools/icons/fetch.sh";
  for (const auto& [group, icons] : map["groups"].items()) {
    for (const auto& [name, file] : icons.items()) {
      const fs::path path = root / file.get<std::string>();
      // EXPECT and not ASSERT, so one run lists all the icons that are missing.
      EXPECT_TRUE(fs::exists(path)) << name << " -> " << path;
      std::vector<uint8_t> rgba;
      std::string error;
      EXPECT_TRUE(Art::RasterizeSvg(path.string(), 64, 64, rgba, error)) << name << ": " << error;
    }
  }
}

}  // namespace
