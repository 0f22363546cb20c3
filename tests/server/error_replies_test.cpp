// The server's reply bodies, from status, error code or result to the wire.
#include "server/core/error_replies.h"

#include <gtest/gtest.h>

namespace ServerTests {
namespace {

using Backend::BackendErrorCode;
using Json = nlohmann::json;

// The status and its name follow from the error code alone, while the error name and message pass
// through as given. That is why the same "Name" and "What happened" serve for each row.
TEST(ErrorRepliesTest, ClientErrorsGetTheirStatusAndFiveMembers) {
  struct Case {
    BackendErrorCode Code;
    int Status;
    const char* StatusName;
  };
  // A missing account is a 400 like other bad input; 404 is kept for unknown requests and
  // functions.
  const Case cases[] = {
      {BackendErrorCode::InvalidParams, 400, "BadRequest"},
      {BackendErrorCode::AccountNotFound, 400, "BadRequest"},
      {BackendErrorCode::NotAuthenticated, 401, "Unauthorized"},
      {BackendErrorCode::InvalidAuthCode, 401, "Unauthorized"},
      {BackendErrorCode::LinkedAccountAlreadyClaimed, 409, "Conflict"},
      {BackendErrorCode::RequestTooLarge, 413, "PayloadTooLarge"},
      {BackendErrorCode::UnknownRequest, 404, "NotFound"},
      {BackendErrorCode::UnknownFunction, 404, "NotFound"},
      {BackendErrorCode::InternalError, 500, "InternalServerError"},
      {BackendErrorCode::InsufficientFunds, 400, "BadRequest"},
  };
  for (const Case& c : cases) {
    const Server::JsonReply reply = Server::ClientReply(Server::ClientError(c.Code, "Name", "What happened"));
    EXPECT_EQ(reply.Status, c.Status) << static_cast<int>(c.Code);
    const Json body = Json::parse(reply.Body);
    // Compares parsed JSON, so member order does not matter, but a missing or extra member fails
    // the test.
    EXPECT_EQ(body, (Json{{"code", c.Status},
                          {"status", c.StatusName},
                          {"error", "Name"},
                          {"errorCode", static_cast<int>(c.Code)},
                          {"errorMessage", "What happened"}}))
        << reply.Body;
  }
}

// ErrorNameFor turns a bare HTTP status into an error name, code and message. The path passed in
// shows up in the 404 text and the 1024 limit in the 413 text; the other rows do not use them.
TEST(ErrorRepliesTest, LibraryRefusalsAreNamedInWords) {
  struct Case {
    int Status;
    const char* StatusName;
    const char* Error;
    BackendErrorCode Code;
    const char* Message;
  };
  // Statuses without wording of their own fall back by class: 418 is described as BadRequest and
  // 502 as InternalServerError, yet both keep their own number in the reply. 503 has its own name
  // but shares the InternalError code.
  const Case cases[] = {
      {404, "NotFound", "NotFound", BackendErrorCode::UnknownRequest, "No such path: /a/b"},
      {413, "PayloadTooLarge", "RequestTooLarge", BackendErrorCode::RequestTooLarge,
       "The request body is larger than 1024 bytes"},
      {414, "URITooLong", "RequestTooLarge", BackendErrorCode::RequestTooLarge,
       "The request line is longer than 8192 bytes (path and query together)"},
      {431, "RequestHeaderFieldsTooLarge", "RequestTooLarge", BackendErrorCode::RequestTooLarge,
       "The request headers are too large"},
      {400, "BadRequest", "InvalidParams", BackendErrorCode::InvalidParams, "The request is not well-formed HTTP"},
      {405, "MethodNotAllowed", "InvalidParams", BackendErrorCode::InvalidParams, "This method is not served here"},
      {416, "RangeNotSatisfiable", "InvalidParams", BackendErrorCode::InvalidParams,
       "The requested range is not within the file"},
      {418, "BadRequest", "InvalidParams", BackendErrorCode::InvalidParams, "The request was refused"},
      {503, "ServiceUnavailable", "ServiceUnavailable", BackendErrorCode::InternalError,
       "The server is too busy; try again"},
      {500, "InternalServerError", "InternalError", BackendErrorCode::InternalError, "Internal server error"},
      {502, "InternalServerError", "InternalError", BackendErrorCode::InternalError, "Internal server error"},
  };
  for (const Case& c : cases) {
    const Server::JsonReply reply = Server::ErrorReply(c.Status, Server::ErrorNameFor(c.Status, "/a/b", 1024));
    EXPECT_EQ(reply.Status, c.Status);
    EXPECT_EQ(Json::parse(reply.Body), (Json{{"code", c.Status},
                                             {"status", c.StatusName},
                                             {"error", c.Error},
                                             {"errorCode", static_cast<int>(c.Code)},
                                             {"errorMessage", c.Message}}))
        << reply.Body;
  }
}

// Success data may be a JSON tree or text that is already JSON. The text is placed in the body as
// it is, without quotes or escaping, and a null tree becomes an empty object.
TEST(ErrorRepliesTest, ClientSuccessWrapsDataTextOrTree) {
  struct Case {
    Server::ClientResult Result;
    const char* Body;
  };
  const Case cases[] = {
      {Server::ClientResult::Success(Json{{"A", 1}}), R"({"code":200,"data":{"A":1},"status":"OK"})"},
      {Server::ClientResult::Success(nullptr), R"({"code":200,"data":{},"status":"OK"})"},
      {Server::ClientResult::SuccessText(R"({"Raw":"x"})"), R"({"code":200,"data":{"Raw":"x"},"status":"OK"})"},
  };
  for (const Case& c : cases) {
    const Server::JsonReply reply = Server::ClientReply(c.Result);
    EXPECT_EQ(reply.Status, 200);
    // Compared as raw text, so this also fixes the member order and the lack of whitespace.
    EXPECT_EQ(reply.Body, c.Body);
  }
}

// The function host's body is a JSON string holding the envelope; the kind
// of a failure picks the status, never its text.
TEST(ErrorRepliesTest, FunctionRepliesCarryTheEnvelopeAndInternalFailuresAreKnownByKind) {
  const Server::JsonReply ok = Server::FunctionReply(200, Server::FunctionResult::Ok(Json{{"N", 2}}));
  // Parsed twice: the first pass yields a string, the second reads the envelope inside it.
  const Json envelope = Json::parse(Json::parse(ok.Body).get<std::string>());
  EXPECT_EQ(envelope, (Json{{"Success", true}, {"ErrorString", ""}, {"ShouldClientReload", false}, {"Payload", {{"N", 2}}}}));

  // Uses the very words of the internal failure below. FailedInternally must still be false,
  // because deciding by message text would turn this refusal into a server error.
  const Server::FunctionResult refusal = Server::FunctionResult::Error("Internal server error", true);
  EXPECT_FALSE(refusal.FailedInternally()) << "a refusal's text does not make it internal";
  const Server::FunctionResult internal = Server::FunctionResult::InternalError();
  EXPECT_TRUE(internal.FailedInternally());
  const Json failed = Json::parse(Json::parse(Server::FunctionReply(500, internal).Body).get<std::string>());
  // A failed call still has all four envelope members, with Payload null, so a reader can rely on
  // their presence.
  EXPECT_EQ(failed, (Json{{"Success", false},
                          {"ErrorString", "Internal server error"},
                          {"ShouldClientReload", false},
                          {"Payload", nullptr}}));
}

// ReadClientBody fills body when it accepts the text and a ready-made reply when it does not, so a
// caller can send the refusal straight back.
TEST(ErrorRepliesTest, ClientBodiesMustBeShallowObjects) {
  struct Case {
    std::string Text;
    bool Accepted;
    const char* Error;
  };
  // The second case is valid JSON but not an object, and the third is cut off. The last nests 300
  // arrays and is refused under a different name, InvalidArguments, which sets excessive depth
  // apart from a malformed body.
  const Case cases[] = {
      {R"({"A":1})", true, ""},
      {"[1,2]", false, "InvalidParams"},
      {"{\"A\":", false, "InvalidParams"},
      {std::string(300, '[') + std::string(300, ']'), false, "InvalidArguments"},
  };
  for (const Case& c : cases) {
    Json body;
    Server::JsonReply refusal;
    EXPECT_EQ(Server::ReadClientBody(c.Text, body, refusal), c.Accepted) << c.Text.substr(0, 20);
    // An accepted body leaves no refusal to look at, so the remaining checks are for refused
    // texts.
    if (c.Accepted) continue;
    EXPECT_EQ(refusal.Status, 400);
    EXPECT_EQ(Json::parse(refusal.Body).value("error", ""), c.Error);
  }
}

}  // namespace
}  // namespace ServerTests
