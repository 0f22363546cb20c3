// Log capture and the bug-report mail: the captured window, the link's
// escaping, the snapshot stored under its key, and a failed upload that never
// claims "Snapshot Sent".
#include "backend/login/backend_login.h"
#include "backend/save_game.h"
#include "backend/support_mail/email_handler.h"
#include "backend/support_mail/log_capture.h"
#include "services/sdks/url_opener.h"
#include "tests/backend/call_layer_fixture.h"

namespace BackendTests {
namespace {

using Scripts::EmailHandler;
using Scripts::LogCapture;

// Collects six bits per character and emits a byte whenever eight or more are held, stopping at
// the first '='. A character outside the alphabet yields the marker "<bad base64>" instead of
// partial output, so a caller's JSON parse or text search fails plainly. Member's "<absent>" ends
// up there too, because '<' is not in the alphabet.
std::string Base64Decode(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const size_t v = kAlphabet.find(c);
    if (v == std::string::npos) return "<bad base64>";
    // Old bits are never masked off: they shift out of the top of the unsigned value, and only the
    // low `count` bits still matter. For "TW", 19 and 22 give 19 * 64 + 22 = 1238 with 12 bits
    // held; 1238 >> 4 is 77, 'M', and four bits stay for the next byte.
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xff));
    }
  }
  return out;
}

// The mail link's body, unescaped.
std::string Unescape(const std::string& escaped) {
  std::string out;
  for (size_t i = 0; i < escaped.size(); ++i) {
    // Both hex digits must lie inside the string, so a '%' too close to the end is copied as it
    // stands. std::stoi throws if the two characters after '%' do not start with a hex digit.
    if (escaped[i] == '%' && i + 2 < escaped.size()) {
      out.push_back(static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(escaped[i]);
    }
  }
  return out;
}

// The 6 is the length of "&body=". The link must contain that marker, so call this only once a
// mail link has been opened.
std::string MailBody(const std::string& url) { return Unescape(url.substr(url.find("&body=") + 6)); }

// Returns the rest of the line after the first "name: " in the body. On a last line without a line
// break, find gives npos and the resulting huge count is clamped by substr to the end of the body.
// A missing member gives "<absent>", which no test expects as a value.
std::string Member(const std::string& body, const std::string& name) {
  const size_t at = body.find(name + ": ");
  if (at == std::string::npos) return "<absent>";
  const size_t start = at + name.size() + 2;
  return body.substr(start, body.find("\r\n", start) - start);
}

class SupportMailTest : public CallLayerTest {
 protected:
  // The capture and the list of opened links outlive a single test, so both are emptied here;
  // otherwise LastUrl could report a link from an earlier test.
  void SetUp() override {
    CallLayerTest::SetUp();
    LogCapture::ResetForTests();
    Orrindale::Sdk::UrlOpener::Clear();
    login = Engine::SceneObject::Create("BackendLogin")->AddComponent<Backend::BackendLogin>();
  }
  void TearDown() override {
    LogCapture::ResetForTests();
    Scripts::SaveGame::ClearRecords();
    CallLayerTest::TearDown();
  }
  std::string SignIn(const std::string& id) {
    return LoginCustom(id);
  }
  // An empty string means that no link has been opened since SetUp, which the snapshot test uses
  // to show that the mail is still waiting.
  std::string LastUrl() {
    auto urls = Orrindale::Sdk::UrlOpener::Opened();
    return urls.empty() ? std::string() : urls.back();
  }

  Backend::BackendLogin* login = nullptr;
};

TEST_F(SupportMailTest, TheCaptureKeepsTheLatestSeventyFourLinesOfEveryType) {
  LogCapture::StartLogging();
  LogCapture::StartLogging();  // once per process
  for (int i = 1; i <= 100; ++i) Engine::Log::Info("line " + std::to_string(i));
  Engine::Log::Warning("warned");
  ASSERT_EQ(LogCapture::LogList.LogList.size(), 74u);
  EXPECT_EQ(LogCapture::LogList.LogList.front().Msg, "line 28");
  EXPECT_EQ(LogCapture::LogList.LogList.back().Type, "Warning");
  EXPECT_EQ(LogCapture::LogList.LogList[72].Msg, "line 100");
  // The first number is midnight UTC on 1 January 2026, and 3723 seconds are 1 hour, 2 minutes and
  // 3 seconds. The expected text therefore holds only if the time is formatted in UTC.
  EXPECT_EQ(LogCapture::FormatTime(1767225600 + 3723), "01/01/2026 01:02:03");
}

TEST_F(SupportMailTest, TheLinkEscapesByTheTable) {
  // The cases fix three choices: hex digits are lower case, a space becomes %20 while a real '+'
  // becomes %2b, and text beyond ASCII is escaped byte by byte, so the two UTF-8 bytes of one
  // letter give two escapes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Bug Report", "Bug%20Report"},
      {"\r\n", "%0d%0a"},
      {"a+b", "a%2bb"},
      {"@&;:<>=?'/\\!#%+$,{}|^[]\"`", "%40%26%3b%3a%3c%3e%3d%3f%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%22%60"},
      {"AZaz09-_.~*()", "AZaz09-_.~*()"},
      {"\xc3\xa9", "%c3%a9"},
      {"\x7f", "%7f"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(EmailHandler::EscapeURL(in), out) << in;
}

TEST_F(SupportMailTest, WithoutASnapshotTheMailCarriesTheLogsThemselves) {
  LogCapture::StartLogging();
  Engine::Log::Error("it broke");
  SignIn("mail-forced");
  int succeeded = 0;
  // The last argument forces the mail without a snapshot although the player is signed in. The
  // link is read straight after the call, so this path must finish synchronously; the failure
  // callback is null.
  EmailHandler::SendEmailAndSnapshot(false, [&] { ++succeeded; }, nullptr, true);
  const std::string url = LastUrl();
  // Searching backwards from position 0 can only match at the very start, so this is a starts-with
  // test: the result is 0 or npos.
  ASSERT_EQ(url.rfind("mailto:" + EmailHandler::SupportAddress + "?subject=Bug%20Report&body=", 0), 0u) << url;
  const std::string body = MailBody(url);
  EXPECT_EQ(Member(body, "Snapshot Id"), "N/A");
  // Parsing with exceptions off turns bad input into a discarded value, which is not an object, so
  // the next assertion stops the test before the members are read.
  const Json logs = Json::parse(Base64Decode(Member(body, "Logs")), nullptr, false);
  ASSERT_TRUE(logs.is_object());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs["LogList"].back()["Msg"], "it broke");
  EXPECT_EQ(logs["LogList"].back()["Type"], "Error");
  EXPECT_EQ(succeeded, 1);

  // Not signed in: no snapshot either; the loading subject.
  Backend::BackendClient::ClearSession();
  // Here nothing is forced and no callbacks are passed: the missing session alone must lead to the
  // mail without a snapshot, again before the call returns.
  EmailHandler::SendEmailAndSnapshot(true);
  EXPECT_NE(LastUrl().find("subject=Unable%20to%20login"), std::string::npos);
  EXPECT_EQ(Member(MailBody(LastUrl()), "Snapshot Id"), "N/A");
}

TEST_F(SupportMailTest, ASnapshotIsStoredUnderItsKeyAndOnlyThenTheMailSaysSent) {
  const std::string player = SignIn("mail-snapshot");
  Scripts::SaveGame::GlobalData.emplace();
  Scripts::SaveGame::WorldData["World1"] = {};
  LogCapture::StartLogging();
  Engine::Log::Info("before the report");
  int succeeded = 0, failed = 0;
  EmailHandler::SendEmailAndSnapshot(false, [&] { ++succeeded; }, [&] { ++failed; });
  EXPECT_TRUE(LastUrl().empty());  // not before the upload has answered
  // Waiting for either callback lets a failed upload end the wait at once and be reported by the
  // count below.
  ASSERT_TRUE(RunUntil([&] { return succeeded + failed > 0; }));
  EXPECT_EQ(succeeded, 1);
  const std::string body = MailBody(LastUrl());
  EXPECT_EQ(Member(body, "User Id"), player);
  EXPECT_EQ(Member(body, "Logs"), "Snapshot Sent");
  const std::string id = Member(body, "Snapshot Id");
  // This has to be an assertion because id[8] is read next. The key is eight characters, a dash
  // and one more character.
  ASSERT_EQ(id.size(), 10u);
  EXPECT_EQ(id[8], '-');

  std::map<std::string, Backend::UserDataRecord> data;
  bool got = false;
  Backend::BackendClient::GetUserData({}, [&](const auto& d) { data = d, got = true; }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return got; }));
  ASSERT_EQ(data.count("Snapshot-" + id), 1u);
  const std::string snapshot = data["Snapshot-" + id].Value;
  // npos is the largest size_t, so a missing WorldData or GlobalData fails the comparison in which
  // it stands on the left.
  EXPECT_LT(snapshot.find("\"WorldData\""), snapshot.find("\"GlobalData\""));
  EXPECT_LT(snapshot.find("\"GlobalData\""), snapshot.find("\"Logs\""));
  EXPECT_NE(snapshot.find("before the report"), std::string::npos);

  // A second report gets a key of its own.
  EmailHandler::SendEmailAndSnapshot(false, [&] { ++succeeded; });
  // The counter already stands at 1 from the first report, so 2 means that this second upload has
  // succeeded.
  ASSERT_TRUE(RunUntil([&] { return succeeded == 2; }));
  EXPECT_NE(Member(MailBody(LastUrl()), "Snapshot Id"), id);
}

TEST_F(SupportMailTest, AFailedUploadNeverClaimsSnapshotSent) {
  SignIn("mail-failure");
  LogCapture::StartLogging();
  Engine::Log::Error("lost connection");
  // The server stops only after sign-in: with a session in place the upload is attempted and
  // fails, rather than being skipped as it is for a player who is not signed in.
  server.Stop();
  int succeeded = 0, failed = 0;
  EmailHandler::SendEmailAndSnapshot(false, [&] { ++succeeded; }, [&] { ++failed; });
  ASSERT_TRUE(RunUntil([&] { return succeeded + failed > 0; }, 400));
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(succeeded, 0);
  const std::string body = MailBody(LastUrl());
  // The mail is still opened after the failure, but falls back to the form without a snapshot:
  // "N/A" as the id and the encoded logs in the body.
  EXPECT_EQ(body.find("Snapshot Sent"), std::string::npos);
  EXPECT_EQ(Member(body, "Snapshot Id"), "N/A");
  EXPECT_NE(Base64Decode(Member(body, "Logs")).find("lost connection"), std::string::npos);
}

}  // namespace
}  // namespace BackendTests
