/*
 * Keeps named checks in one shared list and runs them on demand. IsReady stops at the first
 * failing check and stores its name for LastChecked. NotReady runs the whole list and leaves that
 * stored name alone.
 */
#include "core/loading_blockers.h"

#include "toolkit/orr_assert.h"

namespace Scripts {
namespace {

struct Registry {
  std::vector<std::pair<std::string, LoadingBlockers::Check>> Loaders;
  std::string LastChecked;
};

// The function-local static is built on first use, so a registration made during another source
// file's static initialization still finds a live list.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

}  // namespace

void LoadingBlockers::RegisterLoader(std::string name, Check check) {
  auto& loaders = TheRegistry().Loaders;
  for (auto& [existing, existingCheck] : loaders) {
    if (existing == name) {
      Orrindale::Orr::Assert(false, "Loading blocker registered twice: " + name);
      existingCheck = std::move(check);
      return;
    }
  }
  loaders.emplace_back(std::move(name), std::move(check));
}

bool LoadingBlockers::IsReady() {
  for (const auto& [name, check] : TheRegistry().Loaders) {
    // Calling an empty std::function throws, so a blocker without a check counts as not ready.
    if (!check || !check()) {
      TheRegistry().LastChecked = name;
      return false;
    }
  }
  return true;
}

const std::string& LoadingBlockers::LastChecked() { return TheRegistry().LastChecked; }

std::vector<std::string> LoadingBlockers::NotReady() {
  std::vector<std::string> names;
  for (const auto& [name, check] : TheRegistry().Loaders)
    if (!check || !check()) names.push_back(name);
  return names;
}

void LoadingBlockers::Clear() {
  TheRegistry().Loaders.clear();
  TheRegistry().LastChecked.clear();
}

const std::vector<std::pair<std::string, LoadingBlockers::Check>>& LoadingBlockers::AllLoaders() {
  return TheRegistry().Loaders;
}

}  // namespace Scripts
