// "UpdateUserTitleDisplayName": the player's public name, checked by the same
// rule the name window uses (lengths in UTF-16 units, the word filter) and
// refused when it holds control characters or rich-text brackets, since other
// players see it in their leaderboards.
#include <map>
#include <memory>
#include <mutex>

#include "backend/rules/display_name_rules.h"
#include "server/accounts/account_handlers.h"
#include "server/accounts/account_records.h"

namespace Server::Accounts {
namespace {

using Backend::BackendErrorCode;
using Scripts::DisplayNameRules::Verdict;

// The word list of a configuration folder, read once per folder.
const Services::WordFilter& FilterFor(const std::string& configFolder) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Services::WordFilter>> filters;
  std::lock_guard lock(mutex);
  auto& filter = filters[configFolder];
  if (!filter) {
    filter = std::make_unique<Services::WordFilter>(
        configFolder.empty() ? Services::WordFilter{}
                             : Services::WordFilter::FromFile(configFolder + "/word_filter.txt"));
  }
  return *filter;
}

}  // namespace

ClientResult UpdateUserTitleDisplayName(RequestContext& ctx, const Json& body) {
  bool bad = false;
  auto name = TextMember(body, "DisplayName", bad);
  if (bad || !name) return Invalid("DisplayName must be a text");
  switch (Scripts::DisplayNameRules::Check(*name, FilterFor(ctx.Settings.ConfigFolder))) {
    case Verdict::Accepted:
      break;
    case Verdict::NotAccepted:
      return Failure(BackendErrorCode::ProfaneDisplayName, "ProfaneDisplayName",
                     "That username was not accepted. Please use another.");
    case Verdict::TooShort:
    case Verdict::TooLong:
      return Invalid("DisplayName must be 3 to 20 characters long");
    case Verdict::BadCharacters:
      return Invalid("DisplayName may not hold control characters, '<' or '>'");
  }
  auto st = ctx.Db.Prepare("UPDATE players SET display_name = ?1 WHERE id = ?2");
  st.Bind(1, *name).Bind(2, ctx.PlayerId);
  if (!st.Run() || ctx.Db.Changes() == 0)
    return Failure(BackendErrorCode::InternalError, "InternalError", "The display name could not be stored");
  return ClientResult::Success(Json{{"DisplayName", *name}});
}

}  // namespace Server::Accounts
