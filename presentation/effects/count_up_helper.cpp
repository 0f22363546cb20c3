/*
 * Advances number counts in labels from one per-frame update. CountUp records start, end and end
 * time, Step derives the shown number from the clock, and Finish writes the exact end number and
 * turns the label white. Counters live by value in one vector, so a pointer from Find holds only
 * until a counter is next added or dropped. Texts are built in the shared scratch_ string.
 */
#include "presentation/effects/count_up_helper.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_shortcuts.h"
#include "toolkit/orr_format.h"

namespace Scripts {

namespace {

constexpr std::string_view kNumberToken = "{number}";

// Clears out first, so out and format must be different strings. With number "12", the format
// "+{number} pts" gives "+12 pts"; a format without the token is copied as it is and shows no
// number.
void ReplaceNumber(std::string& out, const std::string& format, const std::string& number) {
  out.clear();
  if (format.empty()) {
    out.append(number);
    return;
  }
  size_t from = 0;
  for (size_t at = format.find(kNumberToken); at != std::string::npos; at = format.find(kNumberToken, from)) {
    out.append(format, from, at - from);
    out.append(number);
    from = at + kNumberToken.size();
  }
  out.append(format, from, std::string::npos);
}

bool SameColor(Engine::Color a, Engine::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

std::string CountUpHelper::FormatNumber(double value) { return Orrindale::Orr::FormatDouble(value, 4, 2, " ", false); }

void CountUpHelper::Awake() {
  Singleton::Awake();
  EnableUpdate();
}

CountUpHelper::RunningCounter* CountUpHelper::Find(const Engine::TextLabel* text) {
  for (RunningCounter& counter : running_)
    if (counter.Label.Get() == text) return &counter;
  return nullptr;
}

bool CountUpHelper::IsCounting(const Engine::TextLabel* text) const {
  for (const RunningCounter& counter : running_)
    if (counter.Label.Get() == text) return true;
  return false;
}

void CountUpHelper::CountUp(Engine::TextLabel* text, double oldNumber, double newNumber, float duration,
                            std::optional<std::string> format) {
  if (!text) {
    Engine::Log::Error("CountUp called without a label");
    return;
  }
  // Equality is judged on the formatted text: two values that read the same have nothing to
  // animate, so the label is written at once and no counter is made.
  const std::string oldText = FormatNumber(oldNumber);
  if (oldText == FormatNumber(newNumber)) {
    ReplaceNumber(scratch_, format.value_or(std::string()), oldText);
    text->SetText(scratch_);
    return;
  }
  if (duration < 0) duration = LerpDuration;
  const double now = Engine::Time::TimeSinceStart();

  if (RunningCounter* running = Find(text)) {
    // Retarget: the running count goes on with its own format and duration.
    running->startNumber = running->currentNumber;
    running->endNumber = newNumber;
    running->endTime = now + duration;
    return;
  }

  RunningCounter& counter = running_.emplace_back();
  counter.Label = text;
  counter.startNumber = oldNumber;
  counter.currentNumber = oldNumber;
  counter.endNumber = newNumber;
  counter.Duration = duration;
  counter.endTime = now + duration;
  counter.Format = format.value_or(std::string(kNumberToken));
  counter.Tint = newNumber > oldNumber ? CountUpColor : CountDownColor;
  Engine::TweenTo::Color(text, counter.Tint, 0.5f);
  // The first step runs here so that the label shows the start value without waiting for the next
  // Update. A duration of 0 is already over at this point; the new counter is the last element, so
  // pop_back drops the right one.
  if (Step(counter)) {
    Finish(counter);
    running_.pop_back();
  }
}

// Only marks the counter. The next Update sees the flag in Step and lets Finish do the rest, so
// the list never changes here.
void CountUpHelper::ResetCounter(Engine::TextLabel* text) {
  if (RunningCounter* running = Find(text)) running->forceQuit = true;
}

void CountUpHelper::CleanUp() { running_.clear(); }

void CountUpHelper::Show(RunningCounter& counter, double number) {
  ReplaceNumber(scratch_, counter.Format, FormatNumber(number));
  counter.Label->SetText(scratch_);
}

// Progress comes from the time left, not from summed frame times. From 100 to 200 over 2 seconds
// with 0.5 left, p is 1 - 0.5 / 2 = 0.75 and the label shows 175. A label that no longer exists
// ends its count too.
bool CountUpHelper::Step(RunningCounter& counter) {
  Engine::TextLabel* label = counter.Label.Get();
  if (!label) return true;
  const double now = Engine::Time::TimeSinceStart();
  if (now >= counter.endTime || counter.forceQuit) return true;

  const double duration = counter.Duration > 0 ? counter.Duration : 1e-6;
  double p = 1 - (counter.endTime - now) / duration;
  // The clamp matters after a retarget, which moves endTime but keeps Duration: while more time is
  // left than Duration, p would be negative, and it is held at 0.
  p = p < 0 ? 0 : (p > 1 ? 1 : p);
  counter.currentNumber = counter.startNumber + (counter.endNumber - counter.startNumber) * p;
  if (counter.currentNumber < 0) Engine::Log::Info("Less than 0!");
  // Running values are whole numbers; a fraction in the end number appears only when Finish writes
  // it. The floored value is stored, so a retarget starts from the number on screen.
  counter.currentNumber = std::floor(counter.currentNumber);
  Show(counter, counter.currentNumber);

  // A retarget can reverse the direction. Tint remembers the colour last asked for, so the new
  // tween starts once rather than every frame, and the old one is killed first so that the two do
  // not both write the colour.
  const Engine::Color wanted = counter.endNumber > counter.startNumber ? CountUpColor : CountDownColor;
  if (!SameColor(wanted, counter.Tint)) {
    Engine::Tweens::Kill(label);
    Engine::TweenTo::Color(label, wanted, 0.25f);
    counter.Tint = wanted;
  }
  return false;
}

void CountUpHelper::Finish(RunningCounter& counter) {
  Engine::TextLabel* label = counter.Label.Get();
  if (!label) return;
  // The tint tween may still be running on a short count and would write over the white set below.
  Engine::Tweens::Kill(label);
  if (counter.forceQuit)
    label->SetColor(Engine::Color::White());
  else
    Engine::TweenTo::Color(label, Engine::Color::White(), 0.5f);
  Show(counter, counter.endNumber);
}

void CountUpHelper::Update(float /*dt*/) {
  for (size_t i = 0; i < running_.size();) {
    // The index stays put after a removal, because the counter moved into this slot has not been
    // stepped in this frame yet.
    if (Step(running_[i])) {
      Finish(running_[i]);
      // Order among counters does not matter: swap the last one in.
      if (i + 1 != running_.size()) running_[i] = std::move(running_.back());
      running_.pop_back();
    } else {
      ++i;
    }
  }
}

}  // namespace Scripts
