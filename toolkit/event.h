#pragma once
// Event<Args...>: the plain multicast event components announce changes with
// (currency listeners, generator purchases, world loaded ...).
//
//   Scripts::Orrindale::Event<std::string, double> CurrencyChanged;
//   auto token = CurrencyChanged += [](const std::string& id, double amount) { ... };
//   CurrencyChanged -= token;
//   ActionExtensions::SafeFire(CurrencyChanged, id, amount);
//
// Listeners run in subscription order. A listener may unsubscribe itself or
// any other listener while the event fires: a removed listener is not called
// again, even later in the same firing. Listeners added while firing first
// run on the next firing. Main thread only.
//
// A copy of an event starts with no listeners: listeners subscribed to one
// object (a template's component, say) never follow it into its copies.
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace Scripts::Orrindale {

// Identifies one subscription; 0 is "none".
struct ListenerToken {
  uint64_t Id = 0;
  explicit operator bool() const { return Id != 0; }
  bool operator==(const ListenerToken&) const = default;
};

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }

  ListenerToken Subscribe(Listener listener) {
    if (!listener) return {};
    const ListenerToken token{nextId_++};
    entries_.push_back(Entry{token.Id, std::move(listener)});
    ++live_;
    return token;
  }
  void Unsubscribe(ListenerToken token) {
    if (!token) return;
    for (Entry& e : entries_) {
      if (e.Id != token.Id) continue;
      RemoveAt(e);
      return;
    }
  }
  ListenerToken operator+=(Listener listener) { return Subscribe(std::move(listener)); }
  void operator-=(ListenerToken token) { Unsubscribe(token); }

  void Clear() {
    for (Entry& e : entries_) e.Id = 0;
    live_ = 0;
    if (firingDepth_ > 0)
      removedWhileFiring_ = true;
    else
      Compact();
  }

  bool HasListeners() const { return live_ > 0; }
  size_t ListenerCount() const { return live_; }

  // Calls every listener; a listener that throws ends the firing and the
  // exception reaches the caller (ActionExtensions::SafeFire contains it).
  void Invoke(Args... args) {
    ForEachListener([&](Listener& listener) { listener(args...); });
  }

  // Calls `call(listener)` for each listener in order, with the same rules as
  // Invoke; the guarded firing of ActionExtensions is built on it.
  template <class Call>
  void ForEachListener(Call&& call) {
    FiringScope scope(*this);
    const size_t count = entries_.size();  // listeners added now wait for the next firing
    for (size_t i = 0; i < count; ++i) {
      if (entries_[i].Id == 0) continue;
      // Entries sit in a deque: a listener that subscribes another does not
      // move the one running, and removal only marks it until compaction.
      Listener& listener = entries_[i].Function;
      call(listener);
    }
  }

 private:
  struct Entry {
    uint64_t Id = 0;  // 0: removed, waiting for compaction
    Listener Function;
  };

  // Compacts once the outermost firing ends, also when a listener threw.
  struct FiringScope {
    Event& Owner;
    explicit FiringScope(Event& owner) : Owner(owner) { ++Owner.firingDepth_; }
    ~FiringScope() {
      if (--Owner.firingDepth_ == 0 && Owner.removedWhileFiring_) Owner.Compact();
    }
  };

  void RemoveAt(Entry& e) {
    e.Id = 0;
    --live_;
    if (firingDepth_ > 0) {
      // The function may be running right now; it is destroyed at compaction.
      removedWhileFiring_ = true;
    } else {
      Compact();
    }
  }
  void Compact() {
    removedWhileFiring_ = false;
    std::erase_if(entries_, [](const Entry& e) { return e.Id == 0; });
  }

  std::deque<Entry> entries_;
  uint64_t nextId_ = 1;
  size_t live_ = 0;
  int firingDepth_ = 0;
  bool removedWhileFiring_ = false;
};

}  // namespace Scripts::Orrindale
