#pragma once
// The login contract, shared by the game and the local backend: the client
// builds these records and the server reads the same ones, so the two sides
// cannot drift apart member by member.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/call_layer/server_script_request.h"
#include "engine/fields/fields.h"

namespace Backend {

struct PlayerProfileViewConstraints {
  bool ShowDisplayName = false;
  bool ShowLocations = false;
  bool ShowTags = false;

  VH_FIELDS(PlayerProfileViewConstraints, ShowDisplayName, ShowLocations, ShowTags)
};

// The combined player information a login asks for.
struct InfoRequestParameters {
  bool GetUserAccountInfo = false;
  bool GetTitleData = false;
  std::vector<std::string> TitleDataKeys;
  bool GetUserData = false;
  std::vector<std::string> UserDataKeys;
  bool GetUserReadOnlyData = false;
  std::vector<std::string> UserReadOnlyDataKeys;
  bool GetPlayerProfile = false;
  PlayerProfileViewConstraints ProfileConstraints;

  VH_FIELDS(InfoRequestParameters, GetUserAccountInfo, GetTitleData, TitleDataKeys, GetUserData, UserDataKeys,
            GetUserReadOnlyData, UserReadOnlyDataKeys, GetPlayerProfile, ProfileConstraints)
};

// What every login carries. A title id that is present must be the server's.
struct LoginRequest {
  std::optional<std::string> TitleId;
  bool CreateAccount = false;
  std::optional<Backend::InfoRequestParameters> InfoRequestParameters;

  VH_FIELDS(LoginRequest, TitleId, CreateAccount, InfoRequestParameters)
};

// The identity members are optional so that the server can name a missing one.
struct LoginWithAndroidDeviceIDRequest : LoginRequest {
  std::optional<std::string> AndroidDeviceId;
  std::string AndroidDevice;  // the device model
  std::string OS;

  VH_FIELDS_EXTENDS(LoginWithAndroidDeviceIDRequest, LoginRequest, AndroidDeviceId, AndroidDevice, OS)
};

struct LoginWithCustomIDRequest : LoginRequest {
  std::optional<std::string> CustomId;

  VH_FIELDS_EXTENDS(LoginWithCustomIDRequest, LoginRequest, CustomId)
};

struct LoginWithPlatformAccountRequest : LoginRequest {
  std::optional<std::string> ServerAuthCode;

  VH_FIELDS_EXTENDS(LoginWithPlatformAccountRequest, LoginRequest, ServerAuthCode)
};

struct LinkAndroidDeviceIDRequest {
  std::optional<std::string> AndroidDeviceId;
  std::string AndroidDevice;
  std::string OS;
  bool ForceLink = false;

  VH_FIELDS(LinkAndroidDeviceIDRequest, AndroidDeviceId, AndroidDevice, OS, ForceLink)
};

// The login reply's entity token.
struct EntityTokenReply {
  EntityKey Entity;
  std::string EntityToken;
  std::string TokenExpiration;  // ISO 8601 UTC

  VH_FIELDS(EntityTokenReply, Entity, EntityToken, TokenExpiration)
};

// The login reply, as the server writes it. The client reads it member by
// member (backend/backend_replies.h), since a reply is outside input.
struct LoginReply {
  std::string PlayerId;
  std::string SessionTicket;
  bool NewlyCreated = false;
  std::optional<std::string> LastLoginTime;  // ISO 8601 UTC; none on the first login
  EntityTokenReply EntityToken;
  nlohmann::json InfoResultPayload = nlohmann::json::object();

  VH_FIELDS(LoginReply, PlayerId, SessionTicket, NewlyCreated, LastLoginTime, EntityToken, InfoResultPayload)
};

}  // namespace Backend
