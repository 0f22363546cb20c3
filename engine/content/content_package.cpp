/*
 * Turns a parsed package file into usable objects on demand, keeping successful results in maps so
 * that a second request returns the same object. A request runs from asset name to raw bytes to
 * cached JSON, then to an atlas, a font or a template tree; templates first make sure that the
 * sprites and fonts are registered. Packages built here stay unknown to lookups by name until they
 * are added to the process-wide list. That list's order decides which package answers an
 * unqualified name.
 */
#include "engine/content/content_package.h"

#include <algorithm>

#include "engine/content/png_decode.h"
#include "engine/content/template_builder.h"

#include "engine/core/bounded_json.h"

namespace Engine::Content {
namespace {

// A function-local static is constructed on the first call, so no other static initialiser can see
// it too early. The vector keeps the order of adding, which is also the search order.
std::vector<ContentPackagePtr>& Loaded() {
  static std::vector<ContentPackagePtr> packages;
  return packages;
}

}  // namespace

std::shared_ptr<ContentPackage> ContentPackage::FromBytes(std::vector<uint8_t> bytes, std::string& error) {
  auto package = std::make_shared<ContentPackage>();
  if (!package->file_.Parse(std::move(bytes), error)) return nullptr;
  return package;
}

std::shared_ptr<ContentPackage> ContentPackage::FromFile(const std::filesystem::path& path, std::string& error) {
  auto package = std::make_shared<ContentPackage>();
  if (!package->file_.ReadFile(path, error)) return nullptr;
  return package;
}

std::vector<std::string> ContentPackage::AssetNames(std::string_view type) const {
  std::vector<std::string> names;
  for (const auto& e : file_.Entries())
    if (e.Type == type) names.push_back(e.Name);
  return names;
}

// An absent asset and one of zero bytes both give an empty view, and the callers here treat both
// as missing. The view points into the file's bytes and owns nothing.
std::string_view ContentPackage::RawAsset(std::string_view type, std::string_view name) const {
  const PackageEntry* entry = file_.Find(type, name);
  return entry ? file_.Bytes(*entry) : std::string_view();
}

// Callers keep the returned pointer while more assets are parsed. That works because inserting
// into a std::map never moves its existing nodes; a container that relocates its values would
// leave a template build with dangling JSON. Failures are not cached, so a malformed asset is
// parsed and logged again at each request, while an absent one returns null silently.
const nlohmann::json* ContentPackage::AssetJson(std::string_view type, std::string_view name) {
  auto key = std::make_pair(std::string(type), std::string(name));
  if (auto it = json_.find(key); it != json_.end()) return &it->second;
  const PackageEntry* entry = file_.Find(type, name);
  if (!entry) return nullptr;
  auto json = BoundedJson::Parse(file_.Bytes(*entry));
  if (json.is_discarded() || !json.is_object()) {
    Log::ErrorF("Content package `{}`: {} '{}' is not a JSON object", Name(), type, name);
    return nullptr;
  }
  return &(json_[key] = std::move(json));
}

// An atlas's pixels are decoded when it is first drawn (24 MB for the common
// package's two sheets, most of a start-up's work, and never needed headless).
// The decoder shares the file's bytes, so it works after the package is gone.
Texture::Decoder ContentPackage::DecodeLater(std::string_view png) const {
  // `png` is only a view, so it must lie inside this package's file bytes; the captured shared
  // pointer is what keeps it valid. The name is captured by value because the log line may be
  // written after the package has been destroyed.
  return [bytes = file_.SharedFileBytes(), png, package = Name()](std::vector<uint8_t>& rgba) {
    int width = 0, height = 0;
    std::string error;
    if (DecodePng(png, width, height, rgba, error)) return true;
    Log::ErrorF("Content package `{}`: a texture cannot be decoded: {}", package, error);
    return false;
  };
}

bool ContentPackage::RegisterSpritesAndFonts() {
  if (spritesRegistered_) return spritesOk_;
  // Set before the dependencies are visited, so packages that depend on each other end the
  // recursion: A calls B, B calls A, and A returns at once. A dependency that is not loaded at
  // this moment is skipped and not revisited later.
  spritesRegistered_ = true;
  // Definitions and templates name the sprites of the packages they depend on too.
  for (const auto& dependency : file_.Dependencies())
    if (auto package = LoadedPackages::Find(dependency); package && package.get() != this)
      package->RegisterSpritesAndFonts();
  for (const auto& atlasName : AssetNames("SpriteAtlas")) {
    const nlohmann::json* json = AssetJson("SpriteAtlas", atlasName);
    if (!json || !json->contains("Texture") || !(*json)["Texture"].is_string() || !json->contains("Sprites") ||
        !(*json)["Sprites"].is_array()) {
      Log::ErrorF("Content package `{}`: atlas '{}' is malformed", Name(), atlasName);
      spritesOk_ = false;
      continue;
    }
    std::string textureName = (*json)["Texture"];
    std::string_view png = RawAsset("Texture", textureName);
    int width = 0, height = 0;
    std::string error;
    // Only the PNG header is read here, since sprite regions need the size for their check but not
    // the pixels. The empty test comes first so that the log can say "missing" when there is no
    // decoder error to show.
    if (png.empty() || !ReadPngSize(png, width, height, error)) {
      Log::ErrorF("Content package `{}`: texture '{}' cannot be read: {}", Name(), textureName,
                  png.empty() ? "missing" : error);
      spritesOk_ = false;
      continue;
    }
    std::shared_ptr<const Texture> texture = Texture::Deferred(textureName, width, height, DecodeLater(png));
    auto atlas = std::make_shared<SpriteAtlas>(atlasName);
    for (const auto& s : (*json)["Sprites"]) {
      auto sprite = std::make_shared<Sprite>();
      sprite->Name = s.value("Name", std::string());
      sprite->Tex = texture;
      sprite->Region = PixelRect{s.value("X", 0), s.value("Y", 0), s.value("Width", 0), s.value("Height", 0)};
      const auto& r = sprite->Region;
      // A region outside its texture would read past the pixels when drawn.
      if (sprite->Name.empty() || r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.X + r.Width > width ||
          r.Y + r.Height > height) {
        // In a texture 256 wide, a sprite at X 200 with width 56 fits (200 + 56 = 256) and one
        // with width 57 is dropped. A sprite without a name ends here too. The atlas keeps its
        // other sprites, but the overall result becomes false.
        Log::ErrorF("Content package `{}`: atlas '{}' holds a sprite outside its texture", Name(), atlasName);
        spritesOk_ = false;
        continue;
      }
      if (auto b = s.find("Border"); b != s.end() && b->is_array() && b->size() == 4)
        sprite->Border = SpriteBorder{(*b)[0].get<float>(), (*b)[1].get<float>(), (*b)[2].get<float>(),
                                      (*b)[3].get<float>()};
      if (auto p = s.find("Pivot"); p != s.end() && p->is_array() && p->size() == 2)
        sprite->Pivot = Vector2{(*p)[0].get<float>(), (*p)[1].get<float>()};
      atlas->Add(std::move(sprite));
    }
    atlases_.push_back(atlas);
    SpriteLibrary::RegisterAtlas(atlas);
  }
  for (const auto& fontName : AssetNames("Font")) FindFont(fontName);
  return spritesOk_;
}

// Registration fills `atlases_`, so it has to run before the search.
SpriteAtlasPtr ContentPackage::FindAtlas(std::string_view name) {
  RegisterSpritesAndFonts();
  for (const auto& atlas : atlases_)
    if (atlas->Name() == name) return atlas;
  return nullptr;
}

// The package's own cache is searched first; otherwise the font is built, its fallback is resolved
// recursively, and the result is registered with the font library.
FontPtr ContentPackage::FindFont(std::string_view name) {
  if (auto it = fonts_.find(name); it != fonts_.end()) return it->second;
  const nlohmann::json* json = AssetJson("Font", name);
  if (!json) return nullptr;
  // Copies the face out of the package, so the font's data does not depend on the file's bytes.
  // Null covers a missing key, a value that is not text, and an absent or empty asset; only "Face"
  // is required.
  auto bytesOf = [&](const char* key) -> std::shared_ptr<const std::vector<uint8_t>> {
    if (!json->contains(key) || !(*json)[key].is_string()) return nullptr;
    std::string_view raw = RawAsset("FontFace", (*json)[key].get<std::string>());
    if (raw.empty()) return nullptr;
    return std::make_shared<const std::vector<uint8_t>>(raw.begin(), raw.end());
  };
  fonts_[std::string(name)] = nullptr;  // a fallback chain that loops ends here
  Font font;
  font.Name = std::string(name);
  font.Data = bytesOf("Face");
  font.BoldData = bytesOf("BoldFace");
  if (!font.Data) {
    Log::ErrorF("Content package `{}`: font '{}' has no face", Name(), name);
    // Removes the null placeholder, so a later request tries again and logs the reason instead of
    // quietly finding null.
    fonts_.erase(std::string(name));
    return nullptr;
  }
  if (json->contains("Fallback") && (*json)["Fallback"].is_string()) {
    std::string fallback = (*json)["Fallback"];
    FontPtr fallbackFont = FindFont(fallback);
    // This package's font wins over one of the same name in the library. If A falls back to B and
    // B to A, the inner lookup of A finds the null placeholder, so B asks the library for A
    // instead of recursing.
    font.Fallback = fallbackFont ? fallbackFont : FontLibrary::Find(fallback);
  }
  FontPtr registered = FontLibrary::Register(std::move(font));
  fonts_[std::string(name)] = registered;
  return registered;
}

std::shared_ptr<const SceneObject> ContentPackage::LoadTemplate(std::string_view name) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  // The list holds the names being built right now, outermost first. If A contains B and B
  // contains A, the second request for A stops here, which fails B and then A. Each package has
  // its own list, so a loop through another package is caught when it returns to this one.
  if (std::find(templatesLoading_.begin(), templatesLoading_.end(), name) != templatesLoading_.end()) {
    Log::ErrorF("Content package `{}`: template '{}' contains itself", Name(), name);
    return nullptr;
  }
  const nlohmann::json* json = AssetJson("Template", name);
  if (!json) {
    // A malformed asset was already logged by AssetJson, so only a missing one is reported here.
    if (!Contains("Template", name)) Log::ErrorF("Content package `{}` has no template '{}'", Name(), name);
    return nullptr;
  }
  RegisterSpritesAndFonts();
  templatesLoading_.emplace_back(name);
  TemplateBuilder builder(*this, std::string(name));
  std::shared_ptr<const SceneObject> built = builder.Build(*json);
  // Nested loads push and pop in pairs, so the last element is this template's name again. Only a
  // successful build is cached below.
  templatesLoading_.pop_back();
  if (built) templates_[std::string(name)] = built;
  return built;
}

bool ContentPackage::LoadAllAssets() {
  bool ok = RegisterSpritesAndFonts();
  // The load stands before `&& ok` so that it still runs after an earlier failure; swapped, the
  // first failure would skip the remaining templates.
  for (const auto& name : AssetNames("Template")) ok = LoadTemplate(name) != nullptr && ok;
  return ok;
}

// The package must not be null. One of the same name is replaced, and the new one goes to the end
// of the search order. The old object lives on for as long as someone else holds it.
void LoadedPackages::Add(ContentPackagePtr package) {
  auto& all = Loaded();
  std::erase_if(all, [&](const ContentPackagePtr& p) { return p->Name() == package->Name(); });
  all.push_back(std::move(package));
}

ContentPackagePtr LoadedPackages::Find(std::string_view name) {
  for (const auto& p : Loaded())
    if (p->Name() == name) return p;
  return nullptr;
}

// Returns a copy of the list, so a caller can loop over it while packages are added or unloaded.
std::vector<ContentPackagePtr> LoadedPackages::All() { return Loaded(); }

std::shared_ptr<const SceneObject> LoadedPackages::FindTemplate(std::string_view name) {
  // "common/Button" asks package "common" for "Button". Asset names cannot contain '/', so a slash
  // can only be the separator. Without one, the first package that contains the name decides, even
  // if its template then fails to build.
  if (auto slash = name.find('/'); slash != std::string_view::npos) {
    auto package = Find(name.substr(0, slash));
    return package ? package->LoadTemplate(name.substr(slash + 1)) : nullptr;
  }
  for (const auto& p : Loaded())
    if (p->Contains("Template", name)) return p->LoadTemplate(name);
  return nullptr;
}

SpriteAtlasPtr LoadedPackages::FindAtlas(std::string_view name) {
  for (const auto& p : Loaded())
    if (p->Contains("SpriteAtlas", name)) return p->FindAtlas(name);
  return nullptr;
}

void LoadedPackages::UnloadAll() {
  Loaded().clear();
  SpriteLibrary::Clear();
  FontLibrary::Clear();
}

// Looks the name up at each call and keeps no pointer, so after a reload it finds the newly loaded
// template.
std::shared_ptr<const SceneObject> TemplateRef::Get() const {
  return Name.empty() ? nullptr : LoadedPackages::FindTemplate(Name);
}

}  // namespace Engine::Content

namespace Engine::Fields {

// Only the JSON type is checked; whether the template exists shows when Get is called. On an error
// `out` keeps its old value.
bool Codec<Content::TemplateRef>::Read(const Json& j, Content::TemplateRef& out, ReadContext& ctx,
                                       std::string_view path) {
  if (j.is_null()) {
    out.Name.clear();
    return true;
  }
  if (!j.is_string()) {
    ctx.Fail(path, "expected a template name");
    return false;
  }
  out.Name = j.get<std::string>();
  return true;
}

// An empty name is written as null, which Read turns back into an empty name.
void Codec<Content::TemplateRef>::Write(const Content::TemplateRef& v, Json& out, const WriteOptions&) {
  out = v.Name.empty() ? Json(nullptr) : Json(v.Name);
}

}  // namespace Engine::Fields
