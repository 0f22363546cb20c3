/*
 * Reports facts about the machine and the build, and holds a few switches that callers can set.
 * The values that can change live in one static DeviceState without a lock. The id is loaded or
 * made on the first Id call, stored through DataFolder and cached until ResetForTests, so the data
 * folder must be chosen before that call.
 */
#include "engine/core/device.h"

#include <sys/utsname.h>

#include <fstream>
#include <random>

#include <fmt/format.h>

#include "engine/core/data_folder.h"
#include "engine/core/log.h"

#ifndef VIDHOUSE_APP_VERSION
#define VIDHOUSE_APP_VERSION "0.0.0"
#endif
#ifndef VIDHOUSE_GIT_HASH
#define VIDHOUSE_GIT_HASH ""
#endif
#ifndef VIDHOUSE_PLATFORM
#define VIDHOUSE_PLATFORM "Linux"
#endif

namespace Engine {
namespace {

struct DeviceState {
  std::string Id;
  std::string AppVersion = VIDHOUSE_APP_VERSION;
  bool Debug = false;
  // A stored flag, true until a caller changes it; the network is not probed.
  bool Reachable = true;
};

DeviceState& State() {
  static DeviceState s;
  return s;
}

// Accepts just the form NewId writes: 32 lower-case hex digits. Upper case is refused, which makes
// LoadOrCreateId replace the id.
bool IsHexId(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string NewId() {
  std::random_device rd;
  // Each 32-bit value is padded to eight digits, and 4 x 8 gives the 32 that IsHexId demands.
  // Unpadded, 0x1f would give two digits and the stored id would be rejected on the next run.
  return fmt::format("{:08x}{:08x}{:08x}{:08x}", rd(), rd(), rd(), rd());
}

std::string LoadOrCreateId() {
  const auto path = DataFolder::File("device-id");
  std::ifstream in(path);
  std::string id;
  if (in && std::getline(in, id) && IsHexId(id)) return id;
  id = NewId();
  std::ofstream out(path, std::ios::trunc);
  out << id << "\n";
  if (!out) Log::Warning("Could not store the device id; a new one will be made next run");
  return id;
}

}  // namespace

const std::string& Device::Id() {
  std::string& id = State().Id;
  // An empty string means not loaded yet.
  if (id.empty()) id = LoadOrCreateId();
  return id;
}

std::string Device::Model() { return "Desktop"; }

std::string Device::OperatingSystem() {
  utsname u{};
  if (uname(&u) != 0) return "Linux";
  return fmt::format("{} {}", u.sysname, u.release);
}

std::string Device::BuildHash() { return VIDHOUSE_GIT_HASH; }

std::string Device::AppVersion() { return State().AppVersion; }
void Device::SetAppVersion(std::string version) { State().AppVersion = std::move(version); }
std::string Device::PlatformName() { return VIDHOUSE_PLATFORM; }
bool Device::IsDebugBuild() { return State().Debug; }
void Device::SetDebugBuild(bool debug) { State().Debug = debug; }
bool Device::InternetReachable() { return State().Reachable; }
void Device::SetInternetReachable(bool reachable) { State().Reachable = reachable; }
void Device::ResetForTests() { State().Id.clear(); }

}  // namespace Engine
