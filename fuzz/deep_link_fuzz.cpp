// Deep links come from outside the game: a link and its pass-through data
// become the text of a pop-up. The text keeps a sane length and no control
// characters, and lays out as a label would show it. The input is
// "<link>\n<pass-through>"; the first byte's low bit says whether the link was deferred.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/sdks/deep_link_text.h"
#include "engine/core/log.h"
#include "engine/text/rich_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t newline = input.find('\n');
  const std::string link(input.substr(0, newline));
  const std::string passThrough(newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1));
  const std::string text = Scripts::DeepLinkPopUpText(link, passThrough, data[0] & 1);
  // Two values of at most 256 characters and "...", and the words around them.
  if (text.size() > 2 * 259 + 64) std::abort();
  for (unsigned char c : text)
    if (c < 32 || c == 127) std::abort();
  static Engine::Text::TextLayout layout;
  Engine::Text::TextSettings settings;
  settings.Box = {0, 0, 900, 600};
  Engine::Text::Layout(text, settings, layout);
  return 0;
}
