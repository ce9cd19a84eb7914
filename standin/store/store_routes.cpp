// What the record consoles read beside the generic records: pictures uploaded for records.
#include "service/routes.h"

#include <QRegularExpression>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;

// Only picture types are kept, so a stored file is never served as a page.
const QStringList &pictureTypes() {
  static const QStringList types{u"image/png"_s, u"image/jpeg"_s, u"image/webp"_s, u"image/gif"_s};
  return types;
}

Reply uploadMedia(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString name = requiredText(body, "filename");
  const QString type = requiredText(body, "content_type");
  const QString data = requiredText(body, "data_b64");
  if (!pictureTypes().contains(type))
    invalid(422, u"Upload a PNG, JPEG, WebP or GIF picture."_s, u"unsupported_media"_s, Json{{"field", "content_type"}});
  auto bytes = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!bytes || bytes.decoded.isEmpty())
    invalid(422, u"data_b64 is not base64."_s, u"invalid_field"_s, Json{{"field", "data_b64"}});
  if (bytes.decoded.size() > kMaxPictureBytes) invalid(413, u"The picture is larger than 5 MB."_s, u"too_large"_s);
  const QString id = newId();
  Json record{{"filename", str(name)}, {"content_type", str(type)}, {"data_b64", str(data)}};
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, 'site-media', ?, datetime('now'), datetime('now'))"_s,
           {id, *r.who().schoolId, jsonText(record)});
  return {201, Json{{"id", str(id)}, {"url", str(u"/api/erp/site/media/"_s + id)}, {"filename", str(name)}}};
}

// Pictures are read by plain image loads without a token: the id is the secret.
Reply servedMedia(Service &s, const Request &r) {
  static const QRegularExpression idShape(u"^[A-Za-z0-9-]{8,64}$"_s);
  if (!idShape.match(r.params[0]).hasMatch()) fail(404, u"Not found."_s);
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE kind = 'site-media' AND id = ?"_s, {r.params[0]});
  if (!q.next()) fail(404, u"Not found."_s);
  const Json data = jsonColumn(q.value(0));
  Reply reply{200, Json::object(), std::nullopt};
  reply.raw = std::pair{QByteArray::fromBase64(QByteArray::fromStdString(data.value("data_b64", std::string()))),
                        QByteArray::fromStdString(data.value("content_type", std::string("application/octet-stream")))};
  return reply;
}

} // namespace

void addStoreRoutes(Router &router, Service &s) {
  router.add("POST", u"/api/erp/site/media"_s, Access::school, [&s](const Request &r) { return uploadMedia(s, r); });
  router.add("GET", u"/api/erp/site/media/{}"_s, Access::open, [&s](const Request &r) { return servedMedia(s, r); });
}

} // namespace kavrel::standin
