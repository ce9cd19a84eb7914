/*
 * Gives route handlers checked access to a request and builds their answers. A header, query value
 * or body member that is absent comes back as empty, nothing or a fallback, while one that breaks
 * a rule throws an HttpError carrying the status and JSON to send, so code after a check can use
 * the value directly. Uploaded files are typed by their leading bytes and sent as attachments.
 */
#include "service/http.h"

#include <QUrl>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

// The first match wins, and an absent header looks the same as an empty one.
QByteArray Request::header(const QByteArray &name) const {
  for (const auto &h : headers)
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
  return {};
}

std::optional<QString> Request::arg(const QString &name) const {
  if (!query.hasQueryItem(name)) return std::nullopt;
  // as a web server reads a query: "+" is a blank, "%2B" a plus
  QString raw = query.queryItemValue(name, QUrl::FullyEncoded);
  // Done on the still encoded text, before decoding: "a+b%2Bc" becomes "a b%2Bc" and then "a b+c".
  // The other order would turn the encoded plus into a blank too.
  raw.replace(u'+', u' ');
  return QUrl::fromPercentEncoding(raw.toUtf8());
}

namespace {

// The type a file's first bytes show, or none.
QByteArray sniffedType(const QByteArray &b) {
  if (b.startsWith("%PDF-")) return "application/pdf";
  if (b.startsWith("\x89PNG\r\n\x1a\n")) return "image/png";
  if (b.startsWith("\xFF\xD8\xFF")) return "image/jpeg";
  if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return "image/gif";
  // Bytes 4 to 7 of a RIFF file hold its size, so the format's name is looked for at 8.
  if (b.startsWith("RIFF") && b.mid(8, 4) == "WEBP") return "image/webp";
  if (b.startsWith("PK\x03\x04")) return "application/zip";
  // An MP4 file starts with a four-byte box length, so its mark is at 4. mid() past the end gives
  // nothing, so short or empty input matches none of these.
  if (b.mid(4, 4) == "ftyp") return "video/mp4";
  if (b.startsWith("ID3")) return "audio/mpeg";
  return "application/octet-stream";
}

// `attachment` with the name in plain ASCII (quotes, backslashes and controls dropped) and
// whole in UTF-8.
QByteArray attachment(const QString &fileName) {
  QByteArray plain;
  for (const QChar c : fileName)
    if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'"' && c != u'\\' && c != u'/') plain += char(c.unicode());
  // A name wholly outside ASCII leaves nothing here, so older readers get "download" while
  // filename* still carries the real name.
  if (plain.trimmed().isEmpty()) plain = "download";
  return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(fileName);
}

} // namespace

Reply uploadedFile(QByteArray bytes, const QString &fileName) {
  Reply reply;
  // Read before the bytes are moved into the reply.
  const QByteArray type = sniffedType(bytes);
  reply.raw = std::pair{std::move(bytes), type};
  reply.headers = {{"Content-Disposition", attachment(fileName)}, {"X-Content-Type-Options", "nosniff"}};
  return reply;
}

Reply uploadedFileJson(const QByteArray &bytes, const QString &fileName) {
  Reply reply;
  reply.body = Json{{"file_name", str(fileName)}, {"content_type", sniffedType(bytes).toStdString()},
                    {"data_b64", bytes.toBase64().toStdString()}};
  reply.headers = {{"Content-Disposition", attachment(fileName)}, {"X-Content-Type-Options", "nosniff"}};
  return reply;
}

void fail(int status, const QString &message) { throw HttpError(status, Json{{"detail", str(message)}}); }

// Needs a route that requires a token, as who() dereferences auth unchecked.
const QString &Request::school() const {
  if (!who().schoolId) fail(403, u"Choose a school first."_s);
  return *who().schoolId;
}

void invalid(int status, const QString &message, const QString &code, Json details) {
  Json error = Json::object();
  error["message"] = str(message);
  error["code"] = str(code);
  // Anything but an object becomes {}, so a client can rely on the member's type.
  error["details"] = details.is_object() ? std::move(details) : Json::object();
  throw HttpError(status, Json{{"error", std::move(error)}});
}

// Returns the argument itself, so the reference lasts only as long as the body.
const Json &requiredObject(const Json &body) {
  if (!body.is_object()) invalid(422, u"The request body must be a JSON object."_s, u"invalid_body"_s);
  return body;
}

const Json &requiredData(const Json &body) {
  const Json &object = requiredObject(body);
  const auto data = object.find("data");
  if (data == object.end() || !data->is_object())
    invalid(422, u"data must be an object."_s, u"missing_field"_s, Json{{"field", "data"}});
  return *data;
}

// Blanks alone count as missing, but accepted text is returned untrimmed.
QString requiredText(const Json &body, const char *key) {
  const auto v = optionalText(body, key);
  if (!v || v->trimmed().isEmpty())
    invalid(422, QString::fromLatin1(key) + u" is required."_s, u"missing_field"_s,
            Json{{"field", key}});
  return *v;
}

std::optional<QString> optionalText(const Json &body, const char *key) {
  requiredObject(body);
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string())
    invalid(422, QString::fromLatin1(key) + u" must be text."_s, u"invalid_field"_s, Json{{"field", key}});
  return qstr(it->get<std::string>());
}

bool optionalFlag(const Json &body, const char *key, bool fallback) {
  requiredObject(body);
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return fallback;
  if (!it->is_boolean())
    invalid(422, QString::fromLatin1(key) + u" must be true or false."_s, u"invalid_field"_s, Json{{"field", key}});
  return it->get<bool>();
}

bool requiredFlag(const Json &body, const char *key) {
  requiredObject(body);
  if (auto it = body.find(key); it == body.end() || it->is_null())
    invalid(422, QString::fromLatin1(key) + u" is required: true or false."_s, u"missing_field"_s, Json{{"field", key}});
  // Only presence was checked above; optionalFlag() rejects a wrong type, and its fallback is
  // never reached.
  return optionalFlag(body, key, false);
}

} // namespace kavrel::standin
