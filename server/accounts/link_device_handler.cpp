#include "server/accounts/account_handlers.h"

#include "backend/backend_errors.h"
#include "server/accounts/account_records.h"

namespace Server::Accounts {

using Backend::BackendErrorCode;

// Links another device id to the signed-in player; taking one that another
// account has needs ForceLink.
ClientResult LinkAndroidDeviceId(RequestContext& ctx, const Json& body) {
  bool bad = false;
  auto id = TextMember(body, "AndroidDeviceId", bad);
  if (bad || !id || id->empty() || id->size() > kMaxIdentityLength) return Invalid("AndroidDeviceId is required");
  auto owner = FindIdentity(ctx.Db, "device", *id);
  if (owner && *owner != ctx.PlayerId && !BoolMember(body, "ForceLink", false)) {
    return ClientResult::Failure(static_cast<int>(BackendErrorCode::LinkedAccountAlreadyClaimed),
                                 "LinkedAccountAlreadyClaimed", "This device is linked to another account");
  }
  if (!LinkIdentity(ctx.Db, "device", *id, ctx.PlayerId)) {
    return ClientResult::Failure(static_cast<int>(BackendErrorCode::InternalError), "InternalError",
                                 "The link could not be stored");
  }
  return ClientResult::Success();
}

}  // namespace Server::Accounts
