/*
 * Pins down how events call their listeners, and how the two ways of firing them treat a listener
 * that throws. Listeners append to a local vector or raise a counter, and comparing that record
 * with the expected one proves both who ran and in what order. Fire lets the exception out to the
 * caller, while SafeFire turns it into log lines. SafeFire goes on to the next listener only for
 * events without arguments.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "toolkit/action_extensions.h"
#include "toolkit/event.h"

namespace {

using namespace Scripts::Orrindale;

TEST(Event, ListenersRunInSubscriptionOrderAndLeaveByToken) {
  Event<int> changed;
  std::vector<std::string> calls;
  // Assignment groups from the right, so the listener is added first and a receives the token that
  // += returns.
  auto a = changed += [&](int v) { calls.push_back("a" + std::to_string(v)); };
  changed += [&](int v) { calls.push_back("b" + std::to_string(v)); };
  changed.Invoke(1);
  changed -= a;
  changed -= a;  // a second removal does nothing
  changed.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
  EXPECT_EQ(changed.ListenerCount(), 1u);
}

// Changes made during a firing take effect at different times: a removed listener that has not run
// yet is skipped at once, but an added one waits for the next Invoke. The first call therefore
// gives self and remover, the second remover and added.
TEST(Event, ListenersMayLeaveAndJoinWhileFiring) {
  Event<> event;
  std::vector<std::string> calls;
  ListenerToken self, later;
  self = event += [&] {
    calls.push_back("self");
    event -= self;  // removes itself mid-call
  };
  event += [&] {
    calls.push_back("remover");
    event -= later;  // removes one that has not run yet
    event += [&] { calls.push_back("added"); };
  };
  // The remover captured this token by reference, so it sees the value assigned here although it
  // was subscribed earlier.
  later = event += [&] { calls.push_back("later"); };
  event.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "remover"}));
  calls.clear();
  event.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"remover", "added"}));
}

TEST(Event, ClearWhileFiringStopsTheRest) {
  Event<> event;
  std::vector<int> ran;
  event += [&] {
    ran.push_back(1);
    event.Clear();
  };
  event += [&] { ran.push_back(2); };
  event.Invoke();
  // The second Invoke finds no listeners, so ran still holds the single 1 from the first.
  event.Invoke();
  EXPECT_EQ(ran, (std::vector<int>{1}));
  EXPECT_FALSE(event.HasListeners());
}

// Copying an object that owns an event must not make the old listeners answer for the copy, so
// subscriptions stay with the original.
TEST(Event, ACopyStartsWithoutListeners) {
  Event<> event;
  int calls = 0;
  event += [&] { ++calls; };
  Event<> copy = event;
  EXPECT_FALSE(copy.HasListeners());
  copy.Invoke();
  EXPECT_EQ(calls, 0);
}

TEST(Fire, EmptyEventsDoNothingAndFailuresReachTheCaller) {
  Event<int, std::string> event;
  ActionExtensions::Fire(event, 1, "x");  // nobody listens
  std::vector<int> seen;
  event += [&](int v, const std::string&) { seen.push_back(v); };
  event += [](int, const std::string&) { throw std::runtime_error("boom"); };
  event += [&](int v, const std::string&) { seen.push_back(v * 10); };
  // The first listener records 2 and the second throws, so the third never adds its 20.
  EXPECT_THROW(ActionExtensions::Fire(event, 2, "y"), std::runtime_error);
  EXPECT_EQ(seen, (std::vector<int>{2}));
  // The event is still usable after the failure.
  event.Clear();
  event += [&](int v, const std::string&) { seen.push_back(v); };
  ActionExtensions::Fire(event, 3, "z");
  EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

TEST(SafeFire, WithoutArgumentsEveryListenerRuns) {
  TestSupport::LogCapture log;
  Event<> event;
  std::vector<int> ran;
  event += [&] { ran.push_back(1); };
  event += [&] {
    ran.push_back(2);
    throw std::runtime_error("second failed");
  };
  event += [&] {
    ran.push_back(3);
    // Thrown as a plain int to show that SafeFire also catches what a handler for std::exception
    // would miss.
    throw 7;  // not a std::exception
  };
  event += [&] { ran.push_back(4); };
  ActionExtensions::SafeFire(event);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
  const auto errors = log.Errors();
  // Each of the two failures logs a fixed line followed by a detail line, which makes four, in
  // firing order.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "Could not execute action successfully.");
  EXPECT_NE(errors[1].find("second failed"), std::string::npos);
  EXPECT_EQ(errors[2], "Could not execute action successfully.");
  EXPECT_NE(errors[3].find("not a std::exception"), std::string::npos);
}

TEST(SafeFire, WithArgumentsAFailureEndsTheFiring) {
  TestSupport::LogCapture log;
  Event<int> event;
  std::vector<int> ran;
  event += [&](int) { ran.push_back(1); };
  event += [&](int) {
    ran.push_back(2);
    throw std::runtime_error("second failed");
  };
  event += [&](int) { ran.push_back(3); };
  ActionExtensions::SafeFire(event, 5);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  const auto errors = log.Errors();
  // The firing stops at the first failure, so there is one pair of lines, and its opening text
  // differs from the form without arguments.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Could not execute all actions successfully. Exception put below.");
  EXPECT_NE(errors[1].find("second failed"), std::string::npos);

  // Three arguments, and a listener that leaves while firing.
  Event<int, double, std::string> three;
  ListenerToken token;
  int calls = 0;
  token = three += [&](int, double, const std::string&) {
    ++calls;
    three -= token;
  };
  ActionExtensions::SafeFire(three, 1, 2.0, "c");
  // The listener removed itself during the first firing, so this one calls nobody and the count
  // stays at 1.
  ActionExtensions::SafeFire(three, 1, 2.0, "c");
  EXPECT_EQ(calls, 1);
}

}  // namespace
