// The platform sign-in stand-in: its answers and the auth codes the backend checks.
#include <gtest/gtest.h>

#include "engine/core/main_thread.h"
#include "services/sign_in/platform_auth_code.h"
#include "services/sign_in/platform_sign_in.h"
#include "tests/support/test_support.h"

namespace {

using Services::LocalPlatformSignIn;

TEST(PlatformAuthCodeTest, VerifiesOnlyWhatItSigned) {
  const int64_t now = 1'800'000'000;
  const std::string code = *Services::MakePlatformAuthCode("secret", "acct_1-A", now);
  // The code is 10 seconds old here and the last argument allows 600.
  auto ok = Services::VerifyPlatformAuthCode("secret", code, now + 10, 600);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->AccountId, "acct_1-A");
  EXPECT_EQ(ok->IssuedUnixSeconds, now);
  // Two codes for the same account differ (each carries a nonce).
  EXPECT_NE(code, *Services::MakePlatformAuthCode("secret", "acct_1-A", now));

  // The swapped id has the same 8 characters in length, so the code keeps its shape and its old
  // signature, and the refusal must come from the signature no longer fitting the account.
  std::string otherAccount = code;
  otherAccount.replace(otherAccount.find("acct_1-A"), 8, "acct_2-A");
  // 601 seconds is one past the allowed age. Checking at now - 61 makes the code look issued 61
  // seconds ahead of the verifier's clock.
  const std::vector<std::pair<const char*, std::optional<Services::VerifiedPlatformCode>>> refused = {
      {"other secret", Services::VerifyPlatformAuthCode("other", code, now, 600)},
      {"too old", Services::VerifyPlatformAuthCode("secret", code, now + 601, 600)},
      {"from the future", Services::VerifyPlatformAuthCode("secret", code, now - 61, 600)},
      {"account swapped", Services::VerifyPlatformAuthCode("secret", otherAccount, now, 600)},
      {"truncated", Services::VerifyPlatformAuthCode("secret", code.substr(0, code.size() - 1), now, 600)},
      {"empty", Services::VerifyPlatformAuthCode("secret", "", now, 600)},
  };
  for (const auto& [what, result] : refused) EXPECT_FALSE(result) << what;
  // Codes separate their fields with dots, as the psc1.acct. prefix in the next test shows, so an
  // id with a dot would blur them. The last id is 65 characters long.
  const std::vector<std::string> badAccounts = {"", "a.b", "has space", "x'; --", std::string(65, 'a')};
  for (const auto& bad : badAccounts) {
    EXPECT_FALSE(Services::MakePlatformAuthCode("secret", bad, now)) << bad;
  }
}

TEST(PlatformSignInTest, AnswersOnTheMainThreadAsConfigured) {
  TestSupport::LogCapture log;
  // Answers are delivered through Drain, so the test thread takes the role of the main thread
  // first.
  Engine::MainThread::MarkCurrent();
  LocalPlatformSignIn signIn;
  signIn.SetAccountId("acct");
  std::vector<bool> results;
  auto record = [&](bool ok, const std::string&) { results.push_back(ok); };

  signIn.SetOutcome(LocalPlatformSignIn::Outcome::Refuse);
  signIn.Authenticate(record);
  EXPECT_TRUE(results.empty());  // never inside the call
  Engine::MainThread::Drain();
  EXPECT_EQ(results, (std::vector<bool>{false}));
  // A refused sign-in leaves no code to hand to the backend.
  EXPECT_TRUE(signIn.GetServerAuthCode().empty());

  signIn.SetOutcome(LocalPlatformSignIn::Outcome::NeverAnswer);
  signIn.Authenticate(record);
  Engine::MainThread::Drain();
  // The one entry is still the earlier refusal; NeverAnswer added nothing even after a drain.
  EXPECT_EQ(results.size(), 1u);

  signIn.SetOutcome(LocalPlatformSignIn::Outcome::SignIn);
  signIn.Authenticate(record);
  Engine::MainThread::Drain();
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
  EXPECT_TRUE(signIn.IsAuthenticated());
  const std::string code = signIn.GetServerAuthCode();
  // rfind from position 0 can match just at the start, so this is a prefix test. What follows the
  // prefix differs from run to run because of the nonce.
  EXPECT_EQ(code.rfind("psc1.acct.", 0), 0u);
}

}  // namespace
