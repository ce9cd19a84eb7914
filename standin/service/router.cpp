#include "service/router.h"

#include <QUrl>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

QStringList splitPath(const QString &encodedPath) {
  QStringList out;
  for (const QString &part : encodedPath.split(u'/', Qt::SkipEmptyParts))
    out.append(QUrl::fromPercentEncoding(part.toUtf8()));
  return out;
}

void Router::add(const QByteArray &method, const QString &pattern, Access access, Handler handler) {
  QStringList segments = pattern.split(u'/', Qt::SkipEmptyParts);
  // the first route of a path answers, so a second one would be dead code that looks served;
  // only a platform route after a school's one of the same path answers the tokens without a school
  for (const Route &r : routes_)
    if (r.method == method && r.segments == segments && !(r.access == Access::school && access == Access::account))
      qFatal("stand-in: %s %s is added twice", method.constData(), qPrintable(pattern));
  routes_.push_back({method, std::move(segments), access, std::move(handler)});
}

std::vector<Router::Entry> Router::table() const {
  std::vector<Entry> out;
  out.reserve(routes_.size());
  for (const Route &r : routes_) out.push_back({r.method, u'/' + r.segments.join(u'/')});
  return out;
}

bool Router::matches(const Route &route, const QStringList &segments, QStringList &params) {
  if (route.segments.size() != segments.size()) return false;
  QStringList captured;
  for (qsizetype i = 0; i < segments.size(); ++i) {
    if (route.segments[i] == u"{}"_s) {
      if (segments[i].isEmpty()) return false;
      captured.append(segments[i]);
    } else if (route.segments[i] != segments[i]) {
      return false;
    }
  }
  params = std::move(captured);
  return true;
}

Reply Router::dispatch(Request request) const {
  const QStringList segments = splitPath(request.path);
  const Route *found = nullptr;
  bool pathKnown = false;
  // A token without a school passes over a school's route to a platform route of the same path
  // that follows it (the platform administrator's roll); with none, the school's route refuses it.
  const Route *schoolRoute = nullptr;
  QStringList schoolParams;
  std::optional<bool> withoutSchool;
  for (const Route &route : routes_) {
    QStringList params;
    if (!matches(route, segments, params)) continue;
    pathKnown = true;
    if (route.method != request.method) continue;
    if (route.access == Access::school && !schoolRoute) {
      if (!withoutSchool) {
        const QByteArray header = request.header("Authorization");
        const std::optional<Claims> claims =
            header.startsWith("Bearer ") ? verify_(header.mid(7).trimmed()) : std::optional<Claims>();
        withoutSchool = claims && !claims->schoolId;
      }
      if (*withoutSchool) {
        schoolRoute = &route;
        schoolParams = std::move(params);
        continue;
      }
    }
    request.params = std::move(params);
    found = &route;
    break;
  }
  if (!found && schoolRoute) {
    found = schoolRoute;
    request.params = std::move(schoolParams);
  }
  try {
    if (!found) {
      if (pathKnown) fail(405, u"Method not allowed."_s);
      fail(404, u"Not found."_s);
    }
    if (found->access != Access::open) {
      const QByteArray header = request.header("Authorization");
      if (!header.startsWith("Bearer ")) fail(401, u"Not authenticated."_s);
      request.auth = verify_(header.mid(7).trimmed());
      if (!request.auth) fail(401, u"The access token is invalid or has expired."_s);
      if (found->access == Access::school && !request.auth->schoolId)
        fail(403, u"Choose a school first."_s);
    }
    return once(*found, request);
  } catch (const HttpError &e) {
    return {e.status, e.body};
  } catch (const std::exception &) {
    return {500, Json{{"detail", "The server met an unexpected problem."}}};
  }
}

Reply Router::once(const Route &route, const Request &request) const {
  const QByteArray key = request.header("Idempotency-Key").trimmed();
  if (key.isEmpty() || !request.auth || request.method == "GET") return route.handler(request);
  const QString id = request.auth->userId + u'\n' + QString::fromLatin1(key);
  if (auto it = answered_.constFind(id); it != answered_.cend()) {
    if (it->method != request.method || it->path != request.path || it->body != request.body)
      invalid(422, u"This Idempotency-Key was used for another request."_s, u"idempotency_key_reused"_s);
    return it->reply;
  }
  Reply reply;
  try {
    reply = route.handler(request);
  } catch (const HttpError &e) {
    reply = {e.status, e.body};
  }
  // a failure of the server itself wrote nothing: the next attempt runs again
  if (reply.status < 500) answered_.insert(id, {request.method, request.path, request.body, reply});
  return reply;
}

} // namespace kavrel::standin
