/*
 * Attaches a device identity to the calling player: the body is read into the shared request
 * record, the id is checked, its present owner is looked up, and only then is the link written.
 */
#include "server/accounts/account_handlers.h"

#include "backend/backend_errors.h"
#include "backend/wire/login_wire.h"
#include "engine/fields/json_fields.h"
#include "server/accounts/account_records.h"

namespace Server::Accounts {

using Backend::BackendErrorCode;

// Links another device id to the signed-in player; taking one that another
// account has needs ForceLink.
ClientResult LinkAndroidDeviceId(RequestContext& ctx, const Json& body) {
  Backend::LinkAndroidDeviceIDRequest request;
  Engine::Fields::ReadContext read;
  read.LogErrors = false;  // outside input: the reply names the fault
  Engine::Fields::FromJson(body, request, read);
  if (read.Errors > 0) return Invalid("The link request has a member of the wrong type");
  const std::optional<std::string>& id = request.AndroidDeviceId;
  // An absent id, an empty one and one over kMaxIdentityLength all get the same answer.
  if (!id || id->empty() || id->size() > kMaxIdentityLength) return Invalid("AndroidDeviceId is required");
  auto owner = FindIdentity(ctx.Db, "device", *id);
  // A device already linked to this same player passes without ForceLink, so repeating the request
  // is not refused as another account's claim.
  if (owner && *owner != ctx.PlayerId && !request.ForceLink) {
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
