// Replies written by the server's own writer must be the very text the JSON
// library writes, escapes and all, and refuse what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "server/core/reply_json.h"

namespace {

using Json = nlohmann::json;

// Compares the two writers byte for byte over the places where they could part: integers at both
// 64-bit limits, negative zero, fractions, escapes, multi-byte characters, empty containers and
// nested keys that need escaping.
TEST(ReplyJsonTest, WritesWhatTheLibraryWrites) {
  std::string controls;
  // All 32 control characters, NUL included. They are appended one at a time to a std::string,
  // because a C string would end at the NUL.
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  const Json cases[] = {
      Json(nullptr),
      Json(true),
      Json(false),
      Json(0),
      Json(-9223372036854775807LL - 1),
      Json(18446744073709551615ULL),
      Json(1.5),
      Json(0.1),
      Json(1e300),
      Json(-0.0),
      Json(""),
      Json(std::string(2048, 'x')),
      Json("quote \" backslash \\ slash / tab \t del \x7f"),
      Json(controls),
      Json("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae \xed\x9f\xbf \xf4\x8f\xbf\xbf"),
      Json::object(),
      Json::array(),
      Json{{"b", 1}, {"a", {1, "two", nullptr, 3.25}}, {"\"key\"\n", {{"inner", Json::object()}}}},
      Json{{"Data", {{"Global_Data", {{"Value", std::string(100, 'v') + "\"\\"}, {"Permission", "Private"}}}}}},
  };
  for (const Json& value : cases) {
    EXPECT_EQ(Server::ReplyJson(value), value.dump()) << value.dump();
  }
}

TEST(ReplyJsonTest, AStringOfJsonIsEscapedLikeTheLibrary) {
  const Json envelope{{"Success", true}, {"Payload", {{"Time", "2026-12-26T00:00:00Z"}, {"List", {1, 2}}}}};
  std::string out;
  Server::AppendJsonString(out, envelope.dump());
  EXPECT_EQ(out, Json(envelope.dump()).dump());
  // Two layers have to come off: the outer parse gives back the text of the envelope, and the
  // inner one turns that text into the object again.
  EXPECT_EQ(Json::parse(Json::parse(out).get<std::string>()), envelope);
}

TEST(ReplyJsonTest, RefusesTextThatIsNotUtf8LikeTheLibrary) {
  const char* broken[] = {
      "\xff",              // never a UTF-8 byte
      "abc\xc3",           // cut short
      "\xc0\xaf",          // overlong
      "\xe0\x80\xaf",      // overlong
      "\xed\xa0\x80",      // surrogate
      "\xf4\x90\x80\x80",  // past U+10FFFF
      "\x80",              // a lone continuation
  };
  for (const char* text : broken) {
    // The library accepts such bytes when the value is built and throws only on dump. This line
    // confirms the expectation before the server's writer is held to it.
    EXPECT_THROW((void)Json(std::string(text)).dump(), Json::type_error) << "the library itself refuses it";
    // The bad text sits inside an object here, so a refusal has to come out of a nested value as
    // well.
    EXPECT_THROW((void)Server::ReplyJson(Json{{"Value", std::string(text)}}), Json::type_error);
  }
}

}  // namespace
