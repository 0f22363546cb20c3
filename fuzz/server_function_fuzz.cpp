// Request bodies through the function registry's own entry, the way the
// server runs them: every server function (the granting ones included) and
// every client request (PurchaseItem, ConsumeItem, telemetry, push
// registration, ...), by name, with the body as the server reads it. The
// input is "<name>\n<body>". Whatever comes in, the handler answers with a
// reply the server can write, inside a transaction that is rolled back, so
// every input meets the same fresh player.
//
// With FUZZ_SEED_DIR set, the first run writes one seed per registered name there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "fuzz/registry_harness.h"
#include "server/core/outside_json.h"
#include "server/core/reply_json.h"

namespace {

using FuzzSupport::RegistryHarness;

void WriteSeeds(const RegistryHarness& h) {
  const char* dir = std::getenv("FUZZ_SEED_DIR");
  if (!dir || !*dir) return;
  std::filesystem::create_directories(dir);
  int n = 0;
  for (const auto& name : h.Names()) {
    for (const char* body : {"{}", R"({"ItemId":"x","Count":1,"Amount":1,"Seed":1,"WorldId":"main"})"})
      std::ofstream(std::filesystem::path(dir) / ("seed-" + std::to_string(n++))) << name << "\n" << body;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);
  WriteSeeds(RegistryHarness::Get());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  RegistryHarness& h = RegistryHarness::Get();
  const std::string name(input.substr(0, newline));
  // The server reads the body as outside JSON and refuses anything else before a handler sees it.
  Server::Json body;
  if (Server::ParseOutsideJson(input.substr(newline + 1), body) != Server::OutsideJson::Ok || !body.is_object()) return 0;
  std::string reply;
  if (!h.Call(name, body, reply)) return 0;  // no such name
  // What the server sends back is JSON it can read itself.
  if (Server::Json::parse(reply, nullptr, false).is_discarded()) std::abort();
  return 0;
}
