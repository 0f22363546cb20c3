#include "backend/call_layer/guid.h"

#include "engine/core/random.h"
#include "engine/net/crypto.h"

namespace Backend {

std::string NewGuid() {
  std::string hex = Engine::Net::RandomHex(16);
  if (hex.size() != 32) {
    // The secure source failed; identifiers only need to be unique here.
    static constexpr char kDigits[] = "0123456789abcdef";
    hex.assign(32, '0');
    for (char& c : hex) c = kDigits[Engine::Random::Range(0, 16)];
  }
  hex[12] = '4';
  hex[16] = "89ab"[(hex[16] - '0') & 3];
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

}  // namespace Backend
