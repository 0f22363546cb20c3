// The queued client requests: purchase, consume, display name, push registration.
#include "backend/call_layer/backend_wrappers.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "backend/call_layer/call_layer_hooks.h"
#include "backend/call_layer/call_layer_text.h"
#include "backend/call_layer/function_host_reply.h"
#include "backend/call_layer/guid.h"
#include "backend/call_layer/percent_escape.h"
#include "backend/call_layer/queued_call.h"
#include "backend/backend_client.h"
#include "engine/core/clock.h"
#include "engine/core/device.h"
#include "engine/net/http_client.h"
#include "toolkit/collection_extensions.h"
#include "toolkit/orr_time.h"

namespace Backend {

using namespace CallLayerText;

// Runs in stages: the lambda is sent when the call reaches the head of the queue, the reply is
// turned into item instances, and the local grant's continuation ends the call. Each stage looks
// the layer up again through the handle, because it may have been destroyed in between; the stage
// then stops without running the callback.
void BackendWrappers::PurchaseItem(PurchaseItemRequest request, std::function<void()> success, std::string analyticId,
                                   int flags) {
  Engine::Handle<BackendWrappers> self(this);
  StartClientRequest("PurchaseItem-" + request.ItemId, [self, request, success = std::move(success), analyticId,
                                                        flags](std::shared_ptr<Call> c) {
    BackendWrappers* layer = self.Get();
    if (!layer) return;
    // Listeners hear of the purchase once its turn comes, not when it is requested, and before the
    // catalog check, so this can fire for an item that is then turned down.
    layer->BeganPurchase.Invoke(request.ItemId);
    if (!Hooks().CatalogHasItem(request.ItemId)) {
      // Nothing was sent or charged: tell the player and let the queue move on.
      Engine::Log::Error("Trying to purchase " + request.ItemId + " which doesn't have a catalog item.");
      Hooks().ShowServerIssuePopUp(false, analyticId, "PurchaseItem - " + request.ItemId + " is not in the catalog");
      // Marked although no reply exists: the timing report subtracts the response time from the
      // end time, and an unset 0 would give a meaningless duration.
      layer->MarkResponse(*c);
      layer->FinishCall(*c);
      return;
    }
    Engine::Log::Info("Sending purchase of " + request.ItemId);
    BackendClient::Call(
        "/Client/PurchaseItem", Engine::Fields::ToJson(request),
        [self, c, success, analyticId, flags](const Json& data) {
          BackendWrappers* layer = self.Get();
          if (!layer) return;
          layer->MarkResponse(*c);
          Engine::Log::Info("Purchase result received");
          std::vector<ItemInstance> items;
          // A missing or non-array "Items" leaves the list empty. The grant below is still called,
          // since only its continuation finishes the call.
          if (auto it = data.find("Items"); it != data.end()) {
            if (it->is_array()) {
              for (const auto& entry : *it) {
                ItemInstance item;
                Engine::Fields::FromJson(entry, item, "purchase reply");
                items.push_back(std::move(item));
              }
            }
          }
          // The call keeps the head of the queue until the grant reports back, so the next queued
          // call is not sent while these items are still being applied.
          Hooks().LocalGrantItemInstancesToPlayer(items, analyticId, flags, [self, c, success] {
            BackendWrappers* layer = self.Get();
            if (!layer) return;
            Engine::Log::Info("Server done processing purchase.");
            // Runs before FinishCall, so the time the callback takes counts in the logged callback
            // duration.
            if (success) success();
            layer->FinishCall(*c);
          });
        },
        QueuedRequestFailure(self, c, analyticId, "PurchaseItem", "Purchase Item"));
  });
}

// Common start of the queued requests. The id enters the queue inside StartQueued, before the
// routine runs, so requests go out in the order they were made. The same Call is handed to send,
// whose reply handlers need it to mark the response and to release the queue.
void BackendWrappers::StartClientRequest(std::string timingName, std::function<void(std::shared_ptr<Call>)> send) {
  auto call = std::make_shared<Call>();
  call->Id = NewGuid();
  call->TimingName = std::move(timingName);
  call->EnqueuedBeforeStart = true;
  call->Send = std::move(send);
  StartQueued(std::move(call));
}

std::function<void(const nlohmann::json&)> BackendWrappers::QueuedRequestSuccess(Engine::Handle<BackendWrappers> self,
                                                                                 std::shared_ptr<Call> c,
                                                                                 std::function<void()> success) {
  // The reply's content is ignored; arriving here is enough. FinishCall must be reached on this
  // path, or the calls queued behind would wait for good. An empty success callback is allowed.
  return [self, c = std::move(c), success = std::move(success)](const Json&) {
    BackendWrappers* layer = self.Get();
    if (!layer) return;
    layer->MarkResponse(*c);
    if (success) success();
    layer->FinishCall(*c);
  };
}

// A queued client request that failed: the server-issue pop-up (with reload)
// and the error handling; the call keeps the head of the queue.
std::function<void(const BackendError&)> BackendWrappers::QueuedRequestFailure(Engine::Handle<BackendWrappers> self,
                                                                               std::shared_ptr<Call> c,
                                                                               std::string analyticId,
                                                                               std::string request,
                                                                               std::string context) {
  return [self, c, analyticId = std::move(analyticId), request = std::move(request),
          context = std::move(context)](const BackendError& error) {
    BackendWrappers* layer = self.Get();
    if (!layer) return;
    layer->MarkResponse(*c);
    // The request name heads the pop-up's text, while the context is what HandleError receives;
    // callers word the two differently, as in "ConsumeItem" and "Consume Item".
    Hooks().ShowServerIssuePopUp(true, analyticId, request + " - " + error.ErrorMessage);
    layer->HandleError(error, context);
  };
}

// Only the shared handlers are needed here: success releases the queue, failure keeps it held. The
// timing name carries the instance id, so the log tells apart two consumed instances of the same
// item.
void BackendWrappers::ConsumeItem(ConsumeItemRequest request, std::function<void()> success, std::string analyticId) {
  Engine::Handle<BackendWrappers> self(this);
  StartClientRequest("ConsumeItem-" + request.ItemInstanceId, [self, request, success = std::move(success),
                                                               analyticId](std::shared_ptr<Call> c) {
    BackendClient::Call("/Client/ConsumeItem", Engine::Fields::ToJson(request),
                        QueuedRequestSuccess(self, c, success),
                        QueuedRequestFailure(self, c, analyticId, "ConsumeItem", "Consume Item"));
  });
}

// The result only tells whether the request was queued. On false nothing is sent and neither
// callback runs; on true the server's verdict comes later through the callbacks.
bool BackendWrappers::SetDisplayName(std::string displayName, std::function<void()> success,
                                     std::function<void()> nameNonSucess, std::string analyticId) {
  // Characters, not bytes: count UTF-8 lead bytes.
  size_t characters = 0;
  // Continuation bytes have the form 10xxxxxx and are not counted. "Zoë" is the four bytes 5A 6F
  // C3 AB; AB masked with C0 gives 80, so the count is 3 and the name is long enough.
  for (unsigned char c : displayName) characters += (c & 0xC0) != 0x80;
  if (characters < 3 || characters > 25) {
    Engine::Log::Error("Username must be between 3 and 25 characters!");
    return false;
  }
  Engine::Handle<BackendWrappers> self(this);
  StartClientRequest("UpdateUserTitleData", [self, displayName, success = std::move(success),
                                             nameNonSucess = std::move(nameNonSucess),
                                             analyticId](std::shared_ptr<Call> c) {
    BackendClient::Call(
        "/Client/UpdateUserTitleDisplayName", Json{{"DisplayName", displayName}}, QueuedRequestSuccess(self, c, success),
        [self, c, nameNonSucess, analyticId](const BackendError& error) {
          BackendWrappers* layer = self.Get();
          if (!layer) return;
          layer->MarkResponse(*c);
          if (error.Error == BackendErrorCode::NameNotAvailable || error.Error == BackendErrorCode::ProfaneDisplayName) {
            // The player picks another name; the refused one holds nothing up.
            layer->FinishCall(*c);
            // Called after the call has left the queue, so a new attempt started from this
            // callback does not wait behind the refused one.
            if (nameNonSucess) nameNonSucess();
            return;
          }
          // Other errors are not the name's fault. As in QueuedRequestFailure, the call is not
          // finished and nameNonSucess is not called.
          Hooks().ShowServerIssuePopUp(true, analyticId, "UpdateUserName - " + error.ErrorMessage);
          layer->HandleError(error, "UpdateUserName");
        });
  });
  return true;
}

// Sent directly, without a Call, so it neither waits for the queue nor holds it and has no timing
// entry. It needs both a logged-in player and a push token, and does nothing when either is empty.
// A failure is logged and reported to analytics, but the player sees no pop-up.
void BackendWrappers::RegisterForPushNotifications() {
  const std::string backendId = BackendClient::CurrentSession().PlayerId;
  const std::string pushToken = Hooks().PushToken();
  if (backendId.empty() || pushToken.empty()) return;
  BackendClient::Call(
      "/Client/AndroidDevicePushNotificationRegistration", Json{{"DeviceToken", pushToken}}, nullptr,
      [](const BackendError& error) {
        Engine::Log::Error("Push registration failed: " + error.GenerateErrorReport());
        Hooks().SendAnalyticsEvent("push_notification_failed", {});
      });
}

}  // namespace Backend
