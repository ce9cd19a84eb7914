/*
 * Reads headers, query arguments and JSON body members for the route handlers, and reports bad
 * input by throwing HttpError. The body readers are stacked: requiredText calls optionalText,
 * which calls requiredObject, so a body that isn't an object ends in the same 422 from each of
 * them.
 */
#include "http.h"

namespace kavrel::standin {

using namespace Qt::StringLiterals;

// The first header with a matching name wins, and a missing header looks the same as an empty one.
QByteArray Request::header(const QByteArray &name) const {
  for (const auto &h : headers)
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
  return {};
}

std::optional<QString> Request::arg(const QString &name) const {
  if (!query.hasQueryItem(name)) return std::nullopt;
  // as a web server reads a query: "+" is a blank, "%2B" a plus
  QString raw = query.queryItemValue(name, QUrl::FullyEncoded);
  // This must come before the percent decoding: a%2Bb+c becomes "a+b c", while the reverse order
  // would turn the real plus into a blank too.
  raw.replace(u'+', u' ');
  return QUrl::fromPercentEncoding(raw.toUtf8());
}

void fail(int status, const QString &message) { throw HttpError(status, Json{{"detail", str(message)}}); }

// It never returns normally, and callers such as requiredText rely on that when they dereference a
// value right after the check.
void invalid(int status, const QString &message, const QString &code, Json details) {
  Json error = Json::object();
  error["message"] = str(message);
  error["code"] = str(code);
  // Details of another JSON type are replaced, so a client always finds an object here.
  error["details"] = details.is_object() ? std::move(details) : Json::object();
  throw HttpError(status, Json{{"error", std::move(error)}});
}

const Json &requiredObject(const Json &body) {
  if (!body.is_object()) invalid(422, u"The request body must be a JSON object."_s, u"invalid_body"_s);
  return body;
}

// Trimming serves only the blank test; the text comes back with its outer blanks kept.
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

} // namespace kavrel::standin
