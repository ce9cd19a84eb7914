#pragma once
// Method-and-path dispatch over "{}" segment captures, with the bearer check for protected
// routes and every failure turned into a JSON error body.
#include "service/http.h"

#include <QHash>
#include <functional>
#include <vector>

namespace kavrel::standin {

enum class Access {
  open,    // no token needed
  account, // any valid access token
  school,  // a token scoped to a school and role
};

using Handler = std::function<Reply(const Request &)>;
using Verifier = std::function<std::optional<Claims>(const QByteArray &token)>;

class Router {
public:
  explicit Router(Verifier verify) : verify_(std::move(verify)) {}
  void add(const QByteArray &method, const QString &pattern, Access access, Handler handler);
  // `request.params` and `request.auth` are filled here. A write that carries an
  // "Idempotency-Key" already seen from the same user gets the first answer again and runs
  // no handler; the same key on another method, path or body is refused.
  Reply dispatch(Request request) const;
  // Every route as added: its method and its pattern ("{}" for a captured segment).
  struct Entry {
    QByteArray method;
    QString pattern;
  };
  std::vector<Entry> table() const;

private:
  struct Route {
    QByteArray method;
    QStringList segments;
    Access access;
    Handler handler;
  };
  struct Answered {
    QByteArray method;
    QString path;
    Json body;
    Reply reply;
  };
  static bool matches(const Route &route, const QStringList &segments, QStringList &params);
  Reply once(const Route &route, const Request &request) const;
  std::vector<Route> routes_;
  mutable QHash<QString, Answered> answered_; // user and key → the first answer
  Verifier verify_;
};

QStringList splitPath(const QString &encodedPath);

} // namespace kavrel::standin
