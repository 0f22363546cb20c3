// A grant checked against the device's prediction of it.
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
#include "backend/login/backend_login.h"
#include "engine/core/clock.h"
#include "engine/core/device.h"
#include "engine/net/http_client.h"
#include "toolkit/collection_extensions.h"
#include "toolkit/orr_time.h"

namespace Backend {

using namespace CallLayerText;

// Builds the payload handler for a granting function. Every path returns true, which tells
// HandleAzureReply to finish the call, so even a mismatch does not block the queue. The success
// callback runs only when there was no prediction or when the prediction held.
BackendWrappers::PayloadFn BackendWrappers::GrantHandler(std::function<void(const GrantItemsResponse&)> successCallback,
                                                         std::optional<Cards> cards,
                                                         std::optional<Currencies> currencies) {
  return [successCallback = std::move(successCallback), cards = std::move(cards),
          currencies = std::move(currencies)](const Json& payload) {
    std::optional<GrantItemsResponse> response;
    if (payload.is_object()) {
      response.emplace();
      Engine::Fields::ReadContext ctx;
      ctx.What = "grant reply";
      Engine::Fields::FromJson(payload, *response, ctx);
    }
    // Without a prediction there is nothing to compare, and a payload that is not an object
    // reaches the callback as an empty response.
    if (!cards && !currencies) {
      if (successCallback) successCallback(response ? *response : GrantItemsResponse{});
      return true;
    }
    const Cards noCards;
    const Currencies noCurrencies;
    // If only one prediction was given, the other counts as empty rather than unchecked: with
    // cards alone, a reply that also grants 50 of a compared currency is a mismatch.
    const Cards& predictedCards = cards ? *cards : noCards;
    const Currencies& predictedCurrencies = currencies ? *currencies : noCurrencies;
    if (ValidateClientPredictedAgainstServer(response ? &*response : nullptr, predictedCards, predictedCurrencies)) {
      Engine::Log::Info("Finished validating items");
      // The dereference relies on the validation returning false for a null response.
      if (successCallback) successCallback(*response);
      return true;
    }
    // A null response was already logged by the validation, and there would be no server side to
    // print.
    if (response) {
      using Scripts::Orrindale::CollectionExtensions::StringSeparate;
      const std::string serverCards = StringSeparate(
          response->ItemGrantResults,
          [](const ItemInstance& i) {
            return fmt::format("{}, {}", i.ItemId, i.UsesIncrementedBy ? std::to_string(*i.UsesIncrementedBy) : "");
          },
          ", ");
      Engine::Log::Error("Client Server mismatch! ClientCards: " + JoinEntries(predictedCards) +
                         ", ClientCurrencies: " + JoinEntries(predictedCurrencies) +
                         "\nServerCards: " + serverCards + ", ServerCurrencies: " +
                         JoinEntries(response->Currencies));
    }
    Hooks().ShowPopUp("Server Error!", "The server ran into an issue. Please restart and try again.", "Restart", "",
                      [] { Hooks().QuitApplication(); });
    // The call ends normally: the player quits through the pop-up.
    return true;
  };
}

// Compares in both directions, since either side may hold an id the other lacks. Each loop stops
// at its first mismatch but the later loops still run, so one check can log up to four differing
// entries.
bool BackendWrappers::ValidateClientPredictedAgainstServer(const GrantItemsResponse* response, const Cards& cards,
                                                           const Currencies& currencies) {
  if (!response) {
    Engine::Log::Error("Response for validating client against server was null!!!");
    return false;
  }
  const std::string worldCurrency = Hooks().ActiveWorldCurrency();
  // These currencies are left out in both directions, so a difference in them never fails the
  // check.
  auto skipped = [&](const std::string& id) { return id == worldCurrency || id == "SOFT"; };
  auto mismatch = [](const std::string& id, const std::string& value) {
    Engine::Log::Info(fmt::format("{0}, {1}", id, value));
  };
  bool result = true;

  for (const auto& [id, amount] : response->Currencies) {
    if (skipped(id)) continue;
    auto it = currencies.find(id);
    if (it == currencies.end() || !SameAmount(static_cast<double>(it->second), amount)) {
      mismatch(id, fmt::format("{}", amount));
      result = false;
      break;
    }
  }
  // Instances of one item are not added up: each must carry the full predicted count. With 2
  // predicted, a single instance of 2 passes, while two instances of 1 fail. An absent
  // UsesIncrementedBy is a mismatch too.
  for (const auto& instance : response->ItemGrantResults) {
    auto it = cards.find(instance.ItemId);
    if (it == cards.end() || !instance.UsesIncrementedBy || *instance.UsesIncrementedBy != it->second) {
      mismatch(instance.ItemId, instance.UsesIncrementedBy ? std::to_string(*instance.UsesIncrementedBy) : "");
      result = false;
      break;
    }
  }
  // Finds currencies the server did not grant. Even a predicted amount of 0 needs an entry in the
  // reply.
  for (const auto& [id, amount] : currencies) {
    if (skipped(id)) continue;
    auto it = response->Currencies.find(id);
    if (it == response->Currencies.end() || !SameAmount(it->second, static_cast<double>(amount))) {
      mismatch(id, std::to_string(amount));
      result = false;
      break;
    }
  }
  // Finds predicted cards the reply lacks. Looking at the first instance is enough, because the
  // loop over the instances has already compared the others or failed.
  for (const auto& [id, count] : cards) {
    const ItemInstance* first = nullptr;
    for (const auto& instance : response->ItemGrantResults) {
      if (instance.ItemId == id) {
        first = &instance;
        break;
      }
    }
    if (!first || !first->UsesIncrementedBy || *first->UsesIncrementedBy != count) {
      mismatch(id, std::to_string(count));
      result = false;
      break;
    }
  }
  return result;
}

}  // namespace Backend
