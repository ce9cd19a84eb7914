// Replies made to hurt: nesting that would overflow the stack, numbers past the integer range,
// huge bodies and lines, and a content type that would add a header.
#include "core/net/api_client.h"
#include "core/session/app_config.h"
#include "support/client_fixture.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;
using namespace std::chrono_literals;

namespace {

// The brackets balance, so the text is valid JSON and only its depth can get it refused: nested(2)
// gives [[1]].
QByteArray nested(int depth, const char *inner = "1") {
  return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

// Takes raw text rather than a Json value, so a payload too deep to parse can be put in a token.
// It goes in the middle of three dot-separated parts, as base64url without padding; the last part
// is filler, not a real signature.
QString tokenWithText(const QByteArray &payload) {
  return u"e30."_s + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
         u".sig"_s;
}

using HostileReplyFixture = ClientFixture;

} // namespace

TEST(HostileReply, DeepNestingIsAFormatErrorEverywhere) {
  const QByteArray deep = nested(100'000);
  EXPECT_THROW(ApiClient::decode(200, deep), ApiFormatError);
  EXPECT_NO_THROW(ApiClient::decode(200, nested(maxJsonDepth)));
  // brackets inside strings do not count
  EXPECT_NO_THROW(ApiClient::decode(200, "[\"" + QByteArray(100'000, '[') + "\"]"));

  const QByteArray deepError = R"({"error":{"message":"x","details":{"a":)" + nested(100'000) + "}}}";
  // The message x stands before the deep part, yet it is not salvaged: the general text for 422 is
  // used and the details stay empty.
  ApiError e = ApiClient::errorFor(422, u"/api/erp/x"_s, deepError);
  EXPECT_EQ(e.message, ApiError::wentWrong(422));
  EXPECT_FALSE(e.details);

  // The iat and exp here span 100 seconds, but a payload that cannot be parsed gives no lifetime,
  // and no exception either.
  EXPECT_EQ(ApiClient::lifetimeOf(tokenWithText(R"({"iat":0,"exp":100,"x":)" + nested(100'000) + "}")), std::nullopt);

  HostileReplyFixture f;
  f.fake->replyText("GET", u"/api/erp/students"_s, 200, R"({"items":)" + nested(100'000) + "}");
  EXPECT_EQ(errorOf(f.api.get(u"/api/erp/students"_s)).status, 200);

  f.fake->reply("POST", u"/api/ai/tutor/lesson/stream"_s,
                Scripted{.status = 200, .pieces = {{"{\"a\":" + nested(50'000) + "}\n"}}});
  // Opening succeeds on the 200 status; the bad line is reported only when next() asks for it.
  auto lines = run(f.api.postLines(Json::object()));
  EXPECT_THROW(run(lines->next()), ApiFormatError);
}

TEST(HostileReply, NumbersPastTheIntegerRange) {
  auto metaOf = [](const char *text) { return ApiClient::meta(Json::parse(text)); };
  // offset + limit overflows: the list ends rather than wrapping to a negative sum
  auto m = metaOf(R"({"meta":{"total":5,"offset":9223372036854775807,"limit":10}})");
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->hasNext);
  // The total is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one. The whole
  // meta is dropped, so no total wrapped to -1 gets through.
  EXPECT_EQ(metaOf(R"({"meta":{"total":18446744073709551615,"offset":0,"limit":10}})"), std::nullopt);
  m = metaOf(R"({"meta":{"total":250,"offset":100,"limit":100}})");
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->hasNext);

  struct Case {
    const char *name;
    Json payload;
    std::optional<std::chrono::seconds> life;
  };
  // In the infinite case both times are finite, but their difference, 3.4e308, is past the largest
  // double (about 1.8e308), so checking each time alone would not catch it. In the last case
  // 4600.5 - 1000 = 3600.5 is cut to 3600 whole seconds.
  const Case cases[] = {
      {"exp 1e300", Json{{"iat", 0}, {"exp", 1e300}}, std::nullopt},
      {"lifetime 1e16 s", Json{{"iat", 1000}, {"exp", 1e16}}, std::nullopt},
      {"a year and more", Json{{"iat", 0}, {"exp", 400LL * 86400}}, std::nullopt},
      {"infinite", Json{{"iat", -1.7e308}, {"exp", 1.7e308}}, std::nullopt},
      {"an hour", Json{{"iat", 1000}, {"exp", 4600.5}}, std::chrono::seconds(3600)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ApiClient::lifetimeOf(tokenWith(c.payload)), c.life);
  }
  // an absurd lifetime plans no renewal, so calls do not renew every time
  HostileReplyFixture f;
  f.api.setToken(tokenWith(Json{{"iat", 0}, {"exp", 1e16}}));
  EXPECT_EQ(f.api.renewDue(), std::nullopt);
}

TEST(HostileReply, RepliesAndLinesHaveSizeCaps) {
  HostileReplyFixture f;
  // One byte past the cap and nothing but spaces, which is not JSON either: getting tooLarge
  // rather than a format error shows that the size is judged first.
  f.fake->replyText("GET", u"/api/erp/huge"_s, 200, QByteArray(ApiClient::maxJsonBytes + 1, ' '));
  ApiError e = errorOf(f.api.get(u"/api/erp/huge"_s));
  EXPECT_EQ(e.message, ApiError::tooLarge);
  EXPECT_EQ(f.fake->requests.last().maxBytes, ApiClient::maxJsonBytes);

  // one line longer than the cap, arriving in pieces, fails once the cap is passed
  std::vector<Piece> pieces{{"{\"a\":1}\n{\"t\":\""}};
  const QByteArray chunk(1 << 20, 'x');
  // With <= the chunks alone add up to more than maxLine, even when the cap is an exact multiple
  // of the 1 MiB chunk.
  for (qsizetype sent = 0; sent <= JsonLines::maxLine; sent += chunk.size())
    pieces.push_back({chunk});
  f.fake->reply("POST", u"/api/ai/tutor/lesson/stream"_s, Scripted{.status = 200, .pieces = pieces});
  auto lines = run(f.api.postLines(Json::object()));
  EXPECT_EQ((*run(lines->next()))["a"], 1);
  EXPECT_EQ(errorOf(lines->next()).message, ApiError::tooLarge);

  // a refused stream reads at most a small error body
  HostileReplyFixture refused;
  std::vector<Piece> junk{{R"({"detail":")"}};
  for (int i = 0; i < 4; ++i) junk.push_back({QByteArray(64 << 10, 'y')});
  junk.push_back({"\"}"});
  refused.fake->reply("POST", u"/api/ai/tutor/lesson/stream"_s, Scripted{.status = 500, .pieces = junk});
  // Joined, the pieces are a well-formed error whose detail has 262,144 characters. None of it may
  // show up in the message, and the error comes from opening the stream, before any next().
  EXPECT_EQ(errorOf(refused.api.postLines(Json::object())).message, ApiError::wentWrong(500));
}

TEST(HostileReply, LongLineInManyPiecesStaysWhole) {
  HostileReplyFixture f;
  std::vector<Piece> pieces;
  const QByteArray text(300'000, 'z');
  pieces.push_back({"{\"t\":\""});
  for (qsizetype i = 0; i < text.size(); i += 1000) pieces.push_back({text.mid(i, 1000)});
  // The line ending is split, with \r closing one piece and \n opening the next, and must still
  // count as one break. The last line has no break after it, so the end of the stream has to
  // complete it.
  pieces.push_back({"\"}\r"});
  pieces.push_back({"\n{\"u\":2}"});
  f.fake->reply("POST", u"/api/ai/tutor/lesson/stream"_s, Scripted{.status = 200, .pieces = pieces});
  auto lines = run(f.api.postLines(Json::object()));
  auto first = run(lines->next());
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)["t"].get<std::string>().size(), size_t(text.size()));
  auto second = run(lines->next());
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)["u"], 2);
  EXPECT_FALSE(run(lines->next()));
}

TEST(HostileReply, MultipartContentTypeCannotAddAHeader) {
  EXPECT_THROW(ApiClient::multipartBody({}, "x", u"text/plain\r\nX-Evil: 1"_s, u"a.txt"_s), ApiError);
  HostileReplyFixture f;
  ApiError e = errorOf(f.api.postMultipart({}, "x", u"image/png\nX-Evil: 1"_s, u"a.png"_s));
  EXPECT_EQ(e.message, ApiError::badFileType);
  // The type is checked before anything is sent, so the transport never sees the request.
  EXPECT_TRUE(f.fake->requests.isEmpty());
  EXPECT_NO_THROW(ApiClient::multipartBody({}, "x", u"image/png"_s, u"a.png"_s));
}

TEST(HostileReply, PlainHttpIsRefusedWhateverItsSpelling) {
  for (const QString &url : {u"HTTP://evil.example/api"_s, u" http://evil.example/api"_s, u"ftp://x"_s, u""_s})
    EXPECT_FALSE(AppConfig::isSafeOrigin(url)) << qPrintable(url);
  // The plain http addresses accepted here are both loopback ones, where the traffic stays on the
  // machine.
  for (const QString &url : {u"HTTPS://api.example"_s, u" http://127.0.0.1:8080/api"_s, u"http://localhost/x"_s})
    EXPECT_TRUE(AppConfig::isSafeOrigin(url)) << qPrintable(url);
}
