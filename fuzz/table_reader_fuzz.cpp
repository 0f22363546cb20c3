// Configuration tables arrive from the backend and the device cache. The
// first byte picks which table the rest of the input stands for; the parse
// must report bad text, never crash on it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "backend/config/config_loader.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto& keys = Scripts::Configs::TitleDataKeys();
  const size_t pick = data[0] % (keys.size() + 1);  // the last choice is the creator stats
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::map<std::string, std::string> tables;
  for (const auto& key : keys) tables[key] = "[]";
  Scripts::Configs::ConfigLoadInput input;
  input.AllConfigs = &tables;
  input.AppVersion = "1.0.0";
  if (pick == keys.size())
    input.YoutubeStats = text;
  else
    tables[keys[pick]] = text;
  Scripts::Configs::ConfigTables parsed;
  Scripts::Configs::LoadConfigTables(parsed, input);
  return 0;
}
