#pragma once
// One call of the call layer's queue: its id and timing name, how it joins the
// queue, and what it sends once it reaches the head. Internal to backend/call_layer.
#include <functional>
#include <memory>
#include <string>

#include "backend/call_layer/backend_wrappers.h"

namespace Backend {

struct BackendWrappers::Call {
  std::string Id;
  std::string TimingName;
  bool ForceCall = false;
  bool EnqueuedBeforeStart = false;  // queued requests join the queue before their routine starts
  std::function<void()> OnStart;     // step 4 extras (analytics, purchase event)
  std::function<void(std::shared_ptr<Call>)> Send;
};

}  // namespace Backend
