// The function host's wire form: the percent-escaped body and the reply that
// is a JSON string holding the envelope.
#include "tests/backend/call_layer_fixture.h"

#include "backend/call_layer/percent_escape.h"

namespace BackendTests {
namespace {

// Checks the escaping of a request body on its own and then through a whole call. Each table row
// is escaped and unescaped again, malformed escapes must be refused, and the fixture's layer
// finally sends difficult texts to an echo function and compares what returns.
TEST(PercentEscapeTest, EscapesExactlySpacesControlsHighBytesAndTheReservedCharacters) {
  struct Case {
    std::string Input;
    std::string Escaped;
  };
  // Escaping works byte by byte with lower-case hex digits, so one emoji becomes four escapes.
  // "(", ")" and "*" stay as they are, while "!" and "'" are escaped.
  const std::vector<Case> cases = {
      {"", ""},
      {"AZaz09", "AZaz09"},
      {"-._~()*", "-._~()*"},
      {"a b", "a%20b"},
      {"\x01\t\n\r\x1f", "%01%09%0a%0d%1f"},
      {"\x7f", "%7f"},
      {"é", "%c3%a9"},
      {"✓", "%e2%9c%93"},
      {"😀", "%f0%9f%98%80"},
      {"@", "%40"}, {"&", "%26"}, {";", "%3b"}, {":", "%3a"}, {"<", "%3c"}, {">", "%3e"}, {"=", "%3d"},
      {"?", "%3f"}, {"\"", "%22"}, {"'", "%27"}, {"/", "%2f"}, {"\\", "%5c"}, {"!", "%21"}, {"#", "%23"},
      {"%", "%25"}, {"+", "%2b"}, {"$", "%24"}, {",", "%2c"}, {"{", "%7b"}, {"}", "%7d"}, {"|", "%7c"},
      {"^", "%5e"}, {"[", "%5b"}, {"]", "%5d"}, {"`", "%60"},
      {R"({"Tag":"a b"})", "%7b%22Tag%22%3a%22a%20b%22%7d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Backend::PercentEscapeBody(c.Input), c.Escaped) << c.Input;
    EXPECT_EQ(Backend::PercentUnescape(c.Escaped), c.Input) << c.Escaped;
  }
}

TEST(PercentEscapeTest, MalformedEscapesAreRefused) {
  // An escape needs two hex digits after the percent sign. One bad escape refuses the whole text,
  // even after readable characters.
  for (const char* bad : {"%", "%4", "%g0", "ab%z1", "%%"}) EXPECT_FALSE(Backend::PercentUnescape(bad)) << bad;
}

class FunctionBodyTest : public CallLayerTest {};

// Texts travel through escaping, the server, the doubly encoded reply and back unchanged.
TEST_F(FunctionBodyTest, TextsSurviveTheRoundTrip) {
  const std::vector<std::string> texts = {
      "plain",
      "with spaces  and\ttabs",
      "@&;:<>=?\"'/\\!#%+$,{}|^[]`",
      "%20 is not a space here, %7b not a brace",
      "ünïcödé ✓ 😀 日本語",
      "line\nbreaks\r\n",
      "\\\"already escaped\\\"",
  };
  std::vector<std::string> echoed;
  for (const auto& text : texts) {
    layer->ExecuteAzureFunction<EchoReply>(Echo("t", text), [&](const EchoReply& reply) {
      // The default makes a lost member show up as a wrong text in the comparison.
      echoed.push_back(reply.Args.value("Text", "<missing>"));
    });
  }
  ASSERT_TRUE(RunUntil([&] { return echoed.size() == texts.size(); }));
  // Comparing whole lists also checks that the replies come back in call order.
  EXPECT_EQ(echoed, texts);
  EXPECT_TRUE(hooks->PopUps.empty());
}

}  // namespace
}  // namespace BackendTests
