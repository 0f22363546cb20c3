// Replies from a hostile server on loopback: members of the wrong type,
// missing members and documents nested far too deep. Each must end as a failed
// reply with a clear error through the call's own failure path; none may
// throw, abort or overflow the stack.
#include "tests/backend/call_layer_fixture.h"

#include "backend/content/content_manifest.h"
#include "backend/content/content_transport.h"
#include "engine/core/main_thread.h"
#include "engine/core/bounded_json.h"
#include "engine/fields/json_fields.h"
#include "tests/support/hostile_server.h"

namespace BackendTests {
namespace {

using Backend::BackendClient;
using Backend::BackendError;
using TestSupport::HostileServer;

// Serves malformed replies from a local server and checks that each one ends in the caller's
// failure path. Deep and Answer build the bodies and the server's behaviour, and the fixture's
// Fails points the client at that server, sends one call and returns the reported error. Login,
// script and data calls go through one table, and the function host's envelopes are checked by
// their pop-up. The remaining tests cover the depth limit of the JSON readers, the size limit of a
// package download, and refused display names.
std::string Deep(size_t levels, const std::string& inner = "1") {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

// Answers every request with `status` and `body`.
HostileServer::Behaviour Answer(std::string body, int status = 200) {
  // The body is moved into the closure because the server calls it later, after Answer has
  // returned.
  return [body = std::move(body), status](HostileServer&, int fd, const std::string&) {
    HostileServer::Send(fd, HostileServer::Reply(body, status));
  };
}

class HostileReplyTest : public CallLayerTest {
 protected:
  // Runs `send` against a server answering `body` and returns the error it reported.
  std::optional<BackendError> Fails(const std::string& body, int status,
                                    const std::function<void(BackendClient::ErrorCallback, bool& succeeded)>& send) {
    HostileServer hostile(Answer(body, status));
    // The base address is shared by the whole client, so it is saved here and put back before
    // returning.
    const std::string saved = BackendClient::BaseUrl();
    BackendClient::SetBaseUrl(hostile.BaseUrl());
    std::optional<BackendError> error;
    bool succeeded = false;
    send([&](const BackendError& e) { error = e; }, succeeded);
    // Ends on either outcome or at the limit of 200. If neither callback ran, the returned error
    // stays empty, which the callers check before they read it.
    RunUntil([&] { return error.has_value() || succeeded; }, 200);
    BackendClient::SetBaseUrl(saved);
    EXPECT_FALSE(succeeded);
    return error;
  }
};

TEST_F(HostileReplyTest, BadRepliesFailWithANamedError) {
  // The lambdas below give calls with different parameters and result types one common shape, so a
  // single table can drive all of them.
  auto login = [](BackendClient::ErrorCallback fail, bool& ok) {
    BackendClient::LoginWithCustomID("p", true, {}, [&ok](const Backend::LoginResult&) { ok = true; }, fail);
  };
  auto script = [](BackendClient::ErrorCallback fail, bool& ok) {
    BackendClient::ExecuteCloudScript("F", Json::object(), std::nullopt, std::nullopt,
                                      [&ok](const Backend::ExecuteScriptResult&) { ok = true; }, fail);
  };
  auto entityFunction = [](BackendClient::ErrorCallback fail, bool& ok) {
    BackendClient::ExecuteEntityFunction({"e", "title_player_account"}, "F", Json::object(), std::nullopt,
                                         [&ok](const Backend::ExecuteScriptResult&) { ok = true; }, fail);
  };
  auto titleData = [](BackendClient::ErrorCallback fail, bool& ok) {
    BackendClient::GetTitleData({}, [&ok](const auto&) { ok = true; }, fail);
  };
  auto userData = [](BackendClient::ErrorCallback fail, bool& ok) {
    BackendClient::GetUserData({}, [&ok](const auto&) { ok = true; }, fail);
  };
  struct Case {
    const char* What;
    std::function<void(BackendClient::ErrorCallback, bool&)> Send;
    int Status;
    std::string Body;
    std::string MessagePart;
  };
  // A valid ticket and entity token, so that in the rows using it the player id is the only fault.
  const std::string session = R"("SessionTicket":"t","EntityToken":{"EntityToken":"x","Entity":{"Id":"e","Type":"t"}})";
  // The last column is a part of the message and usually names the member at fault. The deep
  // bodies nest 100000 levels, so a reader that recursed without a limit could exhaust the stack.
  const std::vector<Case> cases = {
      {"error code that is a text", login, 400, R"({"errorCode":"oops"})", "`errorCode`"},
      {"error name that is a number", login, 400, R"({"errorCode":1001,"error":5})", "`error`"},
      {"error reply nested deep", login, 500, "{\"e\":" + Deep(100000) + "}", "unreadable"},
      {"player id null", login, 200, R"({"data":{"PlayerId":null,)" + session + "}}", "`PlayerId`"},
      {"player id a number", login, 200, R"({"data":{"PlayerId":7,)" + session + "}}", "`PlayerId`"},
      {"entity token a text", login, 200, R"({"data":{"PlayerId":"p","SessionTicket":"t","EntityToken":"x"}})",
       "`EntityToken`"},
      {"entity id a list", login, 200,
       R"({"data":{"PlayerId":"p","SessionTicket":"t","EntityToken":{"Entity":{"Id":[]}}}})", "`Id`"},
      {"newly created a text", login, 200, R"({"data":{"PlayerId":"p","SessionTicket":"t","NewlyCreated":"yes"}})",
       "`NewlyCreated`"},
      {"player information nested deep", login, 200,
       R"({"data":{"PlayerId":"p","SessionTicket":"t","InfoResultPayload":{"x":)" + Deep(100000) + "}}}",
       "nests too deep"},
      {"200 without data", login, 200, R"({"code":200,"status":"OK"})", "no `data`"},
      {"data a list", login, 200, R"({"data":[]})", "no `data`"},
      {"script name a number", script, 200, R"({"data":{"FunctionName":1}})", "`FunctionName`"},
      {"script logs an object", script, 200, R"({"data":{"FunctionName":"F","Logs":{}}})", "`Logs`"},
      {"script log message a number", script, 200, R"({"data":{"Logs":[{"Message":3}]}})", "`Message`"},
      {"script error a text", entityFunction, 200, R"({"data":{"Error":"bad"}})", "`Error`"},
      {"script result nested deep", entityFunction, 200, R"({"data":{"FunctionResult":)" + Deep(100000) + "}}",
       "nests too deep"},
      {"title data value a number", titleData, 200, R"({"data":{"Data":{"k":5}}})", "`k`"},
      {"player data record a text", userData, 200, R"({"data":{"Data":{"k":"v"}}})", "record `k`"},
      {"player data value a number", userData, 200, R"({"data":{"Data":{"k":{"Value":1}}}})", "`Value`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::optional<BackendError> error = Fails(c.Body, c.Status, c.Send);
    ASSERT_TRUE(error.has_value());
    // The error is BadReply for a broken success reply as well as for an HTTP error whose body
    // cannot be read.
    EXPECT_EQ(error->Error, Backend::BackendErrorCode::BadReply);
    EXPECT_EQ(error->ErrorName, "BadReply");
    EXPECT_NE(error->ErrorMessage.find(c.MessagePart), std::string::npos) << error->ErrorMessage;
    EXPECT_FALSE(error->ApiEndpoint.empty());
  }
  // A refused login did not leave half a session behind.
  EXPECT_TRUE(BackendClient::CurrentSession().SessionTicket.empty());
}

TEST_F(HostileReplyTest, AnErrorReplyWithoutANameStillNamesItsFault) {
  // The body is readable JSON but has no error name or code, so the message has to fall back on
  // the HTTP status.
  const auto error = Fails(R"({"status":"Bad"})", 502, [](BackendClient::ErrorCallback fail, bool&) {
    BackendClient::GetUserData({}, nullptr, fail);
  });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->ErrorName, "BadReply");
  EXPECT_EQ(error->HttpCode, 502);
  EXPECT_NE(error->ErrorMessage.find("HTTP 502"), std::string::npos) << error->ErrorMessage;
}

TEST_F(HostileReplyTest, TheFunctionHostsBadEnvelopesShowTheServerIssuePopUp) {
  struct Case {
    const char* What;
    std::string Body;
  };
  // A body wrapped in Json(...).dump() is a JSON string holding the envelope, so its fault appears
  // at the second parse. The case without the wrapping already fails at the first.
  const std::vector<Case> cases = {
      {"envelope text nested deep", Json(Deep(100000)).dump()},
      {"reply nested deep", Deep(100000, "\"x\"")},
      {"error string a number", Json(R"({"Success":false,"ErrorString":5})").dump()},
      {"reload flag a text", Json(R"({"Success":false,"ShouldClientReload":"yes"})").dump()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The cases share one fixture, so pop-ups from the previous case would end the wait too early.
    hooks->PopUps.clear();
    HostileServer hostile(Answer(c.Body));
    UseFunctionHost(hostile.BaseUrl() + "/api");
    bool called = false;
    layer->ExecuteAzureFunction<EchoReply>(Echo("a"), [&](const EchoReply&) { called = true; }, true);
    RunUntil([&] { return !hooks->PopUps.empty(); }, 200);
    EXPECT_FALSE(called);
    ASSERT_EQ(hooks->PopUps.size(), 1u);
    // The pop-up names the function and gives one general reason, the same for a document nested
    // too deep as for a member of the wrong type.
    EXPECT_EQ(hooks->PopUps[0].Info, "Echo - unreadable reply");
  }
}

TEST(BoundedJsonReaders, DocumentsNestedTooDeepAreRefusedBeforeATreeIsBuilt) {
  // The limit is 256 levels: a document at the limit is read and one level more is refused.
  EXPECT_TRUE(Engine::BoundedJson::Parse(Deep(257)).is_discarded());
  EXPECT_FALSE(Engine::BoundedJson::Parse(Deep(256)).is_discarded());
  // Brackets inside texts do not count.
  EXPECT_FALSE(Engine::BoundedJson::Parse("[\"" + std::string(1000, '[') + "\\\"\"]").is_discarded());

  std::string error;
  Orrindale::ContentManifest manifest;
  // The depth sits in an extra member beside a valid, empty package list. It refuses the whole
  // manifest, not just that member.
  EXPECT_FALSE(manifest.Parse(R"({"Packages":[],"x":)" + Deep(100000) + "}", error));

  TestSupport::LogCapture capture;
  Engine::Fields::Json out;
  // The same holds for the reader of field records: it returns false instead of throwing.
  EXPECT_FALSE(Engine::Fields::ParseJson("{\"a\":" + Deep(100000) + "}", out, "a record"));
}

}  // namespace
}  // namespace BackendTests

namespace BackendTests {
namespace {

TEST(ContentTransportCap, APackageLongerThanItsManifestSizeFails) {
  // The body is 200 bytes long, so the two caps below lie one byte under its size and exactly on
  // it.
  TestSupport::HostileServer hostile(Answer(std::string(200, 'p')));
  auto transport = Orrindale::MakeHttpContentTransport(10);
  // This test has no engine fixture, so it marks its own thread as the main one and drains the
  // posted work itself.
  Engine::MainThread::MarkCurrent();
  for (const size_t cap : {size_t{199}, size_t{200}}) {
    SCOPED_TRACE(cap);
    std::optional<Orrindale::ContentReply> reply;
    transport->Get(hostile.BaseUrl() + "/pkg", cap, nullptr, [&](Orrindale::ContentReply r) { reply = std::move(r); });
    // The reply arrives through work posted to the main thread, so each round waits briefly and
    // then runs what has come in. The number of rounds is bounded so that a lost reply fails the
    // test instead of hanging it.
    for (int i = 0; i < 400 && !reply; ++i) {
      Engine::MainThread::WaitForWorkOrPost(0.05);
      Engine::MainThread::Drain();
    }
    ASSERT_TRUE(reply.has_value());
    // A body as long as the cap passes and one byte over it fails, so the cap is inclusive.
    EXPECT_EQ(reply->Ok(), cap == 200) << reply->Error;
  }
}

}  // namespace
}  // namespace BackendTests

namespace BackendTests {
namespace {

TEST_F(HostileReplyTest, ARefusedDisplayNameTellsTheCallerAndFreesTheQueue) {
  // Both refusals, a name already taken and one found profane, must reach the caller in the same
  // way.
  for (const auto& [code, name] : {std::pair{1058, "NameNotAvailable"}, std::pair{1234, "ProfaneDisplayName"}}) {
    SCOPED_TRACE(name);
    TestSupport::HostileServer hostile(Answer(
        Json{{"code", 400}, {"status", "BadRequest"}, {"error", name}, {"errorCode", code}, {"errorMessage", "no"}}
            .dump(),
        400));
    const std::string saved = BackendClient::BaseUrl();
    BackendClient::SetBaseUrl(hostile.BaseUrl());
    bool refused = false;
    // The return value only says that the call was taken on. The refusal comes later, through the
    // third argument.
    ASSERT_TRUE(layer->SetDisplayName("Taken Name", nullptr, [&] { refused = true; }, "name"));
    RunUntil([&] { return refused; }, 200);
    BackendClient::SetBaseUrl(saved);
    EXPECT_TRUE(refused);
    // A refused name is an answer for the caller to deal with, so no server issue is shown.
    EXPECT_TRUE(hooks->PopUps.empty());
    // The queue has to be empty after a refusal, or later calls would wait behind this one.
    EXPECT_TRUE(layer->ExecutionQueue.empty());
  }
}

}  // namespace
}  // namespace BackendTests
