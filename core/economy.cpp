/*
 * Holds balances in a map keyed by currency code and passes changes on to display text, listeners
 * and analytics. Deposit and Withdraw write the map first, then refresh the copied active-world
 * balance, then notify. Gains with a source are batched and sent later, by a timed routine or on a
 * pause change, while spends with a source are sent at once. SetBalance and ReloadActiveWorld
 * write balances without notifying. Initialize has to run before the text updates and the timed
 * sending work.
 */
#include "core/economy.h"

#include "backend/analytics/orr_analytics.h"
#include "backend/config/config.h"
#include "backend/save_game.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "toolkit/action_extensions.h"
#include "toolkit/collection_extensions.h"
#include "toolkit/orr_assert.h"
#include "toolkit/orr_format.h"

namespace Scripts {
namespace {

using Orrindale::Orr::Assert;

const Configs::WorldConfig* FindWorldRow(const std::string& worldId) {
  const Configs::Config* config = Configs::Config::Instance();
  if (!config) return nullptr;
  for (const auto& row : config->Worlds)
    if (row.Id == worldId) return &row;
  return nullptr;
}

const Configs::WorldConfig* ActiveWorldRow() {
  const Worlds* worlds = Worlds::Instance();
  return worlds && worlds->ActiveWorldConfig ? &*worlds->ActiveWorldConfig : nullptr;
}

bool WorldLoaded() {
  const Worlds* worlds = Worlds::Instance();
  return worlds && worlds->ActiveWorld;
}

// The platform's default decimal text: shortest round-trip form.
std::string DecimalText(double v) { return fmt::format("{}", v); }

}  // namespace

void Economy::Initialize() {
  // The flag keeps a second Initialize from adding another handler and flush routine. The handler
  // ignores the change and formats the stored balance, which works because balances are written
  // before notifying.
  if (!initialized_) {
    initialized_ = true;
    updatedCurrencyWithId_ += [this](const std::string& cur, double) {
      CurrencyToString[cur] = Orrindale::Orr::FormatDouble(Currencies[cur], 4, 2, " ", false);
    };
    StartRoutine(FlushRoutine());
  }
  UpdateEconomyStrings();
}

std::string Economy::ActiveWorldCurrency() {
  const Configs::WorldConfig* row = ActiveWorldRow();
  Assert(row != nullptr, "Cannot get world currency while not world is loaded");
  if (!row) return {};
  // The row search runs when the active world's id differs from the cached one; repeated deposits
  // in one world reuse the static copy.
  if (row->Id != CachedActiveWorldId) {
    CachedActiveWorldCurrency = GetWorldCurrency(row->Id);
    CachedActiveWorldId = row->Id;
  }
  return CachedActiveWorldCurrency;
}

std::string Economy::ActiveWorldSecondaryCurrency() {
  const Configs::WorldConfig* row = ActiveWorldRow();
  Assert(row != nullptr, "Cannot get world currency while not world is loaded");
  return row ? GetWorldSecondaryCurrency(row->Id) : std::string();
}

std::string Economy::ActiveTotalWorldCurrency() {
  const Configs::WorldConfig* row = ActiveWorldRow();
  return row ? GetTotalWorldCurrency(row->Id) : std::string();
}

std::string Economy::GetWorldCurrency(const std::string& worldId) {
  // The first row with that id decides, even when its field is empty.
  if (const Configs::WorldConfig* row = FindWorldRow(worldId)) return row->SoftCurrencyDefinition;
  // Without a row the code is derived from the id: "main" gives "main_Soft".
  return worldId + "_Soft";
}

std::string Economy::GetTotalWorldCurrency(const std::string& worldId) { return worldId + "_Soft_Total"; }

std::string Economy::GetWorldSecondaryCurrency(const std::string& worldId) {
  if (const Configs::WorldConfig* row = FindWorldRow(worldId)) return row->SecondaryCurrency;
  return {};
}

void Economy::RefreshActiveWorldSoftCurrency() {
  if (!WorldLoaded()) return;
  ActiveWorldSoftCurrency = Currencies[ActiveWorldCurrency()];
}

// Listeners of this one currency run before the any-currency ones. The text handler is among the
// latter, so a single-currency listener that reads GetCurrencyString gets the text from before
// this change.
void Economy::NotifyChange(const std::string& cur, double change) {
  if (auto it = updatedCurrency_.find(cur); it != updatedCurrency_.end())
    Orrindale::ActionExtensions::Fire(it->second, change);
  Orrindale::ActionExtensions::Fire(updatedCurrencyWithId_, cur, change);
}

void Economy::Deposit(const std::string& cur, double amount, const std::string& source) {
  // Withdraw leaves the lifetime total alone: deposit 100, spend 30, and the balance is up by 70
  // but the total by 100. The row test comes first because ActiveWorldCurrency asserts without
  // one.
  if (ActiveWorldRow() && cur == ActiveWorldCurrency()) Currencies[ActiveTotalWorldCurrency()] += amount;
  Currencies[cur] += amount;
  RefreshActiveWorldSoftCurrency();
  NotifyChange(cur, amount);
  if (source.empty()) return;
  // Gains of the same currency and source merge until the next flush: 5 and then 7 become one
  // entry of 12, sent as one event.
  for (auto it = CurrencySources.rbegin(); it != CurrencySources.rend(); ++it) {
    if (it->Currency == cur && it->Source == source) {
      it->Amount += amount;
      return;
    }
  }
  CurrencySources.push_back(BatchedCurrencySource{cur, amount, source});
}

bool Economy::Withdraw(const std::string& cur, double amount, const std::string& source) {
  // An unknown currency starts at 0 here, so a positive amount is refused. Spending the exact
  // balance is allowed, as in Has. A refusal sends no notification or event.
  double& balance = Currencies[cur];
  if (balance < amount) return false;
  balance -= amount;
  RefreshActiveWorldSoftCurrency();
  NotifyChange(cur, -amount);
  if (!source.empty())
    ::Orrindale::OrrAnalytics::SendEvent(
        "currency_sink", {{"currency", cur}, {"amount", DecimalText(amount)}, {"currency_source", source}});
  return true;
}

bool Economy::Has(const std::string& cur, double amount) const {
  return amount <= Orrindale::CollectionExtensions::Get(Currencies, cur);
}

double Economy::Balance(const std::string& cur) const {
  auto it = Currencies.find(cur);
  return it == Currencies.end() ? 0 : it->second;
}

void Economy::SetBalance(const std::string& cur, double amount) {
  Currencies[cur] = amount;
  RefreshActiveWorldSoftCurrency();
}

// Stores "0" for a currency without text yet. The reference points at the map entry, so later
// updates show through it.
const std::string& Economy::GetCurrencyString(const std::string& cur) {
  return CurrencyToString.try_emplace(cur, "0").first->second;
}

void Economy::UpdateEconomyStrings() {
  for (const auto& [cur, balance] : Currencies) CurrencyToString[cur] = Orrindale::Orr::FormatDouble(balance, 4, 1, " ", false);
}

void Economy::ReloadActiveWorld() {
  const Configs::WorldConfig* row = ActiveWorldRow();
  const WorldData* record = SaveGame::ActiveWorldData;
  if (!row || !record) {
    Engine::Log::Error("Cannot reload the ledger without an active world and its record");
    return;
  }
  // These writes bypass NotifyChange, so the texts are rebuilt explicitly below.
  Currencies[GetWorldCurrency(row->Id)] = record->Currency;
  Currencies[GetTotalWorldCurrency(row->Id)] = record->TotalCurrency;
  ActiveWorldSoftCurrency = record->Currency;
  UpdateEconomyStrings();
}

void Economy::FlushCurrencySources() {
  for (const auto& s : CurrencySources)
    ::Orrindale::OrrAnalytics::SendEvent(
        "currency_source", {{"currency", s.Currency}, {"amount", DecimalText(s.Amount)}, {"currency_source", s.Source}});
  CurrencySources.clear();
}

Engine::Routine Economy::FlushRoutine() {
  for (;;) {
    co_await Engine::Wait::Seconds(5);
    FlushCurrencySources();
  }
}

// The flag is ignored, so gains waiting for the five-second timer go out both on pausing and on
// resuming.
void Economy::OnApplicationPause(bool) { FlushCurrencySources(); }

Orrindale::ListenerToken Economy::AddListener(const std::string& cur, CurrencyListener listener) {
  // The first listener creates the currency's event, which is why removing from a currency that
  // never had one logs an error.
  return updatedCurrency_[cur] += std::move(listener);
}

void Economy::RemoveListener(const std::string& cur, Orrindale::ListenerToken token) {
  auto it = updatedCurrency_.find(cur);
  if (it == updatedCurrency_.end()) {
    Engine::Log::Error("Tried to remove listener from a currency with no actions");
    return;
  }
  it->second -= token;
}

Orrindale::ListenerToken Economy::AddListener(AnyCurrencyListener listener) {
  return updatedCurrencyWithId_ += std::move(listener);
}

void Economy::RemoveListener(Orrindale::ListenerToken token) { updatedCurrencyWithId_ -= token; }

}  // namespace Scripts
