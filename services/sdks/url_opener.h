#pragma once
// Stand-in for the platform's URL opener (store pages, mail links). A desktop
// build has no mail program to hand a link to, so links are kept (the latest
// few) and logged in short.
#include <string>
#include <vector>

namespace Orrindale::Sdk {

class UrlOpener {
 public:
  static constexpr size_t Capacity = 32;
  static void Open(const std::string& url);
  static std::vector<std::string> Opened();
  static void Clear();
};

}  // namespace Orrindale::Sdk
