#pragma once
// A widget event with listeners added in code (a button's click, a field's
// edit). Listeners may add or remove listeners while it fires; those changes
// apply from the next Invoke.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  using ListenerId = uint64_t;

  ListenerId AddListener(Listener listener) {
    const ListenerId id = ++nextId_;
    listeners_.push_back({id, std::move(listener)});
    return id;
  }
  void RemoveListener(ListenerId id) {
    for (size_t i = 0; i < listeners_.size(); ++i)
      if (listeners_[i].first == id) {
        listeners_.erase(listeners_.begin() + static_cast<long>(i));
        return;
      }
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }
  void Invoke(Args... args) {
    if (listeners_.empty()) return;
    auto snapshot = listeners_;
    for (auto& [id, fn] : snapshot)
      if (fn) fn(args...);
  }

  // Components are copied by Instantiate; a copy starts without the original's code listeners.
  UiEvent() = default;
  UiEvent(const UiEvent&) {}
  UiEvent& operator=(const UiEvent&) { return *this; }

 private:
  std::vector<std::pair<ListenerId, Listener>> listeners_;
  ListenerId nextId_ = 0;
};

}  // namespace Engine
