/*
 * Keeps an editable UTF-8 string, its caret and the objects that show them in step. Focusing makes
 * the field the event system's selection; Update then applies typed text and editing keys for as
 * long as that selection lasts, and Refresh carries the result to the label, placeholder and caret
 * image. Caret positions count characters, so edits go through ByteOffset to find the bytes to
 * change.
 */
#include "engine/ui/input_field.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_math.h"

namespace Engine {
namespace {

// Byte offset of character `index` in UTF-8 text.
size_t ByteOffset(const std::string& s, int index) {
  // Steps over a lead byte together with its continuation bytes (10xxxxxx): in "aé" index 2 is
  // byte 3. An index past the end gives the text's size.
  size_t i = 0;
  int n = 0;
  while (i < s.size() && n < index) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++n;
  }
  return i;
}

int CharCount(std::string_view s) {
  int n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

void InputField::Awake() {
  EnableUpdate();
  SceneObject* o = GetSceneObject();
  if (!TextComponent) TextComponent = o->GetComponentInChildren<TextLabel>(true);
  SceneObject* caret = o->FindChild("Caret");
  if (!caret) {
    caret = SceneObject::Create("Caret", o);
    caret->AddComponent<Image>();
  }
  if (auto* img = caret->GetComponent<Image>()) {
    // Keeps the caret from catching clicks meant for the field.
    img->RaycastTarget = false;
    img->Colour = CaretColor;
    caret_image_ = img;
  }
  caret_ = CharCount(Text);
  Refresh();
}

void InputField::OnDisable() { focused_ = false; }

void InputField::SetText(std::string text) {
  // The cut is by characters, not bytes: "héllo" with a limit of 2 keeps the 3 bytes of "hé".
  if (CharacterLimit > 0 && CharCount(text) > CharacterLimit) text.resize(ByteOffset(text, CharacterLimit));
  if (text == Text) return;
  Text = std::move(text);
  caret_ = std::min(caret_, CharCount(Text));
  Refresh();
  OnValueChanged.Invoke(Text);
}

void InputField::ActivateInputField() {
  if (!Interactable) return;
  focused_ = true;
  focusTime_ = Time::UnscaledTime();
  caret_ = CharCount(Text);
  // Update ends the edit when the selection is not this object, so without this call focus would
  // last only until the next Update.
  EventSystem::SetSelected(GetSceneObject());
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event fires, so an OnEndEdit handler that calls this again returns at once.
  focused_ = false;
  Refresh();
  OnEndEdit.Invoke(Text);
}

void InputField::OnPointerClick(PointerEventData&) {
  if (!focused_) ActivateInputField();
}

bool InputField::CaretVisible() const {
  if (!focused_) return false;
  // Blinks twice a second, starting visible.
  const double t = Time::UnscaledTime() - focusTime_;
  // At 0.7 s the quotient truncates to 1 (hidden), at 1.2 s to 2 (visible).
  return static_cast<long long>(t / 0.5) % 2 == 0;
}

void InputField::Insert(std::string_view utf8) {
  for (char ch : utf8)
    if (static_cast<unsigned char>(ch) < 0x20) return;  // control characters never go in
  const int add = CharCount(utf8);
  // A piece goes in whole or not at all. Update passes one character at a time, so typing past the
  // limit still fills the field up to it.
  if (CharacterLimit > 0 && CharCount(Text) + add > CharacterLimit) return;
  Text.insert(ByteOffset(Text, caret_), utf8);
  caret_ += add;
}

void InputField::Update(float) {
  if (!focused_) {
    Refresh();
    return;
  }
  if (EventSystem::Selected() != GetSceneObject()) {
    DeactivateInputField();
    return;
  }
  // Compared once after all edits, so a typed character and a Backspace that cancel out within one
  // frame raise no OnValueChanged.
  const std::string before = Text;
  std::string_view typed = Input::InputString();
  size_t i = 0;
  while (i < typed.size()) {
    size_t len = 1;
    const auto b = static_cast<unsigned char>(typed[i]);
    if (b >= 0xF0) len = 4;
    else if (b >= 0xE0) len = 3;
    else if (b >= 0xC0) len = 2;
    Insert(typed.substr(i, len));
    i += len;
  }
  if (Input::GetKeyDown(Key::Backspace) && caret_ > 0) {
    const size_t from = ByteOffset(Text, caret_ - 1), to = ByteOffset(Text, caret_);
    Text.erase(from, to - from);
    --caret_;
  }
  if (Input::GetKeyDown(Key::Delete) && caret_ < CharCount(Text)) {
    const size_t from = ByteOffset(Text, caret_), to = ByteOffset(Text, caret_ + 1);
    Text.erase(from, to - from);
  }
  if (Input::GetKeyDown(Key::Left) && caret_ > 0) --caret_;
  if (Input::GetKeyDown(Key::Right) && caret_ < CharCount(Text)) ++caret_;
  if (Input::GetKeyDown(Key::Home)) caret_ = 0;
  if (Input::GetKeyDown(Key::End)) caret_ = CharCount(Text);
  if (Text != before) OnValueChanged.Invoke(Text);
  if (Input::GetKeyDown(Key::Return)) {
    DeactivateInputField();
    return;
  }
  Refresh();
}

void InputField::Refresh() {
  TextLabel* label = TextComponent.Get();
  if (label) {
    label->RichText = false;  // what the player types shows as typed
    label->SetText(Text);
  }
  if (Graphic* p = Placeholder.Get()) {
    if (p->GetSceneObject()) p->GetSceneObject()->SetActive(Text.empty() && !focused_);
  }
  Image* caret = caret_image_.Get();
  if (!caret) return;
  caret->Colour = CaretColor;
  SceneObject* co = caret->GetSceneObject();
  const bool show = CaretVisible();
  caret->SetEnabled(show);
  if (!show || !label || !label->GetSceneObject()) return;
  // The caret stands after the caret_-th character (or at the text's start).
  const auto& layout = label->CurrentLayout();
  const Rect box = RectMath::LocalRect(*label->GetSceneObject());
  float x = box.x, baseline = box.YMax() - label->FontSize * 0.8f;
  if (!layout.Lines.empty()) baseline = layout.Lines.back().Baseline;
  for (const auto& g : layout.Glyphs) {
    // The last glyph in the list that precedes the caret wins, and its right edge becomes the
    // caret's x.
    if (g.Index < caret_) {
      x = g.X + g.Advance;
      baseline = g.Baseline;
    } else if (g.Index == caret_ && caret_ == 0) {
      x = g.X;
    }
  }
  if (layout.Glyphs.empty()) {
    if (label->Alignment == TextAlignment::Center || label->Alignment == TextAlignment::Top ||
        label->Alignment == TextAlignment::Bottom)
      x = box.x + box.width * 0.5f;
  }
  const Vector2 local = RectMath::ConvertPoint(*label->GetSceneObject(), *GetSceneObject(), {x, baseline});
  co->Rect.AnchorMin = co->Rect.AnchorMax = {0.5f, 0.5f};
  co->Rect.Pivot = {0, 0};
  co->Rect.SizeDelta = {CaretWidth, label->FontSize};
  const Rect own = RectMath::LocalRect(*GetSceneObject());
  // The anchor is the field's centre, so that point is subtracted. The caret's bottom lies 0.2 of
  // the font size below the baseline: at size 20 it reaches from 4 below to 16 above.
  co->Rect.AnchoredPosition = {local.x - (own.x + own.width * 0.5f), local.y - label->FontSize * 0.2f - (own.y + own.height * 0.5f)};
}

}  // namespace Engine
