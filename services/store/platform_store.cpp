/*
 * Keeps a ledger of local purchases and answers them through one queue. Purchase opens a single
 * request, Choose or Update settles it through Answer, and the results wait in toDeliver_ until
 * Update hands them to the handler. Each ledger entry holds its signed receipt; Save rewrites the
 * whole list after a change, and Load takes back the entries whose receipt verifies. The secret
 * therefore has to be set before Open, because Load checks signatures with it.
 */
#include "services/store/platform_store.h"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace Services {
namespace {

using Json = nlohmann::json;

std::optional<StoreProductKind> KindNamed(std::string_view name) {
  if (name == "Consumable") return StoreProductKind::Consumable;
  if (name == "NonConsumable") return StoreProductKind::NonConsumable;
  if (name == "Subscription") return StoreProductKind::Subscription;
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<StoreProduct>> ReadStoreProducts(std::string_view tableJson, std::string& error) {
  // With exceptions turned off, broken JSON comes back as a discarded value, which is no array and
  // so ends in the error below.
  const Json table = Json::parse(tableJson, nullptr, false);
  if (!table.is_array()) {
    error = "the store products table is not a JSON list";
    return std::nullopt;
  }
  std::vector<StoreProduct> products;
  for (size_t i = 0; i < table.size(); ++i) {
    const Json& row = table[i];
    const std::string at = "store product " + std::to_string(i);
    auto text = [&](const char* name, std::string& out) {
      // A row that is not an object, such as 5 or null, takes the end iterator and is reported
      // like a missing member. An empty text counts as missing too.
      auto it = row.is_object() ? row.find(name) : row.end();
      if (it == row.end() || !it->is_string() || it->get<std::string>().empty()) return false;
      out = it->get<std::string>();
      return true;
    };
    StoreProduct p;
    std::string kind;
    if (!text("ProductId", p.ProductId) || !text("PriceText", p.PriceText) || !text("CurrencyCode", p.CurrencyCode) ||
        !text("Kind", kind)) {
      error = at + " needs ProductId, PriceText, CurrencyCode and Kind as texts";
      return std::nullopt;
    }
    // The four texts were found, so the row is known to be an object from here on.
    auto micros = row.find("PriceMicros");
    // A price written as 990000.0 parses as a floating-point number, not an integer, and is
    // refused along with zero and negative ones.
    if (micros == row.end() || !micros->is_number_integer() || micros->get<int64_t>() <= 0) {
      error = at + " (" + p.ProductId + ") needs a positive whole PriceMicros";
      return std::nullopt;
    }
    p.PriceMicros = micros->get<int64_t>();
    const auto parsedKind = KindNamed(kind);
    if (!parsedKind) {
      error = at + " (" + p.ProductId + ") has the unknown kind " + kind;
      return std::nullopt;
    }
    p.Kind = *parsedKind;
    if (p.Kind == StoreProductKind::Subscription) {
      auto days = row.find("SubscriptionDays");
      if (days == row.end() || !days->is_number_integer() || days->get<int64_t>() < 1 || days->get<int64_t>() > 366) {
        error = at + " (" + p.ProductId + ") is a subscription without SubscriptionDays from 1 to 366";
        return std::nullopt;
      }
      // The range check above makes the narrowing to 32 bits lossless. Other kinds keep 0 days,
      // even when the row names a number.
      p.SubscriptionDays = days->get<int32_t>();
    }
    products.push_back(std::move(p));
  }
  return products;
}

void LocalPlatformStore::Open(std::vector<StoreProduct> products, std::filesystem::path stateFile) {
  products_ = std::move(products);
  stateFile_ = std::move(stateFile);
  // Everything from an earlier Open goes, an unanswered purchase included, so that Load appends to
  // an empty ledger.
  transactions_.clear();
  toDeliver_.clear();
  open_.reset();
  Load();
  // Paid but never finished: the game did not hear back from its server in time.
  for (const Transaction& t : transactions_)
    if (!t.Finished && !t.Pending) toDeliver_.push_back(Delivered(t));
}

// The pointer goes into products_ and dies when the next Open replaces the list. If two rows share
// an id, the first one wins.
const StoreProduct* LocalPlatformStore::Product(std::string_view productId) const {
  for (const StoreProduct& p : products_)
    if (p.ProductId == productId) return &p;
  return nullptr;
}

bool LocalPlatformStore::Purchase(const std::string& productId, const std::string& playerId) {
  if (open_ || !Product(productId) || playerId.empty()) return false;
  open_ = OpenPurchase{productId, playerId};
  // Update leaves this flag set after it has answered. Without the reset here, the next purchase
  // would be answered on its first Update.
  answerDue_ = false;
  return true;
}

const std::string& LocalPlatformStore::AwaitingProduct() const {
  // The function returns a reference, so the empty answer needs a string that outlives the call.
  static const std::string none;
  return open_ ? open_->ProductId : none;
}

void LocalPlatformStore::Choose(bool buy) {
  if (!open_) return;
  // A copy is needed: reset destroys the stored request, and Answer still reads from it.
  const OpenPurchase purchase = *open_;
  open_.reset();
  Answer(purchase, buy ? PurchaseOutcome::Purchased : PurchaseOutcome::Cancelled);
}

// With NextOutcome set, the first Update after Purchase just raises answerDue_. The second one
// answers, and because the queue is emptied further down, the handler hears of it in that same
// call. With NextOutcome empty the request stays open until Choose.
void LocalPlatformStore::Update() {
  if (open_ && NextOutcome) {
    if (answerDue_) {
      const OpenPurchase purchase = *open_;
      open_.reset();
      Answer(purchase, *NextOutcome);
    } else {
      answerDue_ = true;  // answer on the frame after the purchase started
    }
  }
  if (toDeliver_.empty()) return;
  // The handler may call back into the store, for instance Purchase or ResolvePending. Answers
  // queued meanwhile land in the emptied toDeliver_ and wait for the next Update, so the vector
  // being walked never changes. Without a handler the answers are dropped, so it belongs in place
  // before the first Update.
  std::vector<StorePurchase> answers;
  answers.swap(toDeliver_);
  for (const StorePurchase& answer : answers)
    if (handler_) handler_(answer);
}

void LocalPlatformStore::Answer(const OpenPurchase& purchase, PurchaseOutcome outcome) {
  // Not null here: Purchase accepts known ids alone, and Open drops the open request when it
  // replaces the products.
  const StoreProduct* product = Product(purchase.ProductId);
  StorePurchase answer;
  answer.ProductId = purchase.ProductId;
  answer.Outcome = outcome;
  const int64_t now = NowSeconds();
  // Ownership is checked before a transaction exists, so AlreadyOwned leaves no trace in the
  // ledger. Cancelled and Failed skip the check and pass through unchanged.
  if ((outcome == PurchaseOutcome::Purchased || outcome == PurchaseOutcome::Pending) && Owns(purchase.PlayerId, *product, now))
    answer.Outcome = PurchaseOutcome::AlreadyOwned;
  if (answer.Outcome == PurchaseOutcome::Purchased || answer.Outcome == PurchaseOutcome::Pending) {
    Transaction t;
    t.Receipt.TransactionId = NewStoreTransactionId();
    t.Receipt.ProductId = product->ProductId;
    t.Receipt.PlayerId = purchase.PlayerId;
    t.Receipt.PurchasedUnixSeconds = now;
    // A subscription of 30 days ends 30 * 86400 = 2592000 seconds after `now`; the other kinds
    // keep 0, which means no expiry.
    if (product->Kind == StoreProductKind::Subscription)
      t.Receipt.ExpiresUnixSeconds = now + int64_t{product->SubscriptionDays} * 86400;
    auto signedReceipt = SignStoreReceipt(secret_, t.Receipt);
    // Signing refuses ids out of form, such as a product id with a dot or the empty transaction id
    // left by a failed random source. The purchase then ends as Failed and nothing is recorded.
    if (!signedReceipt) {
      answer.Outcome = PurchaseOutcome::Failed;
      answer.Message = "The store could not make a receipt";
    } else {
      t.Signed = std::move(*signedReceipt);
      t.Pending = answer.Outcome == PurchaseOutcome::Pending;
      answer.TransactionId = t.Receipt.TransactionId;
      // A pending answer carries the transaction id alone. Its receipt is already signed, so it
      // stays in the ledger until ResolvePending reports the payment.
      if (!t.Pending) answer.Receipt = t.Signed;
      transactions_.push_back(std::move(t));
      Save();
    }
  }
  if (answer.Outcome == PurchaseOutcome::Failed && answer.Message.empty()) answer.Message = "The payment failed";
  toDeliver_.push_back(std::move(answer));
}

// Looks at pending entries alone, so settling the same transaction a second time finds nothing and
// changes nothing.
void LocalPlatformStore::ResolvePending(const std::string& transactionId, bool paid) {
  auto it = std::find_if(transactions_.begin(), transactions_.end(), [&](const Transaction& t) {
    return t.Pending && t.Receipt.TransactionId == transactionId;
  });
  if (it == transactions_.end()) return;
  if (paid) {
    it->Pending = false;
    toDeliver_.push_back(Delivered(*it));
  } else {
    // Filled before the erase below, since the product id is read through the iterator that erase
    // invalidates.
    StorePurchase failed;
    failed.Outcome = PurchaseOutcome::Failed;
    failed.ProductId = it->Receipt.ProductId;
    failed.TransactionId = transactionId;
    failed.Message = "The pending payment was declined";
    toDeliver_.push_back(std::move(failed));
    transactions_.erase(it);
  }
  Save();
}

// Pending entries are passed over, as they are not paid yet. An entry whose product has left the
// table is erased like a consumable, because Restore could not report it anyway.
void LocalPlatformStore::FinishTransaction(const std::string& transactionId) {
  for (auto it = transactions_.begin(); it != transactions_.end(); ++it) {
    if (it->Receipt.TransactionId != transactionId || it->Pending) continue;
    const StoreProduct* product = Product(it->Receipt.ProductId);
    // A finished consumable is spent; what can be restored stays on record.
    if (!product || product->Kind == StoreProductKind::Consumable) transactions_.erase(it);
    else it->Finished = true;
    Save();
    // The loop has to end here: after an erase, `it` is no longer valid.
    return;
  }
}

// Pending entries count as well, although Open does not queue them for delivery.
size_t LocalPlatformStore::UnfinishedCount() const {
  return static_cast<size_t>(
      std::count_if(transactions_.begin(), transactions_.end(), [](const Transaction& t) { return !t.Finished; }));
}

// Finished plays no part here, so a paid entry is restored whether or not the game has finished
// it. The expiry is exclusive: a subscription ending at 1000 is restored at 999 but not at 1000.
std::vector<StorePurchase> LocalPlatformStore::Restore(const std::string& playerId, int64_t nowUnixSeconds) const {
  std::vector<StorePurchase> restored;
  for (const Transaction& t : transactions_) {
    const StoreProduct* product = Product(t.Receipt.ProductId);
    if (t.Pending || t.Receipt.PlayerId != playerId || !product) continue;
    const bool keeps = product->Kind == StoreProductKind::NonConsumable ||
                       (product->Kind == StoreProductKind::Subscription && t.Receipt.ExpiresUnixSeconds > nowUnixSeconds);
    if (keeps) restored.push_back(Delivered(t));
  }
  return restored;
}

// Asks Restore, so that what blocks a new purchase and what can be restored follow one rule.
// Consumables are never owned and can be bought again.
bool LocalPlatformStore::Owns(const std::string& playerId, const StoreProduct& product, int64_t now) const {
  if (product.Kind == StoreProductKind::Consumable) return false;
  for (const StorePurchase& p : Restore(playerId, now))
    if (p.ProductId == product.ProductId) return true;
  return false;
}

StorePurchase LocalPlatformStore::Delivered(const Transaction& t) const {
  StorePurchase p;
  p.Outcome = PurchaseOutcome::Purchased;
  p.ProductId = t.Receipt.ProductId;
  p.TransactionId = t.Receipt.TransactionId;
  p.Receipt = t.Signed;
  return p;
}

// The signed text and two flags are enough, because Load recovers the receipt's fields by
// verifying that text. A failed write is logged, and the ledger in memory stays as it is.
void LocalPlatformStore::Save() const {
  if (stateFile_.empty()) return;
  Json list = Json::array();
  for (const Transaction& t : transactions_)
    list.push_back(Json{{"Receipt", t.Signed}, {"Pending", t.Pending}, {"Finished", t.Finished}});
  std::string error;
  if (!Engine::WriteFileAtomically(stateFile_, list.dump(1), error))
    Engine::Log::Error("Store: could not keep the purchases in " + stateFile_.string() + ": " + error);
}

void LocalPlatformStore::Load() {
  if (stateFile_.empty() || !std::filesystem::exists(stateFile_)) return;
  std::vector<uint8_t> bytes;
  if (!Engine::ReadFileBytes(stateFile_, bytes)) {
    Engine::Log::Error("Store: could not read " + stateFile_.string());
    return;
  }
  const Json list = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!list.is_array()) {
    Engine::Log::Error("Store: " + stateFile_.string() + " is not a list of purchases; it is left as it is");
    return;
  }
  for (const Json& row : list) {
    // The contains test has to come first: operator[] on a const object must not be given a
    // missing key.
    if (!row.is_object() || !row.contains("Receipt") || !row["Receipt"].is_string()) continue;
    auto receipt = VerifyStoreReceipt(secret_, row["Receipt"].get<std::string>());
    if (!receipt) {
      Engine::Log::Warning("Store: a kept purchase with a receipt this store did not sign was skipped");
      continue;
    }
    Transaction t;
    t.Receipt = std::move(*receipt);
    t.Signed = row["Receipt"].get<std::string>();
    // A flag that is missing or not a boolean reads as false. A row with neither flag therefore
    // counts as paid but unfinished, and Open delivers it again.
    auto flag = [&](const char* name) {
      auto it = row.find(name);
      return it != row.end() && it->is_boolean() && it->get<bool>();
    };
    t.Pending = flag("Pending");
    t.Finished = flag("Finished");
    transactions_.push_back(std::move(t));
  }
}

int64_t LocalPlatformStore::NowSeconds() const {
  if (Now) return Now();
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace Services
