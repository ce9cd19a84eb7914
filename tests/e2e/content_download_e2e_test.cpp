// A file of the content bank, or one sent in a conversation, is served as what its bytes are and
// as a download, whatever type its uploader named: a page uploaded as "text/html" never opens as
// a page in a browser.
#include "e2e/standin_fixture.h"

#include <QTcpSocket>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

using test::run;

class ContentDownloadE2e : public StandinTest {
protected:
  // The header block of a bare GET of `path` with the client's token, lower-cased names.
  QHash<QByteArray, QByteArray> headersOf(const QString &path) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, standin.port());
    if (!socket.waitForConnected(5000)) return {};
    socket.write("GET " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                 client->token().value_or(QString()).toUtf8() + "\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    while (!reply.contains("\r\n\r\n") && socket.waitForReadyRead(5000)) reply += socket.readAll();
    QHash<QByteArray, QByteArray> out;
    const QList<QByteArray> lines = reply.left(reply.indexOf("\r\n\r\n")).split('\n');
    out.insert(":status", lines.value(0).trimmed());
    for (qsizetype i = 1; i < lines.size(); ++i)
      if (const qsizetype colon = lines[i].indexOf(':'); colon > 0)
        out.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    return out;
  }
};

TEST_F(ContentDownloadE2e, AFileIsServedAsItsBytesAndAsADownload) {
  client->setToken(qs(login(demoEmail("superadmin"), demoPassword())["access_token"]));
  const struct {
    QByteArray bytes;
    QString claimed, name;
    QByteArray served;
  } cases[] = {
      {"<html><script>alert(document.cookie)</script></html>", u"text/html"_s, u"notes.html"_s, "application/octet-stream"},
      {"%PDF-1.4 motion", u"text/html"_s, u"motion \"notes\".pdf"_s, "application/pdf"},
      {"\x89PNG\r\n\x1a\n....", u"image/svg+xml"_s, u"diagram.png"_s, "image/png"},
  };
  for (const auto &c : cases) {
    const Json made = run(client->postMultipart({{u"offering"_s, u"cbse-9-science"_s}, {u"title"_s, c.name}}, c.bytes,
                                                c.claimed, c.name));
    const QHash<QByteArray, QByteArray> h = headersOf(u"/api/content/library/resources/"_s + qs(made["id"]) + u"/download"_s);
    EXPECT_TRUE(h.value(":status").contains(" 200")) << c.name.toStdString();
    EXPECT_EQ(h.value("content-type"), c.served) << c.name.toStdString();
    EXPECT_TRUE(h.value("content-disposition").startsWith("attachment; filename=\"")) << h.value("content-disposition").constData();
    EXPECT_EQ(h.value("x-content-type-options"), "nosniff");
  }
}

// A conversation's file comes back inside its JSON reply typed by its bytes: a page sent as a
// PDF is never handed back as one.
TEST_F(ContentDownloadE2e, AMessageFileIsTypedByItsBytesNotByWhatItsSenderSaid) {
  enterDemoSchool("parent");
  const Json parent = run(client->get(u"/api/auth/me"_s));
  enterDemoSchool("teacher");
  const QString conversation = qs(run(client->post(u"/api/comm/conversations"_s, Json{{"recipient_user_id", parent["id"]}}))["id"]);
  const struct {
    QByteArray bytes;
    QString claimed;
    const char *served;
  } cases[] = {
      {"<html><script>alert(1)</script></html>", u"application/pdf"_s, "application/octet-stream"},
      {"\xFF\xD8\xFF\xE0 photo", u"application/pdf"_s, "image/jpeg"},
      {"%PDF-1.4 notes", u"image/png"_s, "application/pdf"},
  };
  for (const auto &c : cases) {
    const Json file{{"file_name", "notes.pdf"}, {"content_type", ss(c.claimed)}, {"data_b64", c.bytes.toBase64().toStdString()}};
    const Json sent = run(client->post(u"/api/comm/conversations/"_s + conversation + u"/messages"_s,
                                       Json{{"body", "see the file"}, {"attachments", Json::array({file})}}));
    const QString path = u"/api/comm/messages/"_s + qs(sent["id"]) + u"/attachments/0"_s;
    const Json reply = run(client->get(path));
    EXPECT_EQ(reply["content_type"], c.served) << c.bytes.constData();
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(reply["data_b64"].get<std::string>())), c.bytes);
    const QHash<QByteArray, QByteArray> h = headersOf(path);
    EXPECT_TRUE(h.value("content-disposition").startsWith("attachment; filename=\"notes.pdf\"")) << h.value("content-disposition").constData();
    EXPECT_EQ(h.value("x-content-type-options"), "nosniff");
  }
}

} // namespace
