// The website builder's rules: flash news, addresses, the preview token's renewal, page
// addresses, the settings save body and the event stream reader.
#include "core/session/app_config.h"
#include "core/site/site_logic.h"
#include "support/clock_guard.h"

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace kavrel::site {
namespace {

using namespace std::chrono_literals;

TEST(SiteFlashNews, ReadingSkipsBadEntriesAndTheStripJoinsTheShownOnes) {
  // The blank text and the bare 5 are dropped, leaving three. An entry without an id is named
  // after its place in the stored list, so "Exams" becomes item-2 although it is the first one
  // kept.
  const Json content{{"flash_news", Json::array({Json{{"text", ""}}, 5, Json{{"text", "Exams"}},
                                                 Json{{"id", "x"}, {"text", "Hidden"}, {"enabled", false}},
                                                 Json{{"id", 7}, {"text", "Fees"}, {"link", "/fees"}, {"enabled", "no"}}})}};
  const std::vector<FlashItem> items = readFlashItems(content);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], (FlashItem{u"item-2"_s, u"Exams"_s, {}, true}));
  EXPECT_FALSE(items[1].enabled);
  EXPECT_EQ(items[2], (FlashItem{u"7"_s, u"Fees"_s, u"/fees"_s, true})); // only false hides
  EXPECT_EQ(flashTicker(items), u"Exams  ·  Fees"_s);
  // A value that is not a list reads as no items instead of failing.
  EXPECT_TRUE(readFlashItems(Json{{"flash_news", "x"}}).empty());

  // The unusable flash_news of 1 is replaced outright, while other content keys such as tagline
  // pass through.
  const Json saved = flashNewsContent(Json{{"tagline", "t"}, {"flash_news", 1}}, items);
  EXPECT_EQ(saved["tagline"], "t");
  EXPECT_EQ(saved["flash_news"].size(), 3u); // hidden ones are kept
  EXPECT_EQ(saved["flash_news"][1], (Json{{"id", "x"}, {"text", "Hidden"}, {"link", ""}, {"enabled", false}}));
  // The joined strip is saved beside the items it is made from and must change with them; the
  // hidden item is stored but left out of the strip.
  EXPECT_EQ(saved["site.ticker"], "Exams  ·  Fees");
  EXPECT_EQ(flashNewsContent(Json(), {}), (Json{{"flash_news", Json::array()}, {"site.ticker", ""}}));

  // The id of a new item is the clock's milliseconds, so the clock has to stand still for the
  // exact id to be compared.
  test::FrozenClock clock(QDateTime::fromMSecsSinceEpoch(1'700'000'000'123));
  EXPECT_EQ(newFlashItem(u"  Open day "_s, u"   "_s), (FlashItem{u"fn-1700000000123"_s, u"Open day"_s, {}, true}));
}

TEST(SiteAddresses, PreviewLiveAndTypedAddresses) {
  // The expected host is read from the configuration, so the test holds whichever server is
  // configured.
  const QString host = QUrl(AppConfig::apiBase()).host();
  EXPECT_EQ(liveSiteUrl({}), QString());
  EXPECT_EQ(liveSiteUrl(u"demo"_s), u"https://demo."_s + host);
  EXPECT_EQ(liveSiteHost(u"https://demo.x.in/"_s), u"demo.x.in"_s);
  EXPECT_EQ(liveSiteHost(u"HTTPS://demo.x.in"_s), u"HTTPS://demo.x.in"_s);

  EXPECT_EQ(sitePreviewUrl(std::nullopt), QString());
  EXPECT_EQ(sitePreviewUrl(u""_s), QString());
  const QUrl about(sitePreviewUrl(u"abc123"_s, {.path = u"about"_s}));
  EXPECT_TRUE(about.path().endsWith(u"/site-preview/about"_s));
  // Compared fully encoded, because a decoded query would hide whether the slash in base was
  // escaped. The order of the parameters is fixed too.
  EXPECT_EQ(about.query(QUrl::FullyEncoded), u"preview=abc123&base=%2Fsite-preview"_s);
  const QUrl bare(sitePreviewUrl(u"t k"_s, {.templateKey = u"modern"_s, .bare = true}));
  EXPECT_TRUE(bare.path().endsWith(u"/site-preview/"_s));
  // A blank in the token is written as a plus, and options left unset, such as path here, add no
  // parameter.
  EXPECT_EQ(bare.query(QUrl::FullyEncoded), u"preview=t+k&template=modern&bare=1&base=%2Fsite-preview"_s);

  struct PathCase {
    const char16_t *address;
    std::optional<QString> page;
  };
  // An empty path and no path are different answers: the preview's root gives "", while an address
  // where site-preview is not the first segment gives nullopt.
  const PathCase paths[] = {{u"https://x.in/site-preview/", u""_s},
                            {u"https://x.in/site-preview", u""_s},
                            {u"https://x.in/site-preview/news/2026/?preview=t", u"news/2026"_s},
                            {u"https://x.in/app/site-preview/about", std::nullopt},
                            {u"https://x.in/app", std::nullopt}};
  for (const PathCase &c : paths) EXPECT_EQ(previewPagePath(QString::fromUtf16(c.address)), c.page);

  // Outer blanks, the scheme and all closing slashes go, but the capitals of the host stay as
  // typed.
  EXPECT_EQ(tidySiteUrl(u"  HTTPS://Old.School.in/// "_s), u"Old.School.in"_s);
  for (const char16_t *ok : {u"old.school.in", u"oldschool.IN/about/us"})
    EXPECT_TRUE(looksLikeASite().match(QString::fromUtf16(ok)).hasMatch());
  // In turn: no dot, an ending of one letter, a blank inside, and nothing at all.
  for (const char16_t *bad : {u"oldschool", u"old.s", u"old school.in", u""})
    EXPECT_FALSE(looksLikeASite().match(QString::fromUtf16(bad)).hasMatch());
}

TEST(SiteAddresses, PreviewTokenRenewsAfterHalfItsLife) {
  // Half the life, but at least 60 s: 100 would give 50 s and is raised, while 121 gives 60.5 s. A
  // missing, unreadable, zero or negative life gives 900 s. Digits in text count as a number, and
  // 3600.9 is cut to 3600 before halving.
  const std::pair<Json, std::chrono::milliseconds> cases[] = {
      {Json(), 900s}, {Json("soon"), 900s}, {Json(0), 900s},     {Json(-5), 900s},       {Json(100), 60s},
      {Json(120), 60s}, {Json(121), 60500ms}, {Json(3600), 1800s}, {Json("3600"), 1800s}, {Json(3600.9), 1800s}};
  for (const auto &[lifetime, wait] : cases) EXPECT_EQ(previewRefreshAfter(lifetime), wait) << lifetime.dump();
}

TEST(SitePages, AddressesFromTitlesThatEndInAHyphenAreRefused) {
  // Each run of other characters becomes one hyphen, so " & " gives a single one, and the closing
  // "!" leaves a hyphen that is not trimmed away.
  EXPECT_EQ(pageSlugFromTitle(u"About Us!"_s), u"about-us-"_s);
  EXPECT_EQ(pageSlugFromTitle(u"Fees & Dues 2026"_s), u"fees-dues-2026"_s);
  for (const char16_t *bad : {u"about-us-", u"-about", u"", u"-"}) EXPECT_TRUE(pageSlugProblem(QString::fromUtf16(bad)));
  for (const char16_t *ok : {u"about-us", u"a", u"fees-2026"}) EXPECT_FALSE(pageSlugProblem(QString::fromUtf16(ok)));
  EXPECT_EQ(*pageSlugProblem(u"about-us-"_s), u"A page address cannot begin or end with a hyphen — \"about-us-\"."_s);
  // the sentence speaks of what was typed: the address, or the title the address is made from
  const struct {
    QString slug, title;
    std::optional<QString> problem;
  } asked[] = {
      {u"about-us-"_s, u"About Us"_s, u"A page address cannot begin or end with a hyphen — \"about-us-\"."_s},
      {QString(), u"About Us!"_s,
       u"An address made from the title \"About Us!\" would begin or end with a hyphen. Type an address, such as \"about-us\"."_s},
      {QString(), u"!!!"_s, u"The title \"!!!\" has no letters or numbers to make the page's address from. Type an address."_s},
      {QString(), u"Fees & Dues 2026"_s, std::nullopt},
      {u"about-us"_s, u"About Us!"_s, std::nullopt},
  };
  // A typed address decides alone, so the last row passes although its title would be refused.
  // When "About Us!" fails, the advice offers its address without the hyphen; "!!!" leaves nothing
  // to offer.
  for (const auto &a : asked) EXPECT_EQ(newPageAddressProblem(a.slug, a.title), a.problem) << a.title.toStdString();
}

TEST(SiteSettingsBody, DefaultsEditsAndKeysTheFormDoesNotShow) {
  const Json doc{{"status", "published"},
                 {"template_key", "modern"},
                 {"content", {{"flash_news", Json::array({1})}, {"site.ticker", "A"}, {"tagline", "old"}}}};
  // no theme stored and nothing typed: the three colours go as their defaults
  EXPECT_EQ(siteSettingsBody(doc, Json::object(), Json::object()),
            (Json{{"theme", {{"accent", "#1d4ed8"}, {"ink", "#0f172a"}, {"surface", "#f8fafc"}}},
                  {"content", {{"flash_news", Json::array({1})}, {"site.ticker", "A"}, {"tagline", "old"}}}}));
  const Json stored{{"theme", {{"font", "serif"}, {"ink", "#111"}}}, {"content", {{"phone", "1"}}}};
  // The stored font survives though it was not edited, and surface, stored nowhere, gets its
  // default. An accent typed as empty stays empty: a default fills only a missing key. Values go
  // untrimmed, as " 2 " shows.
  const Json body = siteSettingsBody(stored, Json{{"accent", ""}, {"ink", "#222"}}, Json{{"phone", " 2 "}});
  EXPECT_EQ(body, (Json{{"theme", {{"font", "serif"}, {"ink", "#222"}, {"accent", ""}, {"surface", "#f8fafc"}}},
                        {"content", {{"phone", " 2 "}}}}));
}

TEST(SiteBrief, BodyHasEveryKeyTrimmedAndTheOldAddressTidied) {
  const Json empty = briefBody({}, {});
  // All 19 keys are sent even when nothing was answered, as empty text or empty lists.
  EXPECT_EQ(empty.size(), 19u);
  EXPECT_EQ(empty["school_name"], "");
  EXPECT_EQ(empty["pages"], Json::array());
  EXPECT_EQ(empty["photos"], Json::array());
  const Json body = briefBody({{u"existing_url"_s, u" Http://old.in// "_s}, {u"board"_s, u" CBSE "_s}},
                              {u"Home"_s, u"Faculty"_s});
  EXPECT_EQ(body["existing_url"], "old.in");
  EXPECT_EQ(body["board"], "CBSE");
  EXPECT_EQ(body["pages"], (Json::array({"Home", "Faculty"})));
}

// Feeds `stream` cut after every byte position in `cuts`.
std::vector<SseEvent> fedInPieces(const QByteArray &stream, std::initializer_list<int> cuts) {
  // One parser takes all the pieces, since an unfinished line or character has to be carried from
  // one feed() to the next.
  SseParser parser;
  std::vector<SseEvent> out;
  int from = 0;
  // The cuts must rise and stay inside the stream: each piece runs from the last cut up to the
  // next, and the rest is fed after the loop.
  for (int cut : cuts) {
    for (SseEvent &e : parser.feed(stream.mid(from, cut - from))) out.push_back(std::move(e));
    from = cut;
  }
  for (SseEvent &e : parser.feed(stream.mid(from))) out.push_back(std::move(e));
  return out;
}

TEST(SiteStream, FramesEventNamesAndDataLines) {
  const QByteArray stream = "data: {\"x\":0}\n\n"             // before any name: the empty name
                            ": comment\nid: 4\nevent: delta\ndata: {\"text\":\"a\"}\ndata: [1]\n\n"
                            "data: {\"text\":\"b\"}\n\n"        // the name carries over
                            "event:ready\ndata: {}\n\n"         // a name without the blank is ignored
                            "event:  ready \ndata: oops\n\n"
                            "event: done\ndata: {\"n\":1}";     // no blank line yet
  const std::vector<SseEvent> events = fedInPieces(stream, {});
  // Every data line makes its own event, so the second frame gives two and the five finished
  // frames give six. The "done" frame is held back, as no blank line has closed it.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].event, QString());
  EXPECT_EQ(events[1].event, u"delta"_s);
  EXPECT_EQ(events[1].data, (Json{{"text", "a"}}));
  EXPECT_EQ(events[2].data, Json::object()); // not a map
  EXPECT_EQ(events[3].event, u"delta"_s);
  // This is the frame with "event:ready": its name was ignored, so the earlier delta still holds.
  EXPECT_EQ(events[4].event, u"delta"_s);
  EXPECT_EQ(events[5].event, u"ready"_s);
  EXPECT_EQ(events[5].data, Json::object()); // not JSON
}

TEST(SiteStream, ACrLfOrACharacterSplitBetweenChunksReadsAsIfWhole) {
  // "é" is two bytes and "→" three; every cut inside them, and inside each CR LF, is tried
  const QByteArray stream = QStringLiteral("event: delta\r\ndata: {\"text\":\"é→\"}\r\n\r\nevent: done\r\ndata: {}\r\n\r\n").toUtf8();
  const std::vector<SseEvent> whole = fedInPieces(stream, {});
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_EQ(whole[0].data, (Json{{"text", "é→"}}));
  // The first cut visits every byte position; the second moves in steps of five, which keeps the
  // number of pairs down.
  for (int cut = 1; cut < stream.size(); ++cut)
    for (int second = cut + 1; second < stream.size(); second += 5) {
      const std::vector<SseEvent> pieces = fedInPieces(stream, {cut, second});
      ASSERT_EQ(pieces.size(), 2u) << cut << ' ' << second;
      EXPECT_EQ(pieces[0].data, whole[0].data) << cut;
      EXPECT_EQ(pieces[1].event, u"done"_s) << cut;
    }
  // a frame whose blank line arrives split across three chunks
  EXPECT_EQ(fedInPieces("event: done\r\ndata: {}\r\n\r\n", {22, 23, 24}).size(), 1u);
}

TEST(SiteStream, BytesThatAreNotUtf8FailTheStream) {
  SseParser parser;
  // The byte 0xff occurs nowhere in UTF-8. The parser throws instead of putting a replacement
  // character into the text.
  EXPECT_THROW(parser.feed("data: {\"t\":\"\xff\"}\n\n"), std::runtime_error);
}

} // namespace
} // namespace kavrel::site
