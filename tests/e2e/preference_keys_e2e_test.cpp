// A member's preferences are the documents the app keeps: each key its screens write saves and
// reads back, and any other key (many large ones, an overlong one, one shaped like a path or
// holding a control character) is refused with a sentence and leaves nothing stored.
#include "core/api/erp_api.h"
#include "core/api/family_ops.h"
#include "e2e/standin_fixture.h"

#include <QTcpSocket>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class PreferenceKeysE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    enterDemoSchool("parent");
  }
  // `key` goes into the path as it is, already encoded.
  ApiError refusedPut(const QString &key, const Json &value) {
    return failureOf(client->put(u"/api/erp/preferences/"_s + key, Json{{"value", value}}));
  }
  int readStatus(const QString &key) {
    try {
      test::run(client->fresh().get(u"/api/erp/preferences/"_s + key));
      return 200;
    } catch (const ApiError &e) {
      return e.status;
    }
  }
};

TEST_F(PreferenceKeysE2e, KeysTheAppDoesNotKeepAreRefusedAndNothingIsStored) {
  // a parent's 200 keys of 250 KB each
  const Json large{{"pad", std::string(250 * 1024 - 64, 'a')}};
  for (int i = 0; i < 200; ++i) {
    const QString key = u"k"_s + QString::number(i);
    const ApiError e = refusedPut(key, large);
    ASSERT_EQ(e.status, 422) << key.toStdString();
    EXPECT_EQ(readStatus(key), 404) << key.toStdString();
  }
  const struct {
    const char *what;
    QString key;
  } odd[] = {
      {"an overlong key", QString(100'000, u'a')},
      {"a key with a slash", u"a%2Fb"_s},
      {"a NUL byte", u"a%00b"_s},
      {"another case of a kept key", u"Notifications"_s},
  };
  for (const auto &[what, key] : odd) {
    SCOPED_TRACE(what);
    const ApiError e = refusedPut(key, Json{{"voice", "calm"}});
    EXPECT_TRUE(e.status == 413 || e.status == 422) << e.status << " " << e.message.toStdString();
    EXPECT_TRUE(e.message.endsWith(u'.') && e.message.size() > 20) << e.message.toStdString();
    // an address past the longest head the service reads is refused as it comes, for a read too
    const int read = readStatus(key);
    EXPECT_TRUE(read == 404 || (read == 413 && key.size() > 96 * 1024)) << read;
  }
  // the client sends no dot segment, so the service is asked directly
  for (const QByteArray key : {QByteArray(".."), QByteArray("%2E%2E")}) {
    SCOPED_TRACE(key.toStdString());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, standin.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    const QByteArray body = R"({"value":{"voice":"calm"}})";
    socket.write("PUT /api/erp/preferences/" + key + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                 "Authorization: Bearer " + client->token().value_or(QString()).toLatin1() +
                 "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\n\r\n" + body);
    // the status line is all that is weighed
    QByteArray answer;
    while (!answer.contains("\r\n") && socket.waitForReadyRead(30'000)) answer += socket.readAll();
    const int status = answer.mid(9, 3).toInt();
    EXPECT_EQ(status, 422) << answer.left(400).toStdString();
  }
  for (const QString &kept : {u"notifications"_s, u"parent-portal"_s, u"language"_s}) EXPECT_EQ(readStatus(kept), 404);
}

TEST_F(PreferenceKeysE2e, EveryKeyTheAppWritesSaves) {
  ErpApi erp(*client);
  FamilyApi family(*client);
  test::run(erp.putPreference(Json{{"fees", false}}));
  test::run(family.putPreference(u"parent-portal"_s, Json{{"billing.preferredMethod", "Card"}}));
  test::run(family.putPreference(u"language"_s, Json{{"code", "hi-IN"}}));
  EXPECT_EQ(test::run(ErpApi(client->fresh()).preference())["value"], (Json{{"fees", false}}));
  EXPECT_EQ(test::run(FamilyApi(client->fresh()).preference(u"parent-portal"_s)),
            (Json{{"billing.preferredMethod", "Card"}}));
  EXPECT_EQ(test::run(FamilyApi(client->fresh()).preference(u"language"_s)), (Json{{"code", "hi-IN"}}));
}

} // namespace
