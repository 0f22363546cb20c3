// vidhouse-room-template: writes the games page's room template from the
// room builder, keeping the template's authored figure places and paths.
//
//   vidhouse-room-template [--packages DIR] [--template FILE] [--check]
//
// DIR holds the built content packages (the sprites are named from the
// "common" package); FILE is the template, read for its figures and then
// written. With --check nothing is written: the exit code says whether the
// file is what the builder makes.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/content/content_package.h"
#include "engine/core/device.h"
#include "engine/ui/register_ui_components.h"
#include "presentation/room_paths.h"
#include "screens/screen_components.h"
#include "tools/room_template/room_template_writer.h"
#include "toolkit/ui/register_toolkit_ui_components.h"

namespace fs = std::filesystem;

namespace {

fs::path DefaultPackages() {
  std::error_code ec;
  // build/<preset>/tools/room_template/<this program>
  fs::path build = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path().parent_path();
  return build / "content-out" / Engine::Device::AppVersion() / Engine::Device::PlatformName();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path packages = DefaultPackages();
  fs::path file = fs::path(VIDHOUSE_SOURCE_DIR) / "content/packages/main-generators/templates/Generator.json";
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--packages" && i + 1 < argc) packages = argv[++i];
    else if (arg == "--template" && i + 1 < argc) file = argv[++i];
    else if (arg == "--check") check = true;
    else {
      std::cerr << "usage: vidhouse-room-template [--packages DIR] [--template FILE] [--check]\n";
      return 2;
    }
  }

  Engine::RegisterUiComponents();
  Scripts::Orrindale::RegisterToolkitUiComponents();
  Scripts::UI::RegisterScreenComponents();
  Scripts::RegisterRoomComponents();  // the walkers' path points
  std::string error;
  auto common = Engine::Content::ContentPackage::FromFile(packages / "common", error);
  if (!common || !common->RegisterSpritesAndFonts()) {
    std::cerr << "cannot load the common package from " << packages << ": " << error << " (has the content build run?)\n";
    return 1;
  }
  Engine::Content::LoadedPackages::Add(common);

  nlohmann::ordered_json authored;
  std::string current;
  if (std::ifstream in(file); in) {
    std::stringstream text;
    text << in.rdbuf();
    current = text.str();
    authored = nlohmann::ordered_json::parse(current, nullptr, /*allow_exceptions=*/false);
    if (authored.is_discarded()) {
      std::cerr << file << " is not JSON\n";
      return 1;
    }
  }
  RoomTemplate::Written written = RoomTemplate::Write(authored.is_object() ? &authored : nullptr);
  for (const std::string& e : written.Errors) std::cerr << "error: " << e << "\n";
  if (!written.Errors.empty()) return 1;
  const std::string text = RoomTemplate::FileText(written.Json);
  if (check) {
    if (text == current) return 0;
    std::cerr << file << " differs from what the room builder makes: run vidhouse-room-template to rewrite it\n";
    return 1;
  }
  std::ofstream out(file);
  out << text;
  if (!out) {
    std::cerr << "cannot write " << file << "\n";
    return 1;
  }
  std::cout << "wrote " << file << "\n";
  return 0;
}
