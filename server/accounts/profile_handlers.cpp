// Title data and player profiles.
#include "server/accounts/account_handlers.h"

#include "backend/backend_errors.h"
#include "server/accounts/account_records.h"

namespace Server::Accounts {

using Backend::BackendErrorCode;

// A request that names no keys gets the whole title data, because Read takes an empty list as no
// filter.
ClientResult GetTitleData(RequestContext& ctx, const Json& body, TitleDataSource& titleData) {
  std::vector<std::string> keys;
  if (!KeyList(body, "Keys", keys)) return Invalid("Keys must be a list of texts");
  return ClientResult::Success(Json{{"Data", titleData.Read(ctx, keys)}});
}

ClientResult GetPlayerProfile(RequestContext& ctx, const Json& body) {
  bool bad = false;
  auto id = TextMember(body, "PlayerId", bad);
  if (bad) return Invalid("PlayerId must be a text");
  // A missing or empty PlayerId means the caller's own profile.
  const std::string target = id && !id->empty() ? *id : ctx.PlayerId;
  auto st = ctx.Db.Prepare("SELECT 1 FROM players WHERE id = ?1");
  st.Bind(1, target);
  // The row's existence is all that is asked, so that an unknown id is answered with
  // AccountNotFound before any profile is built.
  if (!st.Step()) {
    return ClientResult::Failure(static_cast<int>(BackendErrorCode::AccountNotFound), "AccountNotFound",
                                 "No such player");
  }
  // Constraints are handed on unchecked in type; leaving them out equals sending an empty object.
  auto constraints = body.find("ProfileConstraints");
  return ClientResult::Success(
      Json{{"PlayerProfile", ProfileJson(ctx, target, constraints != body.end() ? *constraints : Json::object())}});
}

}  // namespace Server::Accounts
