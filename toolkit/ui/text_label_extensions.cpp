/*
 * Fills placeholders in labels and types text in gradually. Each Replace overload works on a copy
 * of the label's remembered template, so placeholders are still there on the next call even though
 * the label now shows the replaced text.
 */
#include "toolkit/ui/text_label_extensions.h"

#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/text_label.h"

namespace Scripts::Orrindale {

const std::string& TextLabelExtensions::TemplateOf(Engine::TextLabel* label) {
  auto it = OriginalText.find(label->Id());
  // The text is captured on first use only; later changes to the label do not alter its template.
  if (it == OriginalText.end()) it = OriginalText.emplace(label->Id(), label->GetText()).first;
  return it->second;
}

void TextLabelExtensions::ReplaceAllIn(std::string& text, std::string_view target, std::string_view with) {
  if (target.empty()) return;  // nothing to find; replacing "" would never end
  size_t at = 0;
  while ((at = text.find(target, at)) != std::string::npos) {
    text.replace(at, target.size(), with);
    // Continues after the inserted text, so replacing "a" with "aa" ends. Later pairs in a list do
    // still see text inserted by earlier ones.
    at += with.size();
  }
}

void TextLabelExtensions::Replace(Engine::TextLabel* label, const std::vector<std::pair<std::string, std::string>>& r) {
  if (!label) return;
  std::string text = TemplateOf(label);
  for (const auto& [target, with] : r) ReplaceAllIn(text, target, with);
  label->SetText(text);
}

// A map applies its pairs in key order, whatever order they were added in.
void TextLabelExtensions::Replace(Engine::TextLabel* label, const std::map<std::string, std::string>& r) {
  if (!label) return;
  std::string text = TemplateOf(label);
  for (const auto& [target, with] : r) ReplaceAllIn(text, target, with);
  label->SetText(text);
}

void TextLabelExtensions::Replace(Engine::TextLabel* label, const std::vector<ReplaceData>& r) {
  if (!label) return;
  std::string text = TemplateOf(label);
  for (const auto& d : r) ReplaceAllIn(text, d.Target, d.ReplaceWith);
  label->SetText(text);
}

void TextLabelExtensions::Replace(Engine::TextLabel* label, const std::vector<std::tuple<std::string, std::string>>& r) {
  if (!label) return;
  std::string text = TemplateOf(label);
  for (const auto& [target, with] : r) ReplaceAllIn(text, target, with);
  label->SetText(text);
}

void TextLabelExtensions::Replace(Engine::TextLabel* label,
                                  std::initializer_list<std::pair<std::string_view, std::string_view>> r) {
  if (!label) return;
  std::string text = TemplateOf(label);
  for (const auto& [target, with] : r) ReplaceAllIn(text, target, with);
  label->SetText(text);
}

Engine::Tween TextLabelExtensions::FillText(Engine::TextLabel* label, std::string text, std::function<void()> onDone) {
  if (!label) return {};
  int length = 0;
  // Counts UTF-8 characters by skipping continuation bytes: "é" is C3 A9, and only C3 is counted.
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++length;
  // Hidden before the text is set, so the full text does not show before the tween begins.
  label->SetMaxVisibleCharacters(0);
  label->SetText(text);
  // An earlier typing tween would compete with the new one for the visible count.
  Engine::Tweens::Kill(label);
  // Fifty characters take 2 seconds.
  Engine::Tween t = Engine::TweenTo::VisibleCharacters(label, 0, length, static_cast<float>(length) * 0.04f);
  if (onDone) t.OnComplete(std::move(onDone));
  return t;
}

}  // namespace Scripts::Orrindale
