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
  staff,   // teachers and the office, not students or parents: reads of the lists every screen needs
  desk,    // a page of the teacher's desk: teachers (their own classes and work, as the handler
           // narrows), the principal's office, and other staff whose grants give the page
  office,  // the principal's office: the principal and administrators, and office staff whose grants give the page
};

// A route's rule: the token it needs and, for a school's token, the roles it lets in, by the page
// of the privilege tree whose screen sends it.
struct Rule {
  Access access;
  Roles roles;
  QString tree; // the privilege tree whose grant opens the page ("a,b": either; "a::/page": that page of it);
                // empty for none (office: only a grant of everything)
  QString path; // the page of that tree, when a page grant of the tree is to be asked for; or a page of no tree
  bool listBody = false; // a write's body may be a list; otherwise only an object is handed on
  // secure by default: a school route is for its staff unless its registration says otherwise
  Rule(Access access) : access(access), roles(access == Access::school ? Roles::staff : Roles::anyone) {}
  Rule(Access access, Roles roles, QString tree = {}, QString path = {})
      : access(access), roles(roles), tree(std::move(tree)), path(std::move(path)) {}
  // "school staff", "school office fees", "account members", … as the route table lists it
  QString text() const;
  // The page it serves: tree id + "::" + path, the tree id or the path alone; "" for none.
  QString page() const;
  // Who a school's token lets through, as letters: P principal, O office staff whose grants give
  // the page, T teacher, S student, G parent; "" when the school's roles are not asked.
  QString who() const;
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
inline Rule office(const char *tree = "", const char *path = "") {
  return {Access::school, Roles::office, QString::fromLatin1(tree), QString::fromLatin1(path)};
}
// A school route of the principal's office that the screens of several pages of one tree send
// (a read of one page's rows that others pick from): a grant of any of them opens it.
inline Rule officePages(const char *tree, const std::vector<const char *> &paths) {
  QStringList items;
  for (const char *path : paths)
    items.append(QString::fromLatin1(tree) + QStringLiteral("::") + QString::fromLatin1(path));
  return {Access::school, Roles::office, items.join(u',')};
}
// A school route of a page of the teacher's desk (`tree` none: a desk page no grant narrows).
inline Rule desk(const char *tree, const char *path) {
  return {Access::school, Roles::desk, QString::fromLatin1(tree), QString::fromLatin1(path)};
}

// Whether the privilege tree's grants let a member of the school's staff into a page: its tree
// and, when it names one, that page of it.
using Granted = std::function<bool(const Claims &who, const QString &tree, const QString &path)>;
// The role rule for a school's token, with the sentence that refuses it (403); the records
// engine asks it kind by kind.
void requireRoles(const Rule &rule, const Claims &who, const Granted &granted);
// The rule of a route whose registration left it to the staff: the page the route table names
// for it, if any.
std::optional<Rule> pageRule(const QByteArray &method, const QString &pattern);
// The route table's entries that name a route no one registered (a mistyped or stale entry).
QStringList strayPageRules(const std::vector<std::pair<QByteArray, QString>> &registered);

using Handler = std::function<Reply(const Request &)>;
using Verifier = std::function<std::optional<Claims>(const QByteArray &token)>;

// What the router asks of the school's records before a handler runs.
struct Gate {
  Verifier verify;
  // The sentence that refuses a school's tokens while the school may not be used; empty while it may.
  std::function<QString(const QString &schoolId)> closed;
  // Whether a member of the staff holds a grant of the page (an empty tree: of everything).
  Granted granted;
};

class Router {
public:
  // Each request is one transaction of `db`: kept only with a 2xx answer.
  Router(Gate gate, Db &db) : gate_(std::move(gate)), db_(db) {}
  // On (the tests' switch): a request carrying the trial header runs whole and answers as it
  // would, and then everything it did is undone. Off, such a request is refused.
  void takeTrials(bool on) { trials_ = on; }
  void add(const QByteArray &method, const QString &pattern, Rule rule, Handler handler);
  // Every route in the order they answer: {method, pattern, rule}.
  Json table() const;
  // Refuses (qFatal) a route table entry that names no route: called once every route is added.
  void checkPages() const;
  // The largest body the route of `method` on `encodedPath` takes (see body_limits.h); a form's
  // when no route answers it.
  qint64 bodyLimit(const QByteArray &method, const QString &encodedPath) const;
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
    std::function<void(Db &, const Request &, const Granted &)> rows; // its row rule, if the row table names one
    qint64 maxBody;
  };
  static bool matches(const Route &route, const QStringList &segments, QStringList &params);
  Reply once(const Route &route, const Request &request) const;
  // Under trials: a row a trial made that its maker could not remove turns the answer into a 403.
  void madeIsOwn(const Route &route, const Request &request, Reply &reply) const;
  Reply trialSteps(const Request &request) const;
  void admit(const Rule &rule, const Request &request) const;
  std::vector<Route> routes_;
  Gate gate_;
  Db &db_;
  bool trials_ = false;
  mutable qint64 prunedAt_ = 0; // when answered keys past their time were last let go
};

QStringList splitPath(const QString &encodedPath);

// The request header that marks a trial.
inline constexpr char trialHeader[] = "X-Kavrel-Trial";
// Where a trial of several steps is sent: {"steps": [{"method", "path", "token", "body"}, ...]},
// each step's path, token and texts of its body naming what an earlier one answered as
// "{{N.key}}" (the member `key` of step N's reply, counted from 0; empty when it has none; a
// dotted key goes deeper, a number picking an entry of a list: "{{N.items.0.id}}"). The
// steps are answered in turn, each seeing what those before it wrote, and then all of it is
// undone: {"steps": [{"status", "body"}, ...]}.
inline constexpr char trialStepsPath[] = "/trials";

} // namespace kavrel::standin
