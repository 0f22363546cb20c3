#pragma once
// A loaded content package: assets by type and name. Sprites, fonts and
// typed definitions are decoded on first use and kept for the package's life;
// templates load into detached scene-object trees that Scene::Instantiate copies.
//
// Typed definitions are VH_FIELDS records with a static AssetType naming the
// package asset type ("CurrencyDefinition"); their JSON is read with the
// field reader, so sprite fields name sprites and template fields name templates.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/package_file.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/fields/json_fields.h"
#include "engine/ui/font.h"
#include "engine/ui/sprite.h"

namespace Engine::Content {

class ContentPackage : public std::enable_shared_from_this<ContentPackage> {
 public:
  // Nullptr with `error` set when the bytes are not a well-formed package.
  static std::shared_ptr<ContentPackage> FromBytes(std::vector<uint8_t> bytes, std::string& error);
  static std::shared_ptr<ContentPackage> FromFile(const std::filesystem::path& path, std::string& error);

  const std::string& Name() const { return file_.Name(); }
  const PackageFile& File() const { return file_; }
  bool Contains(std::string_view type, std::string_view name) const { return file_.Find(type, name) != nullptr; }
  // Names of every asset of `type`, in package order.
  std::vector<std::string> AssetNames(std::string_view type) const;
  // Raw bytes of an asset (sounds, skeleton data); empty view when absent.
  std::string_view RawAsset(std::string_view type, std::string_view name) const;

  // Registers the package's atlases, their sprites (and fonts) with the sprite
  // and font libraries; an atlas's pixels are decoded when first drawn. Runs
  // once; later calls return the first result.
  bool RegisterSpritesAndFonts();
  const std::vector<SpriteAtlasPtr>& Atlases() const { return atlases_; }
  SpriteAtlasPtr FindAtlas(std::string_view name);
  FontPtr FindFont(std::string_view name);

  // A typed definition by asset name; nullptr (logged) when absent or malformed.
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view name);
  // Every definition of type T, in package order, with its asset name.
  template <class T>
  std::vector<std::pair<std::string, std::shared_ptr<T>>> LoadAllAssets();
  // The first definition of type T, or nullptr.
  template <class T>
  std::shared_ptr<T> LoadFirstAsset();

  // A template by name (nested templates are looked up in this package, then
  // in the other loaded packages). Nullptr, with the reason logged, when it
  // cannot be built.
  std::shared_ptr<const SceneObject> LoadTemplate(std::string_view name);

  // Loads everything into memory: sprites, fonts, templates (the "common"
  // package at the end of start-up). False when any asset failed.
  bool LoadAllAssets();

 private:
  friend class TemplateBuilder;
  const nlohmann::json* AssetJson(std::string_view type, std::string_view name);
  Texture::Decoder DecodeLater(std::string_view png) const;

  PackageFile file_;
  bool spritesRegistered_ = false;
  bool spritesOk_ = true;
  std::vector<SpriteAtlasPtr> atlases_;
  std::map<std::string, FontPtr, std::less<>> fonts_;
  std::map<std::pair<std::string, std::string>, nlohmann::json> json_;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> definitions_;
  std::map<std::string, std::shared_ptr<const SceneObject>, std::less<>> templates_;
  std::vector<std::string> templatesLoading_;  // cycle guard
};

template <class T>
std::shared_ptr<T> ContentPackage::LoadAsset(std::string_view name) {
  const std::string type(T::AssetType);
  auto key = std::make_pair(type, std::string(name));
  if (auto it = definitions_.find(key); it != definitions_.end()) return std::static_pointer_cast<T>(it->second);
  const nlohmann::json* json = AssetJson(type, name);
  if (!json) return nullptr;
  RegisterSpritesAndFonts();  // sprite fields name this package's sprites
  auto value = std::make_shared<T>();
  Fields::ReadContext ctx;
  ctx.What = fmt::format("{} '{}' of package `{}`", type, name, Name());
  Fields::FromJson(*json, *value, ctx);
  if (ctx.Errors > 0) return nullptr;  // the reader logged each problem
  definitions_[key] = value;
  return value;
}

template <class T>
std::vector<std::pair<std::string, std::shared_ptr<T>>> ContentPackage::LoadAllAssets() {
  std::vector<std::pair<std::string, std::shared_ptr<T>>> out;
  for (const auto& name : AssetNames(T::AssetType))
    if (auto value = LoadAsset<T>(name)) out.emplace_back(name, std::move(value));
  return out;
}

template <class T>
std::shared_ptr<T> ContentPackage::LoadFirstAsset() {
  for (const auto& name : AssetNames(T::AssetType))
    if (auto value = LoadAsset<T>(name)) return value;
  return nullptr;
}

using ContentPackagePtr = std::shared_ptr<ContentPackage>;

// Every package loaded in this run, for lookups across packages and the one
// unload-all of a game reload. Main thread only.
class LoadedPackages {
 public:
  static void Add(ContentPackagePtr package);
  static ContentPackagePtr Find(std::string_view name);
  static std::vector<ContentPackagePtr> All();
  // A template from any loaded package ("name", or "package/name").
  static std::shared_ptr<const SceneObject> FindTemplate(std::string_view name);
  // An atlas from any loaded package (late binding of sprite atlases).
  static SpriteAtlasPtr FindAtlas(std::string_view name);
  // A typed definition from the first loaded package that holds one of that name.
  template <class T>
  static std::shared_ptr<T> FindAsset(std::string_view name) {
    for (const auto& package : All())
      if (package->Contains(T::AssetType, name)) return package->template LoadAsset<T>(name);
    return nullptr;
  }
  // Forgets every package and every sprite and font they registered.
  static void UnloadAll();
};

// A template field of a definition (HouseDefinition.BackgroundTemplate): the
// template's name, resolved against the loaded packages when first asked.
struct TemplateRef {
  std::string Name;
  std::shared_ptr<const SceneObject> Get() const;
  explicit operator bool() const { return !Name.empty(); }
};

}  // namespace Engine::Content

namespace Engine::Fields {
template <>
struct Codec<Content::TemplateRef> {
  static bool Read(const Json& j, Content::TemplateRef& out, ReadContext& ctx, std::string_view path);
  static void Write(const Content::TemplateRef& v, Json& out, const WriteOptions&);
};
}  // namespace Engine::Fields
