#pragma once
// The platform store's stand-in: real-money products, purchases and signed
// receipts, as the game calls them.
//
// Products come from a small table (content/config/store_products.json; the
// product id is the catalog item's id). A purchase is bound to the backend
// player id and answers on a later frame (Update): Purchased (with a signed
// receipt), Cancelled, Failed, Pending or AlreadyOwned. In a window the game's
// Buy/Cancel sheet answers it (AwaitingChoice, Choose); headless, the
// NextOutcome knob does.
//
// A purchase stays unfinished until the game calls FinishTransaction, which
// it does only once the server accepted the receipt; unfinished purchases are
// kept in a file of the data folder and delivered again at the next start
// (Open). Restore answers the non-consumables and live subscriptions bought.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/store/store_receipt.h"

namespace Services {

enum class StoreProductKind { Consumable, NonConsumable, Subscription };

struct StoreProduct {
  std::string ProductId;
  std::string PriceText;     // "$0.99"
  int64_t PriceMicros = 0;   // 990000
  std::string CurrencyCode;  // "USD"
  StoreProductKind Kind = StoreProductKind::Consumable;
  int32_t SubscriptionDays = 0;  // a subscription's period
};

// The table's products; nothing (with `error`) when a row is malformed.
std::optional<std::vector<StoreProduct>> ReadStoreProducts(std::string_view tableJson, std::string& error);

enum class PurchaseOutcome { Purchased, Cancelled, Failed, Pending, AlreadyOwned };

struct StorePurchase {
  PurchaseOutcome Outcome = PurchaseOutcome::Failed;
  std::string ProductId;
  std::string TransactionId;  // Purchased and Pending
  std::string Receipt;        // Purchased
  std::string Message;        // why, for Failed
};

class LocalPlatformStore {
 public:
  using PurchaseHandler = std::function<void(const StorePurchase&)>;

  // The products, and the file that keeps what was bought (empty: memory only).
  // Unfinished purchases in the file are delivered again on the next Update.
  void Open(std::vector<StoreProduct> products, std::filesystem::path stateFile);
  const std::vector<StoreProduct>& Products() const { return products_; }
  const StoreProduct* Product(std::string_view productId) const;

  // Must match the backend's receipt secret.
  void SetSecret(std::string secret) { secret_ = std::move(secret); }
  // Receives every answer (new purchases and redelivered ones) on the main thread.
  void SetPurchaseHandler(PurchaseHandler handler) { handler_ = std::move(handler); }

  // Starts a purchase; false when another one is open or the product is unknown.
  bool Purchase(const std::string& productId, const std::string& playerId);
  // What the next purchase answers when nobody chooses (headless); a window's sheet calls Choose.
  std::optional<PurchaseOutcome> NextOutcome = PurchaseOutcome::Purchased;
  bool AwaitingChoice() const { return open_.has_value() && !NextOutcome; }
  const std::string& AwaitingProduct() const;
  void Choose(bool buy);
  // Settles a pending purchase: a later Purchased, or a Failed.
  void ResolvePending(const std::string& transactionId, bool paid);
  void Update();

  // After the server accepted the receipt: the purchase is done and not delivered again.
  void FinishTransaction(const std::string& transactionId);
  size_t UnfinishedCount() const;
  // Non-consumables and subscriptions still running at `nowUnixSeconds`, with their receipts.
  std::vector<StorePurchase> Restore(const std::string& playerId, int64_t nowUnixSeconds) const;

  // Unix seconds; tests set it.
  std::function<int64_t()> Now;

 private:
  struct Transaction {
    StoreReceipt Receipt;
    std::string Signed;
    bool Pending = false;
    bool Finished = false;
  };
  struct OpenPurchase {
    std::string ProductId, PlayerId;
  };

  void Answer(const OpenPurchase& purchase, PurchaseOutcome outcome);
  bool Owns(const std::string& playerId, const StoreProduct& product, int64_t now) const;
  StorePurchase Delivered(const Transaction& t) const;
  void Save() const;
  void Load();
  int64_t NowSeconds() const;

  std::vector<StoreProduct> products_;
  std::filesystem::path stateFile_;
  std::string secret_ = std::string(kDefaultStoreSecret);
  PurchaseHandler handler_;
  std::optional<OpenPurchase> open_;
  bool answerDue_ = false;  // the open purchase answers on the next Update, never in the same call
  std::vector<Transaction> transactions_;
  std::vector<StorePurchase> toDeliver_;
};

}  // namespace Services
