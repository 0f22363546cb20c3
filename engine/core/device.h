#pragma once
// Facts about this device and build.
#include <string>

namespace Engine {

class Device {
 public:
  // Generated once (128 random bits as hex) and kept in the data folder.
  static const std::string& Id();
  static std::string Model();
  static std::string OperatingSystem();
  static std::string AppVersion();
  // The commit the game was built from ("" when unknown).
  static std::string BuildHash();
  static void SetAppVersion(std::string version);  // tests and the update gate
  static std::string PlatformName();
  static bool IsEditor() { return false; }
  // A debug build selects the staged configuration; off unless asked for.
  static bool IsDebugBuild();
  static void SetDebugBuild(bool debug);
  // Internet reachability as the game sees it (tests switch it off).
  static bool InternetReachable();
  static void SetInternetReachable(bool reachable);
  // Forgets the cached id (tests that change the data folder).
  static void ResetForTests();
};

}  // namespace Engine
