// The backend client's requests against the local backend: results and errors
// arrive on the main thread, the session is kept after a login.
#include "tests/backend/call_layer_fixture.h"

#include "engine/core/main_thread.h"
#include "server/accounts/accounts_module.h"

namespace BackendTests {
namespace {

using Backend::BackendClient;
using Backend::BackendError;

// Sends requests through the static client and lets each callback copy its reply into locals, so a
// test has to pump with RunUntil until a flag or an optional is set before it reads them. The
// round trip logs in first, then writes, reads and removes player data under that session. The
// error tests collect a BackendError instead. Base URL and session belong to the client rather
// than to a test object, so the table of error cases sets both again before each request.
class BackendClientTest : public CallLayerTest {};

TEST_F(BackendClientTest, PlayerAndTitleDataRoundTrip) {
  ASSERT_TRUE(server.RunInTransaction(
      [](Engine::Sql::Database& db) { return Server::SetTitleData(db, "ConfigVersion", "3"); }));
  ASSERT_FALSE(LoginCustom("client-player").empty());
  EXPECT_FALSE(BackendClient::CurrentSession().SessionTicket.empty());

  bool updated = false;
  BackendClient::UpdateUserData({{"Global_Data", std::string(R"({"Version":2})")}, {"World1", std::string("{}")}},
                                [&] { updated = true; }, nullptr);
  EXPECT_FALSE(updated);  // never inside the call
  ASSERT_TRUE(RunUntil([&] { return updated; }));

  std::map<std::string, Backend::UserDataRecord> data;
  bool got = false;
  BackendClient::GetUserData({"Global_Data", "Missing"}, [&](const auto& d) {
    data = d;
    got = true;
  }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return got; }));
  // Two keys were asked for and one exists: a missing key is left out of the reply, not returned
  // with an empty value.
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data["Global_Data"].Value, R"({"Version":2})");
  EXPECT_FALSE(data["Global_Data"].LastUpdated.empty());

  // Removing a key.
  updated = false;
  // A nullopt value removes the key, while a string, even a short one like the "{}" above, stores
  // it. The flag was lowered first, since a leftover true would end the wait before this request
  // is answered.
  BackendClient::UpdateUserData({{"World1", std::nullopt}}, [&] { updated = true; }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return updated; }));
  got = false;
  // An empty key list stands for all keys: Global_Data comes back without being named, so the
  // absence of World1 shows it was really removed.
  BackendClient::GetUserData({}, [&](const auto& d) {
    data = d;
    got = true;
  }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return got; }));
  EXPECT_EQ(data.count("World1"), 0u);
  EXPECT_EQ(data.count("Global_Data"), 1u);

  std::map<std::string, std::string> title;
  got = false;
  BackendClient::GetTitleData({"ConfigVersion"}, [&](const auto& t) {
    title = t;
    got = true;
  }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return got; }));
  EXPECT_EQ(title, (std::map<std::string, std::string>{{"ConfigVersion", "3"}}));
}

TEST_F(BackendClientTest, ErrorsCarryTheCodeMessageEndpointAndCustomData) {
  struct Case {
    const char* What;
    // Starts the failing request and hands it the callback to report to. A case may also change
    // the client's state first.
    std::function<void(BackendClient::ErrorCallback)> Send;
    Backend::BackendErrorCode Code;
    std::string Endpoint;
  };
  const std::vector<Case> cases = {
      {"not signed in",
       [](auto fail) { BackendClient::GetUserData({}, nullptr, fail); },
       Backend::BackendErrorCode::NotAuthenticated, "/Client/GetUserData"},
      {"too many keys",
       [this](auto fail) {
         // The loop has just cleared the session, so without this login the request would fail as
         // NotAuthenticated before its keys mattered.
         LoginCustom("many-keys");
         std::map<std::string, std::optional<std::string>> changes;
         // Eleven keys, k0 to k10, are enough to be refused with TooManyKeys.
         for (int i = 0; i < 11; ++i) changes["k" + std::to_string(i)] = std::string("v");
         BackendClient::UpdateUserData(changes, nullptr, fail);
       },
       Backend::BackendErrorCode::TooManyKeys, "/Client/UpdateUserData"},
      {"unknown account",
       [](auto fail) { BackendClient::LoginWithCustomID("nobody", false, {}, nullptr, fail, "attempt-7"); },
       Backend::BackendErrorCode::AccountNotFound, "/Client/LoginWithCustomID"},
      {"no server",
       [](auto fail) {
         BackendClient::SetBaseUrl("http://127.0.0.1:1");
         BackendClient::LoginWithCustomID("x", true, {}, nullptr, fail, "attempt-8");
       },
       Backend::BackendErrorCode::NetworkError, "/Client/LoginWithCustomID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Undoes what an earlier case left behind, such as a login or a base URL with no server behind
    // it.
    BackendClient::SetBaseUrl(ServerUrl());
    BackendClient::ClearSession();
    // Fresh for each case, so an earlier error cannot end this wait.
    std::optional<BackendError> error;
    c.Send([&](const BackendError& e) { error = e; });
    ASSERT_TRUE(RunUntil([&] { return error.has_value(); }));
    EXPECT_EQ(error->Error, c.Code);
    EXPECT_EQ(error->ApiEndpoint, c.Endpoint);
    EXPECT_FALSE(error->ErrorMessage.empty());
    EXPECT_NE(error->GenerateErrorReport().find(c.Endpoint), std::string::npos);
  }
}

TEST_F(BackendClientTest, ALoginHandsBackItsCustomDataWithAnError) {
  std::optional<BackendError> error;
  // The false keeps the unknown id from being registered, so the login fails. The last argument is
  // the caller's own tag, which the error returns unchanged.
  BackendClient::LoginWithCustomID("nobody", false, {}, nullptr, [&](const BackendError& e) { error = e; },
                                   "token-1234");
  ASSERT_TRUE(RunUntil([&] { return error.has_value(); }));
  EXPECT_EQ(error->CustomData, "token-1234");
  EXPECT_EQ(error->ToJson()["CustomData"], "token-1234");
}

}  // namespace
}  // namespace BackendTests
