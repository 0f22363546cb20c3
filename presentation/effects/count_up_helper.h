#pragma once
// CountUpHelper: runs a number shown in a label from an old value to a new
// one over a duration, tinted while it runs (one colour up, another down) and
// white again at the end. A second request for a label that is still counting
// retargets the running count instead of starting another.
//
// Counts are advanced in the helper's own per-frame update rather than one
// routine each, so neither a new count nor a retarget allocates once the
// counter list has grown to the number of labels counting at once.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/text_label.h"
#include "toolkit/singleton.h"

namespace Scripts {

class CountUpHelper : public Orrindale::Singleton<CountUpHelper> {
  VH_COMPONENT(CountUpHelper, Orrindale::Singleton<CountUpHelper>)

 public:
  struct RunningCounter {
    Engine::Handle<Engine::TextLabel> Label;
    double currentNumber = 0;
    double endTime = 0;
    double endNumber = 0;
    double startNumber = 0;
    bool forceQuit = false;
    float Duration = 0;
    // "{number}" stands for the formatted number; empty: the number alone.
    std::string Format;
    Engine::Color Tint;
  };

  Engine::Color CountUpColor{0.55f, 1.0f, 0.45f, 1};
  Engine::Color CountDownColor{1.0f, 0.45f, 0.45f, 1};
  float LerpDuration = 1.5f;
  VH_FIELDS(CountUpHelper, CountUpColor, CountDownColor, LerpDuration)

  void Awake() override;

  // A negative duration means LerpDuration. `format` holds "{number}" where
  // the number goes; none shows the number alone.
  void CountUp(Engine::TextLabel* text, double oldNumber, double newNumber, float duration = -1,
               std::optional<std::string> format = std::nullopt);
  // Ends a running count on its next step: end number, white at once.
  void ResetCounter(Engine::TextLabel* text);
  // Drops every count without its end step (world clean-up): labels keep
  // their intermediate text and tint.
  void CleanUp();

  bool IsCounting(const Engine::TextLabel* text) const;
  size_t RunningCount() const { return running_.size(); }

  void Update(float dt) override;

  // The number as every counter shows it.
  static std::string FormatNumber(double value);

 private:
  RunningCounter* Find(const Engine::TextLabel* text);
  void Show(RunningCounter& counter, double number);
  // Returns true when the count has ended (and is to be dropped).
  bool Step(RunningCounter& counter);
  void Finish(RunningCounter& counter);

  std::vector<RunningCounter> running_;
  std::string scratch_;
};

}  // namespace Scripts
