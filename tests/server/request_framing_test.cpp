// Where a request ends in the bytes received so far.
#include "server/core/request_framing.h"

#include <gtest/gtest.h>

#include <string>

namespace ServerTests {
namespace {

using Server::RequestFraming;
using State = RequestFraming::State;

// One input and the answer expected for it. Length is compared only for Complete cases, while
// WantsContinue is compared for each case of the whole-buffer test, so its default of false is an
// expectation too.
struct Case {
  const char* What;
  std::string Bytes;
  State Expected;
  size_t Length = 0;  // when Complete
  bool WantsContinue = false;
};

std::vector<Case> Cases() {
  // Lengths below are this prefix plus what follows it. For the whole sized body that is 19 bytes
  // of Content-Length line, 2 of empty line and 5 of body, hence 26. Bytes of a following request
  // are not counted.
  const std::string post = "POST /Client/X HTTP/1.1\r\nHost: x\r\n";
  return {
      {"a GET ends with its headers", "GET /a HTTP/1.1\r\nHost: x\r\n\r\n", State::Complete, 28},
      {"a GET's length is not a body", "GET /a HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", State::Complete, 38},
      {"a request line alone", "GET /a HTTP/1.1\r\n", State::Incomplete},
      {"a bare \\n line does not end the headers", "GET /a HTTP/1.1\r\nA: b\n\n", State::Incomplete},
      {"the headers end at a \\r\\n line after a bare \\n", "GET /a HTTP/1.1\r\nA: b\n\r\n", State::Complete, 24},
      {"a sized body, whole", post + "Content-Length: 5\r\n\r\nhello", State::Complete, post.size() + 26},
      {"a sized body, in part", post + "Content-Length: 5\r\n\r\nhel", State::Incomplete},
      {"a pipelined request after a sized body", post + "content-length:  2 \r\n\r\nokGET / HTTP/1.1\r\n\r\n",
       State::Complete, post.size() + 25},
      {"a body over the limit is known from its length", post + "Content-Length: 2000\r\n\r\n", State::TooLarge},
      {"a negative length is a huge one", post + "Content-Length: -1\r\n\r\n", State::TooLarge},
      {"no length: the body ends at close", post + "\r\nabc", State::EndsAtClose},
      {"DELETE carries a body too", "DELETE /a HTTP/1.1\r\nContent-Length: 1\r\n\r\n", State::Incomplete},
      {"chunks, whole", post + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", State::Complete,
       post.size() + 30 + 15},
      {"chunks, the last missing", post + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", State::Incomplete},
      {"chunks, a size split", post + "Transfer-Encoding: CHUNKED\r\n\r\n1", State::Incomplete},
      {"chunks take precedence over a length",
       post + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", State::Complete,
       post.size() + 49 + 13},
      {"a chunk size that is not hex ends the body", post + "Transfer-Encoding: chunked\r\n\r\nzz\r\nmore",
       State::Complete, post.size() + 30 + 4},
      {"a chunk over the limit ends the body", post + "Transfer-Encoding: chunked\r\n\r\nfffff\r\n", State::Complete,
       post.size() + 30 + 7},
      {"headers past the limit", "GET /" + std::string(1100, 'a'), State::TooLarge},
      {"100-continue is asked for", post + "Expect: 100-continue\r\nContent-Length: 4\r\n\r\n", State::Incomplete, 0,
       true},
  };
}

// Small limits keep the oversized inputs short: 1100 bytes of request line, a stated length of
// 2000 and a chunk size of fffff each exceed both numbers.
RequestFraming Framing() { return RequestFraming(Server::FramingLimits{1024, 1000}); }

TEST(RequestFramingTest, FindsWhereARequestEnds) {
  for (const Case& c : Cases()) {
    // A new object for each case, since a framing keeps what it learned from one scan to the next.
    RequestFraming framing = Framing();
    EXPECT_EQ(framing.Scan(c.Bytes), c.Expected) << c.What;
    if (c.Expected == State::Complete) {
      EXPECT_EQ(framing.Length(), c.Length) << c.What;
    }
    EXPECT_EQ(framing.WantsContinue(), c.WantsContinue) << c.What;
  }
}

// A peer sending a byte at a time gets the same answer as one sending all at once.
TEST(RequestFramingTest, AByteAtATimeEndsTheSame) {
  for (const Case& c : Cases()) {
    RequestFraming framing = Framing();
    State state = State::Incomplete;
    size_t fed = 0;
    while (fed < c.Bytes.size()) {
      // Scan is given everything received so far, from the first byte, and not just the new byte.
      state = framing.Scan(std::string_view(c.Bytes).substr(0, ++fed));
      // Complete and TooLarge are final, so feeding stops there. EndsAtClose is not: more body may
      // still come, and the state after the last byte is the one compared.
      if (state == State::Complete || state == State::TooLarge) break;
    }
    EXPECT_EQ(state, c.Expected) << c.What;
    if (c.Expected == State::Complete) {
      EXPECT_EQ(framing.Length(), c.Length) << c.What;
      // The pipelined case depends on this: feeding must stop at the end of the first request,
      // before a byte of the second is seen.
      EXPECT_EQ(fed, c.Length) << c.What << ": complete as soon as its last byte came";
    }
  }
}

TEST(RequestFramingTest, ResetStartsTheNextRequest) {
  RequestFraming framing = Framing();
  // The first request sets both the continue flag and a body length, so anything that Reset left
  // behind would show in the plain GET that follows.
  ASSERT_EQ(framing.Scan("POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 1\r\n\r\nx"), State::Complete);
  framing.Reset();
  EXPECT_FALSE(framing.WantsContinue());
  EXPECT_EQ(framing.Scan("GET / HTTP/1.1\r\n\r\n"), State::Complete);
  // 16 bytes of request line and 2 of empty line, counted from the start of the new request.
  EXPECT_EQ(framing.Length(), 18u);
}

}  // namespace
}  // namespace ServerTests
