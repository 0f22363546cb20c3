#pragma once
// Window classes by name. The tutorial's configuration names windows by
// class, so every window class registers itself here once (next to its
// component registration) under its full dotted name ("Scripts.UI.DataSyncError")
// and its bare name ("DataSyncError").
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

namespace Scripts::UI {

class Window;

struct WindowClass {
  std::string FullName;  // "Scripts.UI.DataSyncError"; the bare name for classes without a namespace
  std::string Name;      // "DataSyncError"
  std::type_index Type;
  bool DerivesDirectlyFromWindow = false;
};

class WindowTypes {
 public:
  // T declares itself with VH_COMPONENT(T, Base). `fullName` empty: the bare name.
  template <class T>
  static void Register(std::string_view fullName = {}) {
    static_assert(std::is_base_of_v<Window, T>, "only window classes are registered here");
    const std::string_view name = T::StaticTypeName;
    Add(WindowClass{std::string(fullName.empty() ? name : fullName), std::string(name), std::type_index(typeid(T)),
                    std::is_same_v<typename T::Super, Window>});
  }
  // Registering the same class again is harmless; another class under a taken
  // name is refused with an error line.
  static void Add(WindowClass windowClass);

  // By full name, then by bare name; nullptr when neither is known.
  static const WindowClass* Find(std::string_view name);
  static const WindowClass* FindByType(std::type_index type);
  // Tests only.
  static void ClearForTests();
};

}  // namespace Scripts::UI
