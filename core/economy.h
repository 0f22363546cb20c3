#pragma once
// The one ledger of every currency the player holds. Every gain goes through
// Deposit and every spend through Withdraw, which refuses when the balance is
// short. The active world's soft currency and its lifetime total move in step.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "toolkit/event.h"
#include "toolkit/singleton.h"

namespace Scripts {

class Economy : public Orrindale::Singleton<Economy> {
 public:
  struct BatchedCurrencySource {
    std::string Currency;
    double Amount = 0;
    std::string Source;
  };

  using CurrencyListener = std::function<void(double change)>;
  using AnyCurrencyListener = std::function<void(const std::string& currency, double change)>;

  std::map<std::string, double> Currencies;
  std::map<std::string, std::string> CurrencyToString;
  double ActiveWorldSoftCurrency = 0;
  static inline const std::string HardCurrency = "HA";
  std::vector<BatchedCurrencySource> CurrencySources;
  static inline std::string CachedActiveWorldCurrency;
  static inline std::string CachedActiveWorldId;

  void Initialize();

  // The active world's currency ids; assert when no world is loaded.
  static std::string ActiveWorldCurrency();
  static std::string ActiveWorldSecondaryCurrency();
  static std::string ActiveTotalWorldCurrency();
  static std::string GetWorldCurrency(const std::string& worldId);
  static std::string GetTotalWorldCurrency(const std::string& worldId);
  static std::string GetWorldSecondaryCurrency(const std::string& worldId);

  void Deposit(const std::string& cur, double amount, const std::string& source = {});
  bool Withdraw(const std::string& cur, double amount, const std::string& source = {});
  bool Has(const std::string& cur, double amount) const;
  const std::string& GetCurrencyString(const std::string& cur);
  void UpdateEconomyStrings();
  void ReloadActiveWorld();
  void FlushCurrencySources();
  // Sets a balance as the backend reports it (no listeners, no analytics).
  void SetBalance(const std::string& cur, double amount);
  double Balance(const std::string& cur) const;

  // Listeners are called directly: an exception reaches the depositor.
  Orrindale::ListenerToken AddListener(const std::string& cur, CurrencyListener listener);
  void RemoveListener(const std::string& cur, Orrindale::ListenerToken token);
  Orrindale::ListenerToken AddListener(AnyCurrencyListener listener);
  void RemoveListener(Orrindale::ListenerToken token);

  void OnApplicationPause(bool paused) override;

 private:
  Engine::Routine FlushRoutine();
  void NotifyChange(const std::string& cur, double change);
  void RefreshActiveWorldSoftCurrency();

  std::map<std::string, Orrindale::Event<double>> updatedCurrency_;
  Orrindale::Event<std::string, double> updatedCurrencyWithId_;
  bool initialized_ = false;
};

}  // namespace Scripts
