/*
 * Filters and shortens text from outside links, then builds the pop-up line from two such values
 * and a flag.
 */
#include "core/sdks/deep_link_text.h"

#include <fmt/format.h>

namespace Scripts {

std::string PrintableLinkText(const std::string& text) {
  constexpr size_t kMax = 256;
  std::string out;
  // Unsigned, so that UTF-8 bytes from 128 up pass the `>= 32` test instead of turning negative.
  for (unsigned char c : text) {
    // Exactly 256 printable bytes come back whole; 257 give the first 256 and "...", 259 in all.
    if (out.size() >= kMax) {
      out += "...";
      break;
    }
    if (c >= 32 && c != 127) out.push_back(static_cast<char>(c));
  }
  return out;
}

std::string DeepLinkPopUpText(const std::string& link, const std::string& passThrough, bool deferred) {
  return fmt::format("Link Params: {0}, {1}, {2}", PrintableLinkText(link), PrintableLinkText(passThrough),
                     deferred ? "True" : "False");
}

}  // namespace Scripts
