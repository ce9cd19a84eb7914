#pragma once
// Which requests each page of each account sends, as rows of the stand-in's route table, and the
// check of those rows against the table: the client's pages say who needs which route.
#include "core/values/json.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel::atlas {

// One row of the stand-in's route table (its --routes output).
struct RouteRow {
  QString method, pattern, rule, page, who;
  QString name() const { return method + u' ' + pattern; }
  bool write() const { return method != u"GET" && method != u"HEAD"; }
  // Whether the page table decides who is let in (a desk's or an office's page), not a handler.
  bool byPage() const {
    const QString roles = rule.section(u' ', 1, 1);
    return roles == u"desk" || roles == u"office";
  }
};
std::vector<RouteRow> routeRows(const Json &table);

// The pattern of the first route of `routes` that serves `method` on `path` ("{}" for each id),
// as the stand-in's router picks it; empty when none does.
QString routeOf(const std::vector<RouteRow> &routes, const QString &method, const QString &path);

// Whether a school's member is let in by `route`'s rule: `letter` its role as the table writes it
// (P principal, O office staff, T teacher, S student, G parent) and, for office staff, `grants`
// (none: a grant of everything), as the stand-in asks them before any handler.
bool ruleAdmits(const RouteRow &route, QChar letter, const std::optional<QStringList> &grants);

// The requests noted during an atlas run, each under the account and page then shown.
class RequestLog {
public:
  // An account signed in: its role letter and its office grants (none: everything).
  static void account(const QString &name, QChar letter, const std::optional<QStringList> &grants);
  // Signed out: what is sent until the next account is noted under none.
  static void leave();
  // What is shown from now on; requests are noted under it.
  static void onPage(const QString &page);
  // A request sent, with the status it was answered (0: held back, never sent).
  static void note(const QByteArray &method, const QString &path, int status);
  // The run's lines, paths matched against `routes`:
  //   "account<TAB>name<TAB>letter<TAB>grants" (grants comma-separated, "*" for everything)
  //   "request<TAB>account<TAB>page<TAB>method<TAB>route<TAB>answer" (answer a status or "held"; page
  //   the href drawn, "office:" and the href for a page of the office the hub lists, "home" before
  //   them, "tools" for the pages a screen opens)
  static QStringList lines(const std::vector<RouteRow> &routes);
};

// What the rows of the runs (`lines`, as RequestLog::lines writes them) show against `routes`:
//  - a request a page sent that the stand-in refused (401 or 403), or that the table's rule
//    refuses the account; a path no route serves; a page an account was offered whose writes (the
//    writes the table names that page for) its role or grants refuse, unless `exceptions` names
//    it: a line "ACCOUNT page /path reason…";
//  - a write of a page (a desk's or an office's) the table opens to a role that no page of that
//    role sends, unless `exceptions` names it: lines "ROLE METHOD pattern reason…", ROLE one of
//    "teacher", "student", "parent". An exception nothing needed is a fault too, as is one whose
//    write a page does send.
// The principal's office is asked neither about its pages nor its writes, it holds them all; the
// office staff are not asked the second: their writes are what their grants give.
QStringList oracleFaults(const std::vector<RouteRow> &routes, const QStringList &lines,
                         const QStringList &exceptions);

} // namespace kavrel::atlas
