/*
 * Checks how SchoolLogos reads and writes a school's logo inside its "general" settings document,
 * and what it remembers afterwards. Each call names a school; the session gets a token scoped to
 * it, and the scripted service finds the document by that token. The memory and the change signal
 * are shared by the whole process, so the fixture clears the memory first and the cases compare
 * counters with an earlier value.
 */
#include "core/session/school_logos.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {

// Settings documents "general" per school, reached with a token scoped to that school.
struct Schools {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  MemorySecureStorage storage;
  Session session{client, storage};
  QMap<QString, Json> general; // school id -> document; absent: 404
  QMap<QString, Json> puts;

  Schools() {
    SchoolLogos::forget();
    // Clients that the session makes for another school share this fake transport, so their
    // requests reach the handler below as well.
    session.clientFactory = [this] { return std::make_unique<ApiClient>(fake); };
    fake->handler = [this](const HttpRequest &r) -> Scripted {
      auto json = [](int status, const Json &j) {
        return Scripted{status, QByteArray::fromStdString(j.dump())};
      };
      const QString path = FakeTransport::pathOf(r);
      const Json body = FakeTransport::bodyOf(r);
      if (path == u"/api/tenancy/context/switch")
        return json(200, {{"access_token", "scoped:" + body["school_id"].get<std::string>()},
                          {"role", "superadmin"}});
      // The school is read back from the token: an Authorization value ending in "scoped:s1" has
      // "s1" after its first colon. A request sent with an unscoped token would find no school
      // here.
      const QString school = QString::fromLatin1(r.header("Authorization")).section(u':', 1);
      if (path == SchoolLogos::path && r.method == "GET") {
        if (!general.contains(school)) return json(404, {{"detail", "Not found"}});
        return json(200, general[school]);
      }
      if (path == SchoolLogos::path && r.method == "PUT") {
        puts[school] = body;
        // The write also becomes the stored document, so a second write in the same test starts
        // from the result of the first.
        general[school] = body;
        return json(200, body);
      }
      return json(500, {{"detail", "unscripted"}});
    };
  }
};

} // namespace

TEST(SchoolLogos, ReadRemembersEvenAnEmptyLogo) {
  Schools s;
  s.general[u"s1"_s] = Json{{"value", {{"logoUrl", "https://x/l.png"}, {"logoName", "l.png"}}}};
  s.general[u"s2"_s] = Json{{"value", {{"motto", "learn"}}}};
  const SchoolLogo one = run(SchoolLogos::readFor(s.session, u"s1"_s));
  EXPECT_EQ(one.url, u"https://x/l.png"_s);
  EXPECT_EQ(one.name, u"l.png"_s);
  run(SchoolLogos::readFor(s.session, u"s2"_s));
  EXPECT_EQ(SchoolLogos::cached(u"s1"_s), u"https://x/l.png"_s);
  // An empty string means the document was read and has no logo, while nullopt means nothing is
  // known yet. Mixing them up would make schools without a logo be read again and again.
  EXPECT_EQ(SchoolLogos::cached(u"s2"_s), u""_s);
  EXPECT_EQ(SchoolLogos::cached(u"s3"_s), std::nullopt);

  // a failed read passes its error on and remembers nothing
  EXPECT_THROW(run(SchoolLogos::readFor(s.session, u"s3"_s)), ApiError);
  EXPECT_EQ(SchoolLogos::cached(u"s3"_s), std::nullopt);

  int told = 0;
  // The client serves as the context object, so the connection ends with the fixture and the
  // lambda is not called after this test.
  QObject::connect(&SchoolLogos::changes(), &LogoChanges::changed, &s.client, [&told] { ++told; });
  // The logo lives in the "general" document, so saving another setting must neither signal nor
  // drop what is remembered.
  SchoolLogos::settingSaved(u"print_header_footer"_s);
  EXPECT_EQ(told, 0);
  SchoolLogos::settingSaved(u"general"_s);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(SchoolLogos::cached(u"s1"_s), std::nullopt);
}

TEST(SchoolLogos, WritingKeepsTheRestOfTheDocument) {
  Schools s;
  s.general[u"s1"_s] = Json{{"value", {{"motto", "learn"}, {"logoUrl", "old"}, {"logoName", "old.png"}}}};
  const int before = SchoolLogos::changes().value();
  run(SchoolLogos::writeFor(s.session, u"s1"_s, u"data:image/png;base64,AA"_s, u"new.png"_s));
  // The text is compared, so the order of members counts too: motto stays in front and the logo
  // members are replaced where they stood.
  EXPECT_EQ(s.puts[u"s1"_s].dump(),
            R"({"value":{"motto":"learn","logoUrl":"data:image/png;base64,AA","logoName":"new.png"}})");
  EXPECT_EQ(SchoolLogos::cached(u"s1"_s), u"data:image/png;base64,AA"_s);
  EXPECT_EQ(SchoolLogos::changes().value(), before + 1);

  // an empty address removes the logo: both members empty
  run(SchoolLogos::writeFor(s.session, u"s1"_s, QString(), u"kept.png"_s));
  EXPECT_EQ(s.puts[u"s1"_s].dump(), R"({"value":{"motto":"learn","logoUrl":"","logoName":""}})");
  EXPECT_EQ(SchoolLogos::cached(u"s1"_s), u""_s);
}

TEST(SchoolLogos, AMissingDocumentIsCreated) {
  Schools s;
  run(SchoolLogos::writeFor(s.session, u"s5"_s, u"u"_s, u"n"_s));
  EXPECT_EQ(s.puts[u"s5"_s].dump(), R"({"value":{"logoUrl":"u","logoName":"n"}})");

  // any other failure of the read stops before writing
  s.fake->reply("GET", SchoolLogos::path, 500, Json{{"detail", "down"}});
  EXPECT_THROW(run(SchoolLogos::writeFor(s.session, u"s6"_s, u"u"_s, u"n"_s)), ApiError);
  EXPECT_FALSE(s.puts.contains(u"s6"_s));
  EXPECT_EQ(SchoolLogos::cached(u"s6"_s), std::nullopt);
}

TEST(SchoolLogos, ReadingAndShapingDocuments) {
  // Documents of the wrong shape read as no logo instead of throwing, and a number becomes its
  // text. withLogo takes the inner value, not the whole document, and starts a new object when
  // that value is not one.
  EXPECT_EQ(SchoolLogos::read(Json::array()).url, u""_s);
  EXPECT_EQ(SchoolLogos::read(Json{{"value", "x"}}).name, u""_s);
  EXPECT_EQ(SchoolLogos::read(Json{{"value", {{"logoUrl", 5}}}}).url, u"5"_s);
  EXPECT_EQ(SchoolLogos::withLogo(Json("x"), u"u"_s, u"n"_s).dump(), R"({"logoUrl":"u","logoName":"n"})");
}
