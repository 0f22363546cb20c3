/*
 * Declares the functions that the accounts module registers as its client requests. Each takes the
 * request's context and JSON body and returns a ClientResult. The logins and GetTitleData also
 * need the shared TitleDataSource, which the module binds in when it registers them; the others
 * match the registry's handler form and are passed to it directly.
 */
#pragma once
// One named handler per client request of the accounts module.
#include "server/accounts/title_data_source.h"
#include "server/server_module.h"

namespace Server::Accounts {

// login_handlers.cpp
ClientResult LoginWithAndroidDeviceId(RequestContext& ctx, const Json& body, TitleDataSource& titleData);
ClientResult LoginWithCustomId(RequestContext& ctx, const Json& body, TitleDataSource& titleData);
ClientResult LoginWithPlatformAccount(RequestContext& ctx, const Json& body, TitleDataSource& titleData);
// display_name_handler.cpp
ClientResult UpdateUserTitleDisplayName(RequestContext& ctx, const Json& body);
// link_device_handler.cpp
ClientResult LinkAndroidDeviceId(RequestContext& ctx, const Json& body);
// player_data_handlers.cpp
ClientResult GetUserData(RequestContext& ctx, const Json& body);
ClientResult GetUserReadOnlyData(RequestContext& ctx, const Json& body);
ClientResult UpdateUserData(RequestContext& ctx, const Json& body);
// profile_handlers.cpp
ClientResult GetTitleData(RequestContext& ctx, const Json& body, TitleDataSource& titleData);
ClientResult GetPlayerProfile(RequestContext& ctx, const Json& body);

}  // namespace Server::Accounts
