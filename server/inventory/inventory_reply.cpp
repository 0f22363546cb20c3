/*
 * Writes a player's balances and items as JSON text, appended to a single string. Items take two
 * passes: the first collects each item's text without its uses and adds up the card rows, the
 * second joins the texts and puts in the uses, which are final only after the last row. Both
 * writers check for a failed read before they append, and a failure gives up the whole payload.
 */
#include "server/inventory/inventory_reply.h"

#include <algorithm>
#include <climits>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backend/wire/items_wire.h"
#include "server/core/reply_json.h"
#include "server/items/server_tables.h"

namespace Server {
namespace {

using Engine::Sql::Statement;

// One item of the reply: its text up to the uses (which merging may change).
struct ItemText {
  // Offsets into the shared text and not pointers, because that string moves as it grows. Uses
  // counts only when HasUses is set.
  size_t Begin = 0, End = 0;
  bool HasUses = false;
  int64_t Uses = 0;
};

// Starts with a comma, so it must follow another member of an open object. The name is written
// unescaped and must be a plain literal; the text is escaped.
void AppendMember(std::string& out, std::string_view name, std::string_view text) {
  out += ",\"";
  out += name;
  out += "\":";
  AppendJsonString(out, text);
}

// A card's custom data always names its rank.
void AppendCardCustomData(std::string& out, std::string_view stored, bool isObject) {
  if (isObject && stored.find("\"Rank\"") != std::string_view::npos) {
    out += stored;
    return;
  }
  // Reached with isObject set only for text that Json::accept has passed, as parse throws on
  // malformed text. {"Level":"3"} becomes {"Level":"3","Rank":"0"}, and a card without usable data
  // gets {"Rank":"0"}.
  Json custom = isObject ? Json::parse(stored) : Json::object();
  if (!custom.contains("Rank")) custom["Rank"] = "0";
  AppendReplyJson(out, custom);
}

bool WriteCurrencies(RequestContext& ctx, std::string& out) {
  Statement balances = ctx.Db.Prepare("SELECT currency, amount FROM inventory_currencies WHERE player_id = ?1");
  balances.Bind(1, ctx.PlayerId);
  const auto& tables = ServerTables(ctx.Settings).LiveTables;
  std::map<std::string, int64_t> shown;  // by code, as a JSON object orders them
  while (balances.Step()) {
    std::string code = balances.Text(0);
    if (!IsDeviceHeldCurrency(tables.get(), code)) shown.emplace(std::move(code), balances.Int(1));
  }
  // Step ends the loop on a failure as well as after the last row, so a short list must not be
  // written before this test.
  if (balances.Failed()) return false;
  out += '{';
  bool first = true;
  for (const auto& [code, amount] : shown) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, code);
    out += ':';
    out += std::to_string(amount);
  }
  out += '}';
  return true;
}

bool WriteItems(RequestContext& ctx, std::string& out) {
  Statement owned = ctx.Db.Prepare(
      "SELECT instance_id, item_id, item_class, remaining_uses, custom_data, catalog_version, purchase_date "
      "FROM inventory_items WHERE player_id = ?1 ORDER BY rowid");
  owned.Bind(1, ctx.PlayerId);
  std::string texts;  // every item's text but its uses and closing brace
  std::vector<ItemText> items;
  std::unordered_map<std::string, size_t> cardAt;  // card id -> its one item
  while (owned.Step()) {
    const std::string_view itemId = owned.TextView(1);
    const std::string_view itemClass = owned.TextView(2);
    const bool card = Backend::ItemClasses::IsCard(std::string(itemClass));
    const bool hasUses = !owned.IsNull(3);
    const int64_t uses = hasUses ? owned.Int(3) : 0;
    if (card) {
      // items.size() is the index this card is about to get, which holds because a newly added
      // card always reaches the push_back below. The key is a copy, since the view into the row
      // does not outlast the next Step.
      auto [at, added] = cardAt.try_emplace(std::string(itemId), items.size());
      if (!added) {
        ItemText& first = items[at->second];
        // A row without uses counts as one: rows of 3, NULL and 2 give 3 + 1 = 4, then 4 + 2 = 6.
        const int64_t sum = (first.HasUses ? first.Uses : 1) + (hasUses ? uses : 1);
        first.Uses = std::min<int64_t>(sum, INT32_MAX);
        first.HasUses = true;
        continue;
      }
    }
    ItemText item{texts.size(), 0, hasUses, uses};
    texts += "{\"CatalogVersion\":";
    AppendJsonString(texts, owned.TextView(5));
    const std::string_view custom = owned.IsNull(4) ? std::string_view() : owned.TextView(4);
    // The look at the first character spares most other text a full check. Accepted text can be
    // copied into the reply as it stands.
    const bool isObject = !custom.empty() && custom.front() == '{' && Json::accept(custom);
    if (card) {
      texts += ",\"CustomData\":";
      AppendCardCustomData(texts, custom, isObject);
    } else if (isObject) {
      texts += ",\"CustomData\":";
      texts += custom;
    }
    // Members go in by name, from CatalogVersion to PurchaseDate. RemainingUses sorts last, which
    // is why it can be added in the second pass.
    AppendMember(texts, "ItemClass", itemClass);
    AppendMember(texts, "ItemId", itemId);
    AppendMember(texts, "ItemInstanceId", owned.TextView(0));
    if (!owned.IsNull(6)) AppendMember(texts, "PurchaseDate", owned.TextView(6));
    item.End = texts.size();
    items.push_back(item);
  }
  if (owned.Failed()) return false;
  // The 24 covers the 17 characters of the RemainingUses member's name and punctuation, five
  // digits, the closing brace and a comma. Longer numbers cost at most a reallocation.
  out.reserve(out.size() + texts.size() + items.size() * 24 + 2);
  out += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out.append(texts, items[i].Begin, items[i].End - items[i].Begin);
    // An unmerged row with NULL uses gets no RemainingUses member, while a merged card always has
    // one.
    if (items[i].HasUses) {
      out += ",\"RemainingUses\":";
      out += std::to_string(items[i].Uses);
    }
    out += '}';
  }
  out += ']';
  return true;
}

}  // namespace

std::optional<std::string> WriteInventoryPayload(RequestContext& ctx) {
  std::string out = "{\"Currencies\":";
  if (!WriteCurrencies(ctx, out)) return std::nullopt;
  out += ",\"Inventory\":";
  if (!WriteItems(ctx, out)) return std::nullopt;
  out += '}';
  return out;
}

}  // namespace Server
