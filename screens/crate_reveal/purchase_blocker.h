#pragma once
// PurchaseBlocker: covers the screen while a purchase waits for the server,
// with a turning spinner and "Purchasing" with growing dots. It has no
// button and ignores background taps, so whoever opens it must close it.
// Open it through Hold(): the blocker stays up while any hold is alive and
// closes when the last one is released or destroyed (a refused request drops
// its success callback, and the hold in it). A hold older than
// MaxWaitSeconds closes the blocker anyway, so it can never stay up for good.
#include <memory>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"

namespace Scripts::UI {

class PurchaseBlocker : public Window {
  VH_COMPONENT(PurchaseBlocker, Window)

 public:
  Engine::Handle<Engine::Image> LoadingIcon;
  Engine::Handle<Engine::TextLabel> PurchasingText;
  float MaxWaitSeconds = 45;
  VH_FIELDS(PurchaseBlocker, MaxWaitSeconds)

  class HoldToken {
   public:
    explicit HoldToken(Engine::Handle<PurchaseBlocker> blocker) : blocker_(blocker) {}
    HoldToken(const HoldToken&) = delete;
    HoldToken& operator=(const HoldToken&) = delete;
    ~HoldToken() { Release(); }
    void Release();

   private:
    Engine::Handle<PurchaseBlocker> blocker_;
    bool released_ = false;
  };
  using Hold = std::shared_ptr<HoldToken>;

  // Opens the active world's blocker; nullptr-safe: without one the hold does nothing.
  static Hold Begin();

  void Initialize() override;
  void BackgroundClicked() override {}
  int Holds() const { return holds_; }

 private:
  Engine::Routine TextRoutine();
  Engine::Routine Deadline(int generation);
  void Released();
  int holds_ = 0;
  int generation_ = 0;
};

}  // namespace Scripts::UI
