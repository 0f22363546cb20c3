#pragma once
// The platform's game sign-in, as the game calls it: configure, initialise,
// make active, sign in interactively, and read the signed-in player's server
// auth code. On this machine a local stand-in plays the platform: it keeps one
// local platform account and signs its auth codes so the local backend can
// check them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Services {

struct PlatformSignInConfig {
  std::vector<std::string> Scopes;      // e.g. "profile"
  bool RequestServerAuthCode = false;
  bool ForceRefreshAuthCode = false;
};

class PlatformSignIn {
 public:
  using Result = std::function<void(bool success, const std::string& message)>;
  virtual ~PlatformSignIn() = default;

  virtual void Configure(const PlatformSignInConfig& config) = 0;
  virtual void Initialize(bool debugLogging) = 0;
  virtual void Activate() = 0;
  // Interactive sign-in; `done` runs on the main thread (or never, if the player walks away).
  virtual void Authenticate(Result done) = 0;
  virtual bool IsAuthenticated() const = 0;
  // A fresh one-time code for the backend; empty when not signed in.
  virtual std::string GetServerAuthCode() = 0;

  static PlatformSignIn& Current();
  // nullptr restores the local stand-in.
  static void Install(std::shared_ptr<PlatformSignIn> signIn);
};

class LocalPlatformSignIn final : public PlatformSignIn {
 public:
  enum class Outcome { SignIn, Refuse, NeverAnswer };

  void Configure(const PlatformSignInConfig& config) override { config_ = config; }
  void Initialize(bool debugLogging) override { debugLogging_ = debugLogging; }
  void Activate() override { active_ = true; }
  void Authenticate(Result done) override;
  bool IsAuthenticated() const override { return signedIn_; }
  std::string GetServerAuthCode() override;

  // What the next sign-in does (default: signs in).
  void SetOutcome(Outcome outcome) { outcome_ = outcome; }
  // The platform account; default: one made up once and kept in its own file
  // in the data folder (and in the player preferences, where older runs kept it).
  void SetAccountId(std::string accountId) { accountId_ = std::move(accountId); }
  const std::string& AccountId();
  // Must match the backend's PlatformSignInSecret setting.
  void SetSecret(std::string secret) { secret_ = std::move(secret); }
  void SignOut() { signedIn_ = false; }
  const PlatformSignInConfig& Config() const { return config_; }

  static constexpr const char* DefaultSecret = "vidhouse-local-sign-in";
  // VIDHOUSE_SIGN_IN_SECRET when set (the local backend reads it too), else the default.
  static std::string ConfiguredSecret();
  static constexpr const char* AccountPreferenceKey = "LocalPlatformAccountId";
  static constexpr const char* AccountFileName = "platform-account";

 private:
  PlatformSignInConfig config_;
  Outcome outcome_ = Outcome::SignIn;
  std::string accountId_;
  std::string secret_ = ConfiguredSecret();
  bool debugLogging_ = false;
  bool active_ = false;
  bool signedIn_ = false;
};

}  // namespace Services
