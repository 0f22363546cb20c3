#pragma once
// Placeholder replacement and a typewriter effect for text labels.
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace Engine {
class TextLabel;
}

namespace Scripts::Orrindale {

struct ReplaceData {
  std::string Target;
  std::string ReplaceWith;
};

class TextLabelExtensions {
 public:
  // The label's text becomes its template (the first text ever seen on it)
  // with every occurrence of each target replaced, in the given order.
  static void Replace(Engine::TextLabel* label, const std::vector<std::pair<std::string, std::string>>& replacements);
  static void Replace(Engine::TextLabel* label, const std::map<std::string, std::string>& replacements);
  static void Replace(Engine::TextLabel* label, const std::vector<ReplaceData>& replacements);
  static void Replace(Engine::TextLabel* label, const std::vector<std::tuple<std::string, std::string>>& replacements);
  static void Replace(Engine::TextLabel* label, std::initializer_list<std::pair<std::string_view, std::string_view>> replacements);

  // Types `text` in: visible characters go from 0 to its length (markup
  // included) over length x 0.04 s; `onDone` fires at the end.
  static Engine::Tween FillText(Engine::TextLabel* label, std::string text, std::function<void()> onDone = nullptr);

  // Label id -> the first text seen on it. Entries stay.
  static inline std::unordered_map<Engine::ObjectId, std::string> OriginalText;

 private:
  static const std::string& TemplateOf(Engine::TextLabel* label);
  static void ReplaceAllIn(std::string& text, std::string_view target, std::string_view with);
};

}  // namespace Scripts::Orrindale
