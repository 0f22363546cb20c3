/*
 * Turns one package folder into the bytes of one content package. The recipe in package.json is
 * read first; sprites are then rasterized and packed into atlases, followed by fonts, sounds,
 * skeletons and the JSON folders, all added to a single writer that is serialized last. Each step
 * returns false with a message in the shared error string, and the first failure ends the build.
 * Sprites come before skeletons because the skeleton step receives the set of sprite names.
 * Directory listings are sorted so that the order of work does not depend on the file system.
 */
#include "tools/content/content_builder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "tools/art/png_writer.h"
#include "tools/art/svg_rasterizer.h"
#include "tools/content/atlas_packer.h"
#include "tools/content/skeleton_packer.h"
#include "tools/content/sound_synth.h"
#include "tools/content/tone_wav.h"

namespace ContentTool {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Binary mode keeps the bytes exactly as stored, which matters because ReadBytes loads fonts and
// sound files through this function too.
bool ReadText(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

bool ReadBytes(const fs::path& path, std::vector<uint8_t>& out) {
  std::string text;
  if (!ReadText(path, text)) return false;
  out.assign(text.begin(), text.end());
  return true;
}

// Parsing runs with exceptions off, so bad syntax comes back as a discarded value and is reported
// with the file's path. Comments in the JSON are accepted. Any valid JSON passes, even an array or
// a number, so callers check for an object themselves.
bool ReadJson(const fs::path& path, json& out, std::string& error) {
  std::string text;
  if (!ReadText(path, text)) {
    error = "cannot read " + path.string();
    return false;
  }
  out = json::parse(text, nullptr, false, /*ignore_comments=*/true);
  if (out.is_discarded()) {
    error = path.string() + ": not valid JSON";
    return false;
  }
  return true;
}

// A path named by a recipe must stay inside `root`.
bool Inside(const fs::path& root, const fs::path& relative, fs::path& out) {
  // Both paths are resolved first, so ".." steps and symbolic links are judged by where they lead.
  // The comparison goes by path component, not by text: for root /a/ui, the path /a/ui2 becomes
  // "../ui2" and is refused. The root itself gives "." and is accepted.
  if (relative.is_absolute()) return false;
  auto full = fs::weakly_canonical(root / relative);
  auto base = fs::weakly_canonical(root);
  auto rel = full.lexically_relative(base);
  if (rel.empty() || *rel.begin() == "..") return false;
  out = full;
  return true;
}

// Takes exactly four non-negative numbers, in the order left, bottom, right, top. On false some
// entries may already be written, so callers drop the image.
bool ReadBorder(const json& j, float border[4]) {
  if (!j.is_array() || j.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (!j[i].is_number() || j[i].get<double>() < 0) return false;
    border[i] = j[i].get<float>();
  }
  return true;
}

bool Rasterize(const fs::path& svg, const std::string& name, int width, int height, double scale,
               SpriteImage& image, std::string& error) {
  if (width <= 0 || height <= 0) {
    double w = 0, h = 0;
    if (!Art::SvgIntrinsicSize(svg.string(), w, h, error)) {
      error = svg.string() + ": " + error;
      return false;
    }
    width = std::max(1, static_cast<int>(std::lround(w * scale)));
    height = std::max(1, static_cast<int>(std::lround(h * scale)));
  }
  image.Name = name;
  image.Width = width;
  image.Height = height;
  if (!Art::RasterizeSvg(svg.string(), width, height, image.Rgba, error)) {
    error = svg.string() + ": " + error;
    return false;
  }
  return true;
}

// Collects sprites from three places in turn: whole folders of SVG files, single entries with
// their own name and size, and groups from the icon map. All land in one list, where a name may
// occur once whatever its source. On failure the list may be partly filled.
bool AddSprites(const fs::path& dir, const json& recipe, const BuildOptions& options, std::vector<SpriteImage>& images,
                std::string& error) {
  json borders = json::object();
  if (auto it = recipe.find("Borders"); it != recipe.end() && it->is_object()) borders = *it;

  for (const auto& folder : recipe.value("SpriteFolders", json::array())) {
    fs::path path;
    // The contains test has to come first: indexing a const json object with an absent key is not
    // allowed. The same order is kept in the other recipe checks below.
    if (!folder.contains("Folder") || !folder["Folder"].is_string() ||
        !Inside(dir, folder["Folder"].get<std::string>(), path) || !fs::is_directory(path)) {
      error = dir.string() + ": a sprite folder is missing or outside the package";
      return false;
    }
    // The folder's README may name each file's sprite and give its nine-slice border.
    json tableNames = json::object(), folderBorders = json::object();
    // Without a README both tables stay empty, and each sprite takes its file's stem as its name.
    ReadSpriteTable(path / "README.md", tableNames, folderBorders);
    double scale = folder.value("Scale", 1.0);
    std::vector<fs::path> svgs;
    for (const auto& entry : fs::directory_iterator(path))
      if (entry.is_regular_file() && entry.path().extension() == ".svg") svgs.push_back(entry.path());
    std::sort(svgs.begin(), svgs.end());
    for (const auto& svg : svgs) {
      SpriteImage image;
      std::string name = tableNames.value(svg.stem().string(), svg.stem().string());
      if (!Rasterize(svg, name, 0, 0, scale, image, error)) return false;
      // Borders are looked up by sprite name, not by file stem. The recipe's entry wins over the
      // README's, and a sprite in neither keeps a zero border.
      const json* border = borders.contains(name) ? &borders[name] : folderBorders.contains(name) ? &folderBorders[name] : nullptr;
      if (border && !ReadBorder(*border, image.Border)) {
        error = svg.string() + ": border must be four non-negative numbers";
        return false;
      }
      // Borders are written in pixels of the unscaled drawing, so they grow with it: 12 at Scale 2
      // becomes 24.
      for (float& b : image.Border) b *= static_cast<float>(scale);
      images.push_back(std::move(image));
    }
  }

  for (const auto& sprite : recipe.value("Sprites", json::array())) {
    fs::path svg;
    if (!sprite.contains("Name") || !sprite["Name"].is_string() || !sprite.contains("Svg") || !sprite["Svg"].is_string() ||
        !Inside(dir, sprite["Svg"].get<std::string>(), svg)) {
      error = dir.string() + ": a sprite needs Name and an Svg inside the package";
      return false;
    }
    SpriteImage image;
    // Leaving out Width and Height passes zeros, which selects the drawing's own size. The border
    // below is not scaled, so it is given in pixels of the finished image.
    if (!Rasterize(svg, sprite["Name"], sprite.value("Width", 0), sprite.value("Height", 0), 1.0, image, error))
      return false;
    if (sprite.contains("Border") && !ReadBorder(sprite["Border"], image.Border)) {
      error = svg.string() + ": border must be four non-negative numbers";
      return false;
    }
    images.push_back(std::move(image));
  }

  // Static because groups is a reference and needs something to refer to when there is no map.
  // With no groups, any IconGroups entry fails as not in icons.json.
  static const json noGroups = json::object();
  const bool haveMap = options.IconsMap.is_object();
  const json& groups = haveMap && options.IconsMap.contains("groups") ? options.IconsMap["groups"] : noGroups;
  fs::path iconRoot = options.IconsRoot / (haveMap ? options.IconsMap.value("root", std::string()) : std::string());
  int iconSize = recipe.value("IconSize", options.DefaultIconSize);
  for (const auto& entry : recipe.value("IconGroups", json::array())) {
    // "group", or {"Group": "items", "Prefix": "Business_"} for part of a group.
    json group = entry.is_object() ? entry.value("Group", json()) : entry;
    // An empty prefix matches every name, so the plain string form takes the whole group.
    std::string prefix = entry.is_object() ? entry.value("Prefix", std::string()) : std::string();
    if (!group.is_string() || !groups.contains(group.get<std::string>())) {
      error = dir.string() + ": icon group " + entry.dump() + " is not in icons.json";
      return false;
    }
    for (const auto& [name, file] : groups[group.get<std::string>()].items()) {
      // Names outside the prefix are skipped before their file is checked, so an absent icon fails
      // the build only if this package uses it.
      if (!name.starts_with(prefix)) continue;
      fs::path svg;
      if (!file.is_string() || !Inside(iconRoot, file.get<std::string>(), svg) || !fs::exists(svg)) {
        error = "icon " + name + ": " + file.dump() + " is not in " + iconRoot.string() +
                " (run tools/icons/fetch.sh)";
        return false;
      }
      SpriteImage image;
      if (!Rasterize(svg, name, iconSize, iconSize, 1.0, image, error)) return false;
      images.push_back(std::move(image));
    }
  }

  // Sorting puts equal names side by side, so comparing neighbours finds every duplicate.
  std::sort(images.begin(), images.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
  for (size_t i = 1; i < images.size(); ++i) {
    if (images[i].Name == images[i - 1].Name) {
      error = dir.string() + ": sprite name " + images[i].Name + " is used twice";
      return false;
    }
  }
  return true;
}

// Writes two assets per page under one name: the PNG as a Texture and the sprite rectangles as a
// SpriteAtlas that refers to it. The first page has the package's name and later ones a number, so
// three pages of "ui" are ui, ui_1 and ui_2. A package without sprites gets no atlas.
bool AddAtlases(const std::string& packageName, const std::vector<SpriteImage>& images,
                Engine::Content::PackageWriter& writer, std::string& error) {
  if (images.empty()) return true;
  std::vector<AtlasPage> pages;
  if (!PackAtlas(images, pages, error)) return false;
  for (size_t p = 0; p < pages.size(); ++p) {
    const AtlasPage& page = pages[p];
    std::string atlasName = p == 0 ? packageName : fmt::format("{}_{}", packageName, p);
    std::vector<uint8_t> png;
    if (!Art::WritePng(png, page.Width, page.Height, page.Rgba, error)) return false;
    writer.AddAsset("Texture", atlasName, std::move(png));
    json atlas{{"Texture", atlasName}, {"Sprites", json::array()}};
    for (const auto& placed : page.Sprites) {
      const SpriteImage& image = *placed.Image;
      // X and Y are the top-left corner of the picture itself, counted from the top of the page;
      // the gutter lies outside this rectangle.
      atlas["Sprites"].push_back({{"Name", image.Name},
                                  {"X", placed.X},
                                  {"Y", placed.Y},
                                  {"Width", image.Width},
                                  {"Height", image.Height},
                                  {"Border", {image.Border[0], image.Border[1], image.Border[2], image.Border[3]}}});
    }
    writer.AddAsset("SpriteAtlas", atlasName, atlas.dump());
  }
  return true;
}

// Packs the font files as FontFace assets and adds a Font asset that names them. File is required
// and Bold optional: a font "Main" with both gives the faces Main and Main-Bold.
bool AddFonts(const fs::path& dir, const json& recipe, Engine::Content::PackageWriter& writer, std::string& error) {
  for (const auto& font : recipe.value("Fonts", json::array())) {
    if (!font.contains("Name") || !font["Name"].is_string() || !font.contains("File") || !font["File"].is_string()) {
      error = dir.string() + ": a font needs Name and File";
      return false;
    }
    std::string name = font["Name"];
    json description{{"Face", name}};
    for (const char* key : {"File", "Bold"}) {
      if (!font.contains(key)) continue;
      // Fonts come from the system's font packages, so absolute paths are the normal case here.
      fs::path file = font[key].get<std::string>();
      std::vector<uint8_t> bytes;
      // A relative path is taken from the working directory, not the package folder. A file
      // shorter than 12 bytes is reported like an unreadable one.
      if (!ReadBytes(file, bytes) || bytes.size() < 12) {
        error = fmt::format("font {}: cannot read {} (is its Debian package installed? see tools/setup.sh)", name,
                            file.string());
        return false;
      }
      std::string face = std::string(key) == "File" ? name : name + "-Bold";
      writer.AddAsset("FontFace", face, std::move(bytes));
      description[std::string(key) == "File" ? "Face" : "BoldFace"] = face;
    }
    if (font.contains("Fallback")) description["Fallback"] = font["Fallback"];
    writer.AddAsset("Font", name, description.dump());
  }
  return true;
}

// Gets each clip from the first source present: File, then Recipe, then a plain tone built from
// the entry's numbers. A sound with both File and Recipe therefore uses the file. Each clip also
// gets a SoundDefinition, and the package one SoundList if it has any sounds.
bool AddSounds(const fs::path& dir, const json& recipe, Engine::Content::PackageWriter& writer, std::string& error) {
  json list = json::array();
  for (const auto& sound : recipe.value("Sounds", json::array())) {
    if (!sound.contains("Name") || !sound["Name"].is_string()) {
      error = dir.string() + ": a sound needs a Name";
      return false;
    }
    std::string name = sound["Name"];
    std::vector<uint8_t> wav;
    if (sound.contains("File")) {
      fs::path file;
      if (!sound["File"].is_string() || !Inside(dir, sound["File"].get<std::string>(), file) || !ReadBytes(file, wav)) {
        error = dir.string() + ": sound " + name + ": file missing or outside the package";
        return false;
      }
    } else if (sound.contains("Recipe")) {
      std::string why;
      if (!SynthesizeWav(sound["Recipe"], wav, why)) {
        error = dir.string() + ": sound " + name + ": " + why;
        return false;
      }
    } else {
      ToneSpec tone;
      // Passing the current value as the fallback keeps ToneSpec's own default for whatever the
      // recipe leaves out.
      tone.Frequency = sound.value("Frequency", tone.Frequency);
      tone.EndFrequency = sound.value("EndFrequency", tone.EndFrequency);
      tone.Seconds = sound.value("Seconds", tone.Seconds);
      tone.Volume = sound.value("Volume", tone.Volume);
      wav = MakeToneWav(tone);
    }
    if (!writer.AddAsset("Sound", name, std::move(wav))) {
      error = dir.string() + ": sound name " + name + " is invalid or used twice";
      return false;
    }
    // PlayVolume is stored beside the clip and leaves its samples alone, while Volume above goes
    // into making the tone.
    list.push_back({{"Name", name}, {"Volume", sound.value("PlayVolume", 1.0)}});
    // The designer's definition: the clip with its own volume and pitch factors.
    json definition{{"Clip", name}, {"Volume", sound.value("PlayVolume", 1.0)}, {"Pitch", sound.value("Pitch", 1.0)}};
    if (!writer.AddAsset("SoundDefinition", name, definition.dump())) {
      error = dir.string() + ": sound definition " + name + " is used twice";
      return false;
    }
  }
  if (!list.empty()) writer.AddAsset("SoundList", "Sounds", json{{"Sounds", list}}.dump());
  return true;
}

// Every .json file directly in `folder`, packed as `type` under its stem.
bool AddJsonFolder(const fs::path& folder, const std::string& type, Engine::Content::PackageWriter& writer,
                   std::string& error) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    json value;
    if (!ReadJson(file, value, error)) return false;
    if (!value.is_object()) {
      error = file.string() + ": an asset must be a JSON object";
      return false;
    }
    // The parsed value is written back as compact text, so comments and layout in the source file
    // do not reach the package, and reformatting a file does not change its bytes.
    if (!writer.AddAsset(type, file.stem().string(), value.dump())) {
      error = file.string() + ": invalid or duplicate asset name";
      return false;
    }
  }
  return true;
}

}  // namespace

// Reads line by line, remembering the columns of the current table. Until a row with a "file" cell
// is found, each row is tried as the header; after that rows are data, until a line not starting
// with "|" ends the table. An unreadable README adds nothing.
void ReadSpriteTable(const fs::path& readme, json& names, json& borders) {
  std::ifstream in(readme);
  std::string line;
  // Matches only at the start of the cell and takes no minus sign. Text after the fourth number is
  // ignored, and a cell such as "-" simply gives no border.
  static const std::regex fourNumbers(
      R"(^\s*(\d+(?:\.\d+)?)\s*,\s*(\d+(?:\.\d+)?)\s*,\s*(\d+(?:\.\d+)?)\s*,\s*(\d+(?:\.\d+)?))");
  auto split = [](const std::string& row) {
    std::vector<std::string> cells;
    // The leading "|" is dropped so that the first cell is column 0. Backticks and outer spaces go
    // too, so "| `ok.svg` | Ok |" yields "ok.svg" and "Ok".
    std::stringstream s(row.substr(1));
    std::string cell;
    while (std::getline(s, cell, '|')) {
      cell.erase(std::remove(cell.begin(), cell.end(), '`'), cell.end());
      auto first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? std::string() : cell.substr(first, last - first + 1));
    }
    return cells;
  };
  int fileColumn = -1, spriteColumn = -1, borderColumn = -1;
  // Where each of left, bottom, right, top sits among the four numbers.
  int order[4] = {0, 1, 2, 3};
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != '|') {
      fileColumn = spriteColumn = borderColumn = -1;  // a table ended
      continue;
    }
    std::vector<std::string> cells = split(line);
    if (fileColumn < 0) {
      for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        std::string lower = cells[i];
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == "file") fileColumn = i;
        else if (lower == "sprite") spriteColumn = i;
        else if (lower.find("nine-slice") != std::string::npos || lower.find("border") != std::string::npos) {
          borderColumn = i;
          // The header names the order of the four numbers, e.g. "L, R, T, B".
          std::string letters;
          // Letters are taken from the first space on, so that the B of "Border" is not counted as
          // bottom.
          for (char c : cells[i].substr(lower.find_first_of(' ') == std::string::npos ? 0 : lower.find_first_of(' ')))
            if (c == 'L' || c == 'R' || c == 'T' || c == 'B') letters += c;
          if (letters.size() == 4) {
            for (int k = 0; k < 4; ++k) {
              int slot = letters[k] == 'L' ? 0 : letters[k] == 'B' ? 1 : letters[k] == 'R' ? 2 : 3;
              // For "L, R, T, B" order becomes {0, 3, 1, 2}. A cell "10, 20, 30, 40" is then
              // stored as 10, 40, 20, 30: left, bottom, right, top.
              order[slot] = k;
            }
          }
        }
      }
      continue;
    }
    // This also passes over the dashed line under the header, which holds no ".svg".
    if (static_cast<int>(cells.size()) <= fileColumn || cells[fileColumn].find(".svg") == std::string::npos) continue;
    std::string stem = fs::path(cells[fileColumn]).stem().string();
    std::string name = spriteColumn >= 0 && spriteColumn < static_cast<int>(cells.size()) && !cells[spriteColumn].empty()
                           ? cells[spriteColumn]
                           : stem;
    names[stem] = name;
    std::smatch m;
    if (borderColumn >= 0 && borderColumn < static_cast<int>(cells.size()) &&
        std::regex_search(cells[borderColumn], m, fourNumbers)) {
      double v[4] = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
      borders[name] = {v[order[0]], v[order[1]], v[order[2]], v[order[3]]};
    }
  }
}

namespace {
// Declared ahead because BuildPackage calls it before its definition further down.
bool BuildPackageUnchecked(const fs::path& sourceDir, const BuildOptions& options, BuiltPackage& out,
                           std::string& error);
}

bool BuildPackage(const fs::path& sourceDir, const BuildOptions& options, BuiltPackage& out, std::string& error) {
  // A recipe member of the wrong JSON type surfaces as a library exception; report it as the recipe's fault.
  try {
    return BuildPackageUnchecked(sourceDir, options, out, error);
  } catch (const nlohmann::json::exception& e) {
    error = sourceDir.string() + ": package.json: " + e.what();
    return false;
  }
}

namespace {
bool BuildPackageUnchecked(const fs::path& sourceDir, const BuildOptions& options, BuiltPackage& out,
                           std::string& error) {
  // Clears whatever an earlier build left in out. After a failure it may hold the name and
  // dependencies, but Bytes stays empty.
  out = BuiltPackage{};
  out.Name = sourceDir.filename().string();
  if (!Engine::Content::IsValidPackageName(out.Name)) {
    error = "package folder name " + out.Name + " is not a valid package name";
    return false;
  }
  json recipe = json::object();
  // The recipe file is optional. Without it the empty object makes each lookup fall back to its
  // default, and the package can still be filled from the JSON folders.
  if (fs::exists(sourceDir / "package.json") && !ReadJson(sourceDir / "package.json", recipe, error)) return false;
  if (!recipe.is_object()) {
    error = sourceDir.string() + ": package.json must hold a JSON object";
    return false;
  }
  Engine::Content::PackageWriter writer(out.Name);
  for (const auto& dependency : recipe.value("Dependencies", json::array())) {
    // Only the form of the name is checked here. Whether that package exists can be told only once
    // all packages are known, so main does it after building them.
    if (!dependency.is_string() || !Engine::Content::IsValidPackageName(dependency.get<std::string>())) {
      error = out.Name + ": invalid dependency " + dependency.dump();
      return false;
    }
    writer.AddDependency(dependency);
    out.Dependencies.push_back(dependency);
  }

  std::vector<SpriteImage> images;
  if (!AddSprites(sourceDir, recipe, options, images, error)) return false;
  out.SpriteCount = images.size();
  if (!AddAtlases(out.Name, images, writer, error)) return false;
  if (!AddFonts(sourceDir, recipe, writer, error)) return false;
  if (!AddSounds(sourceDir, recipe, writer, error)) return false;
  {
    std::set<std::string> spriteNames;
    for (const auto& image : images) spriteNames.insert(image.Name);
    if (!AddSkeletons(sourceDir, spriteNames, writer, error)) return false;
  }

  if (fs::is_directory(sourceDir / "definitions")) {
    std::vector<fs::path> typeFolders;
    // Each folder's name becomes the asset type of the files in it; files lying directly in
    // definitions are not packed.
    for (const auto& entry : fs::directory_iterator(sourceDir / "definitions"))
      if (entry.is_directory()) typeFolders.push_back(entry.path());
    std::sort(typeFolders.begin(), typeFolders.end());
    for (const auto& folder : typeFolders)
      if (!AddJsonFolder(folder, folder.filename().string(), writer, error)) return false;
  }
  if (fs::is_directory(sourceDir / "templates") && !AddJsonFolder(sourceDir / "templates", "Template", writer, error))
    return false;
  out.Bytes = writer.Serialize();
  return true;
}

}  // namespace

}  // namespace ContentTool
