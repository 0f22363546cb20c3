// Session rows are found by the hash of their token: the hash must stay the
// lower-case hex SHA-256 that rows already stored were written with.
#include <gtest/gtest.h>

#include <string>

#include "engine/net/crypto.h"
#include "server/core/session_store.h"

namespace {

TEST(TokenHashTest, IsTheHexSha256StoredRowsWereWrittenWith) {
  EXPECT_EQ(Server::TokenHash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Server::TokenHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  for (const std::string& token : {std::string("0123ABCD-") + std::string(64, 'f'), std::string(256, 'x')}) {
    EXPECT_EQ(Server::TokenHash(token), Engine::Net::Sha256Hex(token)) << token;
  }
}

}  // namespace
