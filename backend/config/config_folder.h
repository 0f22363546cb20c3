#pragma once
// The configuration as it is kept on disk (content/config/): the title data
// in title_data.json and one JSON file per table under tables/ (and, for the
// staged version, under staged/). The local backend serves it; tests and
// tools read the sample game's configuration through it.
#include <filesystem>
#include <map>
#include <string>

namespace Scripts::Configs {

struct ConfigFolder {
  // Title data key -> text (a member that is not a text is kept as its JSON).
  std::map<std::string, std::string> TitleData;
  // Table key -> JSON text, for the live version (tables/).
  std::map<std::string, std::string> Tables;
  // Table key -> JSON text of the staged version (staged/), when the folder has one.
  std::map<std::string, std::string> StagedTables;
};

// False (logged) when the folder or its title data cannot be read. Only files
// named like a table key are taken; anything else in the folders is ignored.
bool ReadConfigFolder(const std::filesystem::path& folder, ConfigFolder& out);

}  // namespace Scripts::Configs
