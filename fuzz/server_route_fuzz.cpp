// The server's plain routes (the content packages and their bucket listing)
// with any request line: "<METHOD> <path>?<query>\n<body>". A route answers
// every request, and never with a file from outside the content folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "fuzz/registry_harness.h"

namespace {

void AddQuery(Server::HttpRequest& request, std::string_view query) {
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const size_t eq = pair.find('=');
    request.Query.emplace(std::string(pair.substr(0, eq)), eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1)));
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);
  FuzzSupport::RegistryHarness::Get();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view line = input.substr(0, newline);
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return 0;
  Server::HttpRequest request;
  request.Method = std::string(line.substr(0, space));
  const std::string_view target = line.substr(space + 1);
  const size_t question = target.find('?');
  request.Path = std::string(target.substr(0, question));
  if (question != std::string_view::npos) AddQuery(request, target.substr(question + 1));
  if (newline != std::string_view::npos) request.Body = std::string(input.substr(newline + 1));
  Server::HttpResponse response;
  if (!FuzzSupport::RegistryHarness::Get().Route(request, response)) return 0;
  if (response.Status < 100 || response.Status > 599) std::abort();
  // Only the package inside the folder may ever be served.
  if (response.Status == 200 && response.Body == "outside the content folder") std::abort();
  return 0;
}
