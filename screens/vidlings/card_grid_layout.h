#pragma once
// CardGridLayout: lays cards in rows of a fixed number of columns, top to
// bottom, keeping each card's own size; a child with a LayoutElement whose
// PreferredHeight is set (a section title) takes a whole row of that height
// and the cards after it start a new row. The rect grows to its content.
#include "engine/core/math.h"
#include "engine/ui/layout_group.h"

namespace Scripts::UI {

class CardGridLayout : public Engine::LayoutGroup {
  VH_COMPONENT(CardGridLayout, Engine::LayoutGroup)

 public:
  int Columns = 2;
  Engine::Vector2 CellSize{420, 560};
  Engine::Vector2 Spacing{40, 40};
  VH_FIELDS(CardGridLayout, Columns, CellSize, Spacing)

 protected:
  void Arrange(Engine::SceneObject& self) override;
  uint64_t SettingsHash() const override;
};

}  // namespace Scripts::UI
