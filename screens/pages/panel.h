#pragma once
// Panel: a full-screen tab page of the main screen. Pages register themselves
// when their scene objects are created with the world, are initialised
// together, and are switched by sliding the new page in from one side while
// the old one slides out to the other. Each page carries the heads-up
// display's three background colours for while it is shown.
//
// A switch to a page class the world does not have logs once and changes
// nothing, so a tab to a screen that is not built yet is harmless.
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "toolkit/type_name.h"

namespace Scripts::UI {

class Panel : public Engine::Component {
  VH_COMPONENT(Panel, Engine::Component)

 public:
  Engine::Color TopBackgroundColor = Engine::Color::White();
  Engine::Color BottomBackgroundColor = Engine::Color::White();
  Engine::Color TileBackgroundColor = Engine::Color::White();
  Engine::Handle<Engine::CanvasGroup> Group;
  // Position among the pages; 0 marks the page shown first.
  int Order = 0;
  bool IsOpen = false;
  Engine::Handle<Engine::SceneObject> MainRect;
  VH_FIELDS(Panel, TopBackgroundColor, BottomBackgroundColor, TileBackgroundColor, Order)

  // Every registered page, highest Order first (equal Orders keep registration order).
  static inline std::vector<Engine::Handle<Panel>> AllPanels;
  static inline std::unordered_map<std::type_index, Engine::Handle<Panel>> TypeToPanelMapping;
  // The page shown; during a slide still the page being left.
  static inline Engine::Handle<Panel> ActivePanel;
  static inline Engine::Sequence activeSequence;

  // The creation hook: registers the page.
  void Awake() override;
  void OnDestroy() override;

  virtual void Initialize();
  // The page starts to slide in.
  virtual void OnShow() {}
  // A slide that left the page has finished.
  virtual void OnHide() {}

  static void InitializeAll();
  static void ShowPanel(Panel* panel);
  template <class T>
  static void ShowPanel() {
    if (T* panel = FindPanel<T>()) ShowPanel(panel);
    else ReportMissing(Orrindale::TypeName<T>());
  }
  // The page whose class is called `className` (pages of other subsystems,
  // such as the shop's, are switched to by name); a miss logs once.
  // False (and one error line per name) when this world has no such page.
  static bool ShowPanelByName(std::string_view className);
  // Whether this world registered a page of that class name.
  static bool HasPanelNamed(std::string_view className);
  // The page of exactly this class, or nullptr with the lookup's assertion.
  static Panel* GetPanel(std::type_index type, std::string_view className);
  template <class T>
  static T* GetPanel() {
    return static_cast<T*>(GetPanel(std::type_index(typeid(T)), Orrindale::TypeName<T>()));
  }
  // The page of exactly this class, or nullptr without a message.
  template <class T>
  static T* FindPanel() {
    auto it = TypeToPanelMapping.find(std::type_index(typeid(T)));
    return it == TypeToPanelMapping.end() ? nullptr : static_cast<T*>(it->second.Get());
  }
  template <class T>
  static bool IsActive() {
    return ActivePanel && FindPanel<T>() == ActivePanel.Get();
  }
  // Empties the registry; a running slide is killed where it is.
  static void ClearStatics();

  static constexpr float SlideSeconds = 0.25f;

 private:
  static void AnimateIn(bool fromLeft, Panel* from, Panel* to);
  static void ReportMissing(std::string_view className);
  static void SortPanels();
  static inline std::vector<std::string> reportedMissing_;
  static inline uint64_t registrations_ = 0;
  uint64_t registration_ = 0;
};

}  // namespace Scripts::UI

// The pages every layer names; each lives in its own file.
#include "screens/games/generators_panel.h"
#include "screens/library/game_library_panel.h"
#include "screens/vidlings/manager_panel.h"
