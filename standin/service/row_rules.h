#pragma once
// Whose row each write of the teacher's desk touches: one table beside the page table. The page
// rule lets a role onto a page; the row rule keeps every member that works the teacher's desk
// (every staff role but the principal's office) to the sections it teaches and the work it set,
// keeps the principal's pages (publication, report cards, staff attendance) to the principal's
// office, and keeps the members that only their own page changes (an owner, a lock, a release)
// out of every other edit. The principal and the office staff given everything keep what they have.
#include "service/router.h"

#include <QSet>

namespace kavrel::standin {

// The sections a teacher teaches (its teaching assignments, its timetable's periods, and the
// sections it is class or assistant teacher of) and those whose daily register it keeps (class
// or assistant teacher), as its own staff record gives them.
struct TeacherSections {
  std::optional<QString> staffId;
  QSet<QString> taught;
  QSet<QString> keeps;
  QSet<QString> classes; // the classes of the sections it teaches
  // The exam desk's own sections (timetable periods, class teacher) and their classes.
  QSet<QString> examDesk;
  QSet<QString> examDeskClasses;
  // A new row: a member who teaches nothing yet may pick every section, as its section chooser
  // offers; a row already there is changed only in a section it teaches.
  bool picks(const QString &section) const { return taught.isEmpty() || taught.contains(section); }
  bool teaches(const QString &section) const { return taught.contains(section); }
};
TeacherSections teacherSections(Db &db, const QString &school, const QString &userId);

// Whether the caller made the row: its `created_by` names the caller's login. A row a member made
// is its own whether or not the member has a staff record.
bool madeByCaller(const Json &row, const Claims &who);

struct Service;
// Whether a member is held to its own sections and work: every staff role but the principal's
// office and the office staff given everything.
bool heldToOwnWork(Service &s, const Claims &who);

// Refuses (403, or 422 naming a held member) a request its route's row rule does not let through.
using RowRule = std::function<void(Db &db, const Request &request, const Granted &granted)>;
// The row rule of a route, if the row table names one.
std::optional<RowRule> rowRule(const QByteArray &method, const QString &pattern);
// The row table's entries that name a route no one registered.
QStringList strayRowRules(const std::vector<std::pair<QByteArray, QString>> &registered);

} // namespace kavrel::standin
