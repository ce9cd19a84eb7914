#pragma once
// Which requests each page of each account sends, as rows of the stand-in's route table, and the
// check of those rows against the table: the client's pages say who needs which route.
#include "core/values/json.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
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
  // A write tried as a trial by the account shown, off its pages, on the row `row` (the ids of
  // its path, comma-separated): `answer` a status, "untried: why" or "changed: what".
  static void probe(const QString &method, const QString &route, const QString &row, const QString &answer);
  // A reply the account shown got: a read's rows name pupils, sections, courses and subjects
  // (namedIds), and a refusal of a lookup of one of those kinds names what it could not find.
  static void reply(const QByteArray &method, const QString &path, const QByteArray &requestBody, int status,
                    const QByteArray &replyBody);
  // What the account shown was named by its reads so far, kind → ids, and the pages it drew.
  static std::map<QString, QStringList> namedNow();
  static QSet<QString> pagesNow();
  // The times ("scheduled_at") of the rows of the meeting lists the account shown read.
  static QStringList meetingTimesNow();
  // The patterns of the reads (GET) the pages of the account shown sent and were answered 2xx.
  static QSet<QString> readsNow(const std::vector<RouteRow> &routes);
  // The run's lines, paths matched against `routes`:
  //   "account<TAB>name<TAB>letter<TAB>grants" (grants comma-separated, "*" for everything)
  //   "request<TAB>account<TAB>page<TAB>method<TAB>route<TAB>answer<TAB>row" (answer a status or
  //   "held"; page the href drawn, "office:" and the href for a page of the office the hub lists,
  //   "home" before them, "tools" for the pages a screen opens; row the ids of the path)
  //   "probe<TAB>account<TAB>method<TAB>route<TAB>row<TAB>answer" (see probe())
  //   "named<TAB>account<TAB>kind<TAB>id<TAB>page METHOD route" (the first read that named it)
  //   "count<TAB>account<TAB>roll|figure<TAB>n<TAB>page METHOD route" (the most students a
  //   whole roll's read listed, or a figure's read counted; see countOf)
  //   "lookup<TAB>account<TAB>kind<TAB>ids<TAB>page METHOD route<TAB>status sentence" (ids
  //   comma-separated: every id the refused request named)
  static QStringList lines(const std::vector<RouteRow> &routes);
};

// What a reply names, as RequestLog::reply reads it: the kind of each id its rows give ("pupil"
// for a row of a list of students read for a class, which the account's own lists give it;
// "student" for one of the whole school's, for the record read at its id, or for a key
// "student_id" anywhere in it; "section", "course" or "subject" for a row of such a list, and
// "section" for a key "section_id" or "batch_id"), as pairs of id and kind; and the kind whose lookup a
// refusal's sentence says found nothing, or nothing.
std::set<std::pair<QString, QString>> namedIds(const QString &path, const Json &reply);
std::optional<QString> refusedKind(const Json &reply);
// The kind of the row a lookup's one "{}" names, by the list before it ("…/invoices/{}/payments":
// an invoice; "…/students/{}": a student); nothing for another pattern.
std::optional<QString> kindOfLookup(const QString &pattern);
// What a read's reply counts of students: a "roll" for the rows of the whole roll ("…/students"
// with no search nor filter: its "total", else its rows where they are not a page of more), a
// "figure" for a count under the key "students" of any other read; nothing otherwise.
std::optional<std::pair<QString, qint64>> countOf(const QString &path, const Json &reply);
// Every id a request names: its path's segments, its query's values and its body's texts and
// whole numbers.
QStringList idsOfRequest(const QString &path, const Json &body);

// A roll that lists fewer students than a figure read by the same account counts ("count" lines),
// and a lookup that refused an id that a read of the same account named as its kind (a pupil "not in
// one of your classes" only for a teacher, whose reads of a class are of its own): one sentence
// each, saying which reply named it and which lookup refused it (`lines` as RequestLog::lines
// writes them).
QStringList replyFaults(const QStringList &lines);

// The ids a path fills into the "{}" of `pattern`, comma-separated.
QString rowOf(const QString &pattern, const QString &path);

// Whether a trial's answer refuses the account: not signed in, not let in, or no such row for it.
bool refusal(const QString &answer);

// What the rows of the runs (`lines`, as RequestLog::lines writes them) show against `routes`,
// judged by what the stand-in answered, never by a copy of its rules:
//  - a request a page offered to an account that the stand-in refused (401 or 403), unless
//    `exceptions` names it as "GROUP refused METHOD pattern reason…" (where what the school is
//    told says so); a path no route serves;
//  - a write of a page (a desk's or an office's) that no page of the account's group sends, nor
//    an office's page its grants give (the tree whole, or the page the route names), which the
//    stand-in let it at when tried on a real row (anything but 401, 403 or 404), unless
//    `exceptions` names it as "GROUP METHOD pattern reason…" (the screen that sends it); a desk's
//    write of no "{}" turned away for its empty body names its row in the body, untried; a trial
//    that changed what the principal reads. GROUP is "teacher", "student" or "parent" for those
//    roles, otherwise the account's name; the principal is not asked.
// An exception nothing needed is a fault too. `untried` gets the trials no real row was found for.
QStringList oracleFaults(const std::vector<RouteRow> &routes, const QStringList &lines, const QStringList &exceptions,
                         QStringList *untried = nullptr);

} // namespace kavrel::atlas
