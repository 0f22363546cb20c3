/*
 * Plays push-messaging tasks whose outcome is chosen beforehand. RequestPermission and Subscribe
 * both pass through Finish, which queues one main-thread call that first applies the effect of a
 * successful task and then reports the outcome. DeliverMessage skips the queue and calls the
 * message handler at once.
 */
#include "services/sdks/push_messaging.h"

#include <algorithm>

#include "engine/core/main_thread.h"
#include <random>

namespace Orrindale::Sdk {
namespace {

struct State {
  std::function<void(const std::string&)> TokenReceived;
  std::function<void(const std::string&)> MessageReceived;
  std::vector<std::string> Topics;
  // Copied by each task when it starts and not used up, so one setting holds for all later tasks
  // until it is changed or Reset.
  TaskOutcome Next;
  std::string Token;
};

State& S() {
  static State s;
  return s;
}

void Finish(const PushMessaging::TaskCallback& done, TaskOutcome outcome, std::function<void()> onSuccess = {}) {
  Engine::MainThread::Post([done, outcome = std::move(outcome), onSuccess = std::move(onSuccess)] {
    // The effect comes before the report, so `done` already finds the new token or topic in place.
    // A cancelled or faulted task changes nothing.
    if (outcome.Status == TaskStatus::Completed && onSuccess) onSuccess();
    if (done) done(outcome);
  });
}

std::string NewToken() {
  // Not the game's random source: a token must not shift seeded game rolls.
  static const char* digits = "0123456789abcdef";
  std::random_device device;
  std::string token = "standin-";
  // 16 divides the generator's range evenly, so each digit is one of 16 equally likely values.
  for (int i = 0; i < 32; ++i) token.push_back(digits[device() % 16]);
  return token;
}

}  // namespace

void PushMessaging::SetTokenReceived(std::function<void(const std::string&)> handler) {
  S().TokenReceived = std::move(handler);
}

void PushMessaging::SetMessageReceived(std::function<void(const std::string&)> handler) {
  S().MessageReceived = std::move(handler);
}

void PushMessaging::RequestPermission(TaskCallback done) {
  Finish(done, S().Next, [] {
    // The token is made once and reused, so asking for permission again hands the handler the same
    // token until Reset.
    if (S().Token.empty()) S().Token = NewToken();
    if (S().TokenReceived) S().TokenReceived(S().Token);
  });
}

void PushMessaging::Subscribe(const std::string& topic, TaskCallback done) {
  Finish(done, S().Next, [topic] {
    // Subscribing to a topic twice lists it once.
    if (std::find(S().Topics.begin(), S().Topics.end(), topic) == S().Topics.end()) S().Topics.push_back(topic);
  });
}

std::vector<std::string> PushMessaging::Topics() { return S().Topics; }

void PushMessaging::DeliverMessage(const std::string& from) {
  if (S().MessageReceived) S().MessageReceived(from);
}

void PushMessaging::SetNextOutcome(TaskOutcome outcome) { S().Next = std::move(outcome); }
void PushMessaging::Reset() { S() = State{}; }

}  // namespace Orrindale::Sdk
