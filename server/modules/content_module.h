#pragma once
// The content server: the built content packages (ServerSettings.ContentFolder,
// laid out <app version>/<platform>/<package>) as plain downloads under
// /content/..., and the storage service's bucket listing at
// /?list-type=2&prefix=content/<version>/<platform> (ListObjectsV2 XML, in
// pages of at most max-keys entries). Nothing outside the content folder is
// ever read or listed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/server_module.h"

namespace Server {

class ContentModule final : public ServerModule {
 public:
  static constexpr std::string_view UrlPrefix = "/content/";
  static constexpr int MaxKeysLimit = 1000;

  std::string_view Name() const override { return "content"; }
  void Register(ModuleRegistry& registry) override;

  // The handlers, callable without a running server.
  static void ServeFile(const ServerSettings& settings, const HttpRequest& request, HttpResponse& response);
  static void ServeListing(const ServerSettings& settings, const HttpRequest& request, HttpResponse& response);
};

}  // namespace Server
