/*
 * Provides the process-wide platform sign-in and a local implementation of it. Authenticate sets
 * the signed-in flag and queues its answer on the main thread; GetServerAuthCode then signs a code
 * for the account with the shared secret. The account id is settled on first use from memory, the
 * preferences, a file or fresh random digits, and written back so that later runs find it.
 */
#include "services/sign_in/platform_sign_in.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/clock.h"
#include "engine/core/data_folder.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/player_prefs.h"
#include "engine/net/crypto.h"
#include "services/sign_in/platform_auth_code.h"

namespace Services {
namespace {

std::shared_ptr<PlatformSignIn>& Installed() {
  static std::shared_ptr<PlatformSignIn> signIn = std::make_shared<LocalPlatformSignIn>();
  return signIn;
}

}  // namespace

PlatformSignIn& PlatformSignIn::Current() { return *Installed(); }

void PlatformSignIn::Install(std::shared_ptr<PlatformSignIn> signIn) {
  // Never leaves the pointer null, because Current() dereferences it unchecked. Replacing the
  // object may destroy the old one, so a reference from Current() should not be kept across an
  // Install.
  Installed() = signIn ? std::move(signIn) : std::make_shared<LocalPlatformSignIn>();
}

std::string LocalPlatformSignIn::ConfiguredSecret() {
  const char* secret = std::getenv("VIDHOUSE_SIGN_IN_SECRET");
  // A variable that is set but empty counts as unset.
  return secret && *secret ? std::string(secret) : std::string(DefaultSecret);
}

namespace {

// The platform keeps its account outside the game's preferences, as a real
// one does, so losing those does not change who signs in.
std::filesystem::path AccountFile() { return Engine::DataFolder::File(LocalPlatformSignIn::AccountFileName); }

std::string ReadAccountFile() {
  std::ifstream in(AccountFile());
  std::string id;
  if (!in || !std::getline(in, id)) return {};
  // Anything but a short plain id is treated as no id, so a damaged file leads to another source
  // instead of a malformed account. The unsigned char matters: isalnum is undefined for negative
  // values.
  const bool plain = !id.empty() && id.size() <= 64 &&
                     std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
  return plain ? id : std::string();
}

void WriteAccountFile(const std::string& id) {
  std::ofstream out(AccountFile(), std::ios::trunc);
  out << id << "\n";
  // Only a warning: the id is also in the preferences by now, and this run goes on using it.
  if (!out) Engine::Log::Warning("Platform sign-in: could not keep the platform account in its file");
}

}  // namespace

const std::string& LocalPlatformSignIn::AccountId() {
  // An id given to SetAccountId skips this block and is not stored; setting an empty one makes the
  // next call look it up again.
  if (accountId_.empty()) {
    accountId_ = Engine::PlayerPrefs::GetString(AccountPreferenceKey);
    const std::string kept = ReadAccountFile();
    if (accountId_.empty()) accountId_ = kept;
    if (accountId_.empty()) accountId_ = "local-" + Engine::Net::RandomHex(8);
    Engine::PlayerPrefs::SetString(AccountPreferenceKey, accountId_);
    // The preferences win over a file that differs. If they were lost and the file holds
    // "local-ab12", that id goes back into the preferences and the file is left alone.
    if (kept != accountId_) WriteAccountFile(accountId_);
  }
  return accountId_;
}

void LocalPlatformSignIn::Authenticate(Result done) {
  // Copied so that a SetOutcome before the queue drains affects only later sign-ins. The queued
  // call uses no member, so it can run after this object is gone.
  const Outcome outcome = outcome_;
  if (outcome == Outcome::NeverAnswer) return;
  // IsAuthenticated is true from here on, before `done` runs. A refusal leaves an earlier sign-in
  // standing.
  if (outcome == Outcome::SignIn) signedIn_ = true;
  // The platform answers later, never inside the call.
  Engine::MainThread::Post([outcome, done = std::move(done)] {
    if (!done) return;
    if (outcome == Outcome::SignIn) done(true, "Signed in");
    else done(false, "The player cancelled the sign-in");
  });
}

std::string LocalPlatformSignIn::GetServerAuthCode() {
  if (!signedIn_) return {};
  const auto now = static_cast<int64_t>(std::floor(Engine::Clock::UtcNow()));
  // Each call signs a new nonce, so two codes made within the same second still differ. It fails
  // for an id the code format does not allow, such as "a.b".
  auto code = MakePlatformAuthCode(secret_, AccountId(), now);
  if (!code) {
    Engine::Log::Error("Platform sign-in: no auth code could be made");
    return {};
  }
  return *code;
}

}  // namespace Services
