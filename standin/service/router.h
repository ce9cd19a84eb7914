#pragma once
// Method-and-path dispatch over "{}" segment captures, with the bearer check for protected
// routes, each route's role rule and the school's standing checked before its handler, and every
// failure turned into a JSON error body.
#include "service/db.h"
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

// Who of a school may use a route. A token without a school (an account's) is not asked: the
// handlers of the routes it reaches decide.
enum class Roles {
  anyone,  // no rule of the school's
  members, // every member of the school, families and pupils too: the handler keeps them to their own
  staff,   // teachers and the office, not students or parents
  office,  // the principal's office: the principal and administrators, and office staff whose grants give the tree
};

// A route's rule: the token it needs and, for a school's token, the roles it lets in.
struct Rule {
  Access access;
  Roles roles;
  QString tree; // office: the privilege tree whose grant opens it to office staff; empty for none
  bool listBody = false; // a write's body may be a list; otherwise only an object is handed on
  // secure by default: a school route is for its staff unless its registration says otherwise
  Rule(Access access) : access(access), roles(access == Access::school ? Roles::staff : Roles::anyone) {}
  Rule(Access access, Roles roles, QString tree = {}) : access(access), roles(roles), tree(std::move(tree)) {}
  // "school staff", "school office fees", "account members", … as the route table lists it
  QString text() const;
  Rule takingList() const {
    Rule r = *this;
    r.listBody = true;
    return r;
  }
};

// A school route open to every member of the school.
inline const Rule members{Access::school, Roles::members};
// A school route of the principal's office, opened to office staff by a grant of `tree` (none:
// only a grant of everything, an administrator's designation, opens it).
inline Rule office(const char *tree = "") { return {Access::school, Roles::office, QString::fromLatin1(tree)}; }

using Handler = std::function<Reply(const Request &)>;
using Verifier = std::function<std::optional<Claims>(const QByteArray &token)>;

// What the router asks of the school's records before a handler runs.
struct Gate {
  Verifier verify;
  // The sentence that refuses a school's tokens while the school may not be used; empty while it may.
  std::function<QString(const QString &schoolId)> closed;
  // Whether a member of the office holds a grant of the privilege tree (an empty tree: of everything).
  std::function<bool(const Claims &who, const QString &tree)> granted;
};

class Router {
public:
  // Each request is one transaction of `db`: kept only with a 2xx answer.
  Router(Gate gate, Db &db) : gate_(std::move(gate)), db_(db) {}
  void add(const QByteArray &method, const QString &pattern, Rule rule, Handler handler);
  // Every route in the order they answer: {method, pattern, rule}.
  Json table() const;
  // `request.params` and `request.auth` are filled here. The handler's writes are kept only
  // with a 2xx answer; an error answer or a throw undoes all of them. A write that carries an
  // "Idempotency-Key" already answered 2xx for the same user gets that answer again and runs
  // no handler, across restarts too; the same key on another method, path or body is refused.
  Reply dispatch(Request request) const;

private:
  struct Route {
    QByteArray method;
    QStringList segments;
    Rule rule;
    Handler handler;
  };
  static bool matches(const Route &route, const QStringList &segments, QStringList &params);
  Reply once(const Route &route, const Request &request) const;
  void admit(const Rule &rule, const Request &request) const;
  std::vector<Route> routes_;
  Gate gate_;
  Db &db_;
  mutable qint64 prunedAt_ = 0; // when answered keys past their time were last let go
};

QStringList splitPath(const QString &encodedPath);

} // namespace kavrel::standin
