// vidhouse-content: packs content/packages/<name>/ into content packages and a
// manifest package under <out>/<version>/<platform>/.
//
//   vidhouse-content --source content/packages --out build/dev/content-out
//                    --version 1.0.0 --platform Linux
//                    --icons build/npm-icons --icons-map tools/icons/icons.json
//
// A package file is rewritten only when its bytes change, so the manifest hash
// of an unchanged package stays the same between builds and caches stay warm.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content/package_file.h"
#include "engine/core/file_io.h"
#include "tools/content/content_builder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "vidhouse-content: %s\n", message.c_str());
  return 1;
}

bool SameBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != bytes.size()) return false;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> old(bytes.size());
  in.read(reinterpret_cast<char*>(old.data()), static_cast<std::streamsize>(old.size()));
  return in && old == bytes;
}

bool WriteIfChanged(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  if (SameBytes(path, bytes)) return true;
  return Engine::WriteFileAtomically(path, bytes, error);
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    if (!key.starts_with("--")) return Fail("unexpected argument " + key);
    args[key.substr(2)] = argv[i + 1];
  }
  for (const char* required : {"source", "out", "version", "platform"})
    if (!args.count(required)) return Fail(fmt::format("missing --{}", required));
  const std::string version = args["version"], platform = args["platform"];
  // Both become folder names on the content server.
  if (!Engine::Content::IsValidPackageName(version) || !Engine::Content::IsValidPackageName(platform))
    return Fail("version and platform must be plain names");

  ContentTool::BuildOptions options;
  if (args.count("icons")) options.IconsRoot = args["icons"];
  if (args.count("icons-map")) {
    std::ifstream in(args["icons-map"]);
    options.IconsMap = json::parse(in, nullptr, false, true);
    if (options.IconsMap.is_discarded()) return Fail(args["icons-map"] + " is not valid JSON");
  }

  const fs::path source = args["source"];
  const fs::path out = fs::path(args["out"]) / version / platform;
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) return Fail("cannot create " + out.string() + ": " + ec.message());

  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(source, ec))
    if (entry.is_directory()) folders.push_back(entry.path());
  if (ec) return Fail("cannot list " + source.string() + ": " + ec.message());
  std::sort(folders.begin(), folders.end());

  json manifest{{"Version", version}, {"Platform", platform}, {"Packages", json::array()}};
  std::set<std::string> written;
  for (const auto& folder : folders) {
    ContentTool::BuiltPackage package;
    std::string error;
    if (!ContentTool::BuildPackage(folder, options, package, error)) return Fail(error);
    // The game's size check skips listing keys that end in the platform name
    // (the manifest package); a package named so would never be counted.
    if (package.Name.ends_with(platform))
      return Fail("package " + package.Name + ": a package name may not end in the platform name (" + platform + ")");
    if (!WriteIfChanged(out / package.Name, package.Bytes, error)) return Fail(error);
    written.insert(package.Name);
    manifest["Packages"].push_back({{"Name", package.Name},
                                    {"Hash", Engine::Content::HashBytes(package.Bytes)},
                                    {"Size", package.Bytes.size()},
                                    {"Dependencies", package.Dependencies}});
    std::printf("vidhouse-content: %s: %zu bytes, %zu sprites\n", package.Name.c_str(), package.Bytes.size(),
                package.SpriteCount);
  }
  for (const auto& p : manifest["Packages"])
    for (const auto& d : p["Dependencies"])
      if (!written.count(d.get<std::string>()))
        return Fail(fmt::format("package {} depends on {}, which does not exist", p["Name"].get<std::string>(),
                                d.get<std::string>()));

  // The manifest is itself a package, named after the platform.
  Engine::Content::PackageWriter manifestPackage(platform);
  manifestPackage.AddAsset("Manifest", "manifest", manifest.dump(2));
  std::string error;
  if (!WriteIfChanged(out / platform, manifestPackage.Serialize(), error)) return Fail(error);
  written.insert(platform);

  // Packages removed from content/ must not linger on the content server.
  for (const auto& entry : fs::directory_iterator(out, ec))
    if (entry.is_regular_file() && !written.count(entry.path().filename().string())) fs::remove(entry.path(), ec);
  return 0;
}
