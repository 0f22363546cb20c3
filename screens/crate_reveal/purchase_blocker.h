#pragma once
// PurchaseBlocker: covers the screen while a purchase waits for the server,
// with a turning spinner and "Purchasing" with growing dots. It has no
// button and ignores background taps, so whoever opens it must close it.
// Open it through Hold(): the blocker stays up while any hold is alive and
// closes when the last one is released or destroyed (a refused request drops
// its success callback, and the hold in it). A hold older than
// MaxWaitSeconds closes the blocker anyway, so it can never stay up for good.
// A hold taken while the blocker is closing reopens it; a hold from before
// the blocker last closed no longer counts, so releasing it late cannot close
// the blocker over a newer purchase.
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
    HoldToken(Engine::Handle<PurchaseBlocker> blocker, int opening) : blocker_(blocker), opening_(opening) {}
    HoldToken(const HoldToken&) = delete;
    HoldToken& operator=(const HoldToken&) = delete;
    ~HoldToken() { Release(); }
    void Release();

   private:
    Engine::Handle<PurchaseBlocker> blocker_;
    int opening_ = 0;  // the blocker's opening this hold belongs to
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
  void Released(int opening);
  int holds_ = 0;
  int generation_ = 0;
  int opening_ = 0;  // counts the blocker's closes: holds of an earlier opening are spent
};

}  // namespace Scripts::UI
