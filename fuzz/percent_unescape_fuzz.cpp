// The function host's body form, both ways: any text unescapes or is refused
// without a crash, and escaping then unescaping gives the text back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backend/call_layer/percent_escape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto plain = Backend::PercentUnescape(text)) {
    auto again = Backend::PercentUnescape(Backend::PercentEscapeBody(*plain));
    if (!again || *again != *plain) std::abort();
  }
  auto back = Backend::PercentUnescape(Backend::PercentEscapeBody(text));
  if (!back || *back != text) std::abort();
  return 0;
}
