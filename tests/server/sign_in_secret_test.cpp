// The standalone server and the sign-in secret: with the default secret,
// whose value anyone can read in the source, platform sign-in is refused
// unless the server was started for development.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/net/http_client.h"
#include "server/server_module.h"
#include "services/sign_in/platform_auth_code.h"
#include "tests/support/test_support.h"

namespace {

using Json = nlohmann::json;

// vidhouse-server on a free loopback port, stopped with the test.
class ServerProcess {
 public:
  // Starts the server with its standard output on a pipe and returns once the first line has been
  // read. A null `secret` means the variable is absent. If anything fails, url_ stays empty, which
  // the caller must check before using the object.
  ServerProcess(const std::filesystem::path& database, std::vector<std::string> extraArgs, const char* secret) {
    const std::string binary = std::string(VIDHOUSE_TEST_BUILD_DIR) + "/server/vidhouse-server";
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      // Set in the child only, so the test's own environment stays as it was. Unsetting matters as
      // well: a value inherited from the shell would make the default-secret cases run with
      // another secret.
      if (secret) ::setenv("VIDHOUSE_SIGN_IN_SECRET", secret, 1);
      else ::unsetenv("VIDHOUSE_SIGN_IN_SECRET");
      std::vector<std::string> args = {binary, "--listen", "127.0.0.1:0", "--database", database.string()};
      args.insert(args.end(), extraArgs.begin(), extraArgs.end());
      // The pointers refer to the strings in `args`, so that vector must not change from here on;
      // execv needs the closing null.
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(binary.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // The first line names the address: "vidhouse-server: listening on http://127.0.0.1:PORT (...)".
    FILE* stream = ::fdopen(out[0], "r");
    // fgets blocks until the server prints its line or exits. The end of file on exit is seen only
    // because the parent has closed its own copy of the write end.
    char line[512] = {};
    if (stream && std::fgets(line, sizeof line, stream)) {
      const std::string text = line;
      const auto at = text.find("http://");
      if (at != std::string::npos) url_ = text.substr(at, text.find(' ', at) - at);
    }
    if (stream) std::fclose(stream);
  }
  // Waits after the signal, so the process is gone and reaped before the next case starts. The
  // check skips objects whose pipe or fork failed: kill with -1 would signal every process the
  // user may signal.
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Url() const { return url_; }

  // The HTTP status of a platform sign-in with a code signed by `secret`.
  int SignIn(const std::string& secret, const std::string& account) const {
    Engine::Net::HttpRequest request;
    request.Url = url_ + "/Client/LoginWithPlatformAccount";
    // Signed with the current time, so the secret is what decides between 200 and 401, not the age
    // of the code.
    const auto code = Services::MakePlatformAuthCode(secret, account, static_cast<int64_t>(std::time(nullptr)));
    request.Body = Json{{"ServerAuthCode", code.value_or("")}, {"CreateAccount", true}}.dump();
    request.TimeoutSeconds = 5;
    return Engine::Net::HttpClient::SendBlocking(request).Status;
  }

 private:
  pid_t pid_ = -1;
  std::string url_;
};

TEST(SignInSecretTest, AStandaloneServerOnTheDefaultSecretRefusesPlatformSignInUnlessStartedForDevelopment) {
  TestSupport::TempDir dir;
  const std::string fallback(Server::kDefaultSignInSecret);
  // The secret the server runs with and the one that signs the code vary separately. The last case
  // shows that a server with its own secret does not accept the default one beside it.
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    const char* Environment;
    std::string Signer;
    int Status;
  } cases[] = {
      {"default secret", {}, nullptr, fallback, 401},
      {"development flag", {"--allow-default-sign-in-secret"}, nullptr, fallback, 200},
      {"a secret of its own", {}, "a-secret-of-our-own", "a-secret-of-our-own", 200},
      {"a secret of its own, codes of the default", {}, "a-secret-of-our-own", fallback, 401},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a new database, and the server is stopped at the end of its round. The
    // increment happens here, so the first round pairs backend0 with acct-1.
    ServerProcess server(dir.Path() / ("backend" + std::to_string(n++) + ".sqlite"), c.Args, c.Environment);
    ASSERT_FALSE(server.Url().empty()) << "the server did not start";
    EXPECT_EQ(server.SignIn(c.Signer, "acct-" + std::to_string(n)), c.Status);
  }
}

}  // namespace
