/*
 * Turns guardian, meeting and rating records into the texts, colours, request bodies and export
 * rows their screens use. The functions keep no state and work from their arguments alone, so they
 * can be called in any order. Records come in as loose JSON, and most of the work is settling what
 * a missing, blank or unknown value becomes.
 */
#include "features/students/family_rules.h"

#include "core/values/field_read.h"
#include "core/values/twelve_hour.h"
#include "features/teacher/ptm_rules.h"

#include <set>

namespace kavrel::students {

// Trimming removes the joining space when one of the two names is blank.
QString guardianName(const Json &g) { return QString(fieldText(g, "first_name") + u' ' + fieldText(g, "last_name")).trimmed(); }

QString guardianRelation(const Json &g) {
  const QString r = fieldText(g, "relation");
  return QStringList{u"father"_s, u"mother"_s, u"guardian"_s, u"other"_s}.contains(r) ? r : u"guardian"_s;
}

// All five keys are always present, so an emptied phone or email goes out as empty text instead of
// being left out. The relation is sent as given, since it comes from a fixed choice.
Json guardianBody(const QString &first, const QString &last, const QString &relation, const QString &phone,
                  const QString &email) {
  Json body = Json::object();
  body["first_name"] = ss(first.trimmed());
  body["last_name"] = ss(last.trimmed());
  body["relation"] = ss(relation);
  body["phone"] = ss(phone.trimmed());
  body["email"] = ss(email.trimmed());
  return body;
}

QHash<QString, QString> sectionLabels(const std::vector<Json> &classes, const std::vector<Json> &sections) {
  QHash<QString, QString> names;
  for (const Json &c : classes) names.insert(fieldText(c, "id"), fieldText(c, "name"));
  QHash<QString, QString> out;
  // A section whose class is not in the list is labelled with its own name alone, as the trim
  // takes off the leading space.
  for (const Json &s : sections) out.insert(fieldText(s, "id"), QString(names.value(fieldText(s, "class_id")) + u' ' + fieldText(s, "name")).trimmed());
  return out;
}

namespace {
std::vector<Json> linked(const Json &g) {
  std::vector<Json> out;
  const auto it = g.is_object() ? g.find("students") : g.end();
  if (g.is_object() && it != g.end() && it->is_array())
    for (const Json &s : *it)
      if (s.is_object()) out.push_back(s);
  return out;
}
} // namespace

// The fields are joined with spaces before the search, so a query may run from the end of one into
// the next, such as a last name followed by "mother". Linked students' names count too, and a
// blank query matches every guardian.
bool guardianMatches(const Json &g, const QString &query) {
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return true;
  QStringList parts{guardianName(g), fieldText(g, "relation"), fieldText(g, "phone"), fieldText(g, "email")};
  for (const Json &s : linked(g)) parts << fieldText(s, "student_name");
  return parts.join(u' ').toLower().contains(q);
}

// Ids are gathered in a set, so a student linked to two guardians counts once.
int linkedPupils(const std::vector<Json> &guardians) {
  std::set<QString> ids;
  for (const Json &g : guardians)
    for (const Json &s : linked(g)) ids.insert(fieldText(s, "student_id"));
  return int(ids.size());
}

QStringList guardianExportHeader() {
  return {u"Name"_s, u"Email"_s, u"Phone"_s, u"Relation"_s, u"Student"_s, u"Class"_s, u"Portal Login"_s};
}

QList<QStringList> guardianExportRows(const std::vector<Json> &visible, const std::vector<StudentRecord> &students,
                                      const QHash<QString, QString> &labels) {
  // The map points into the students argument, so it is good only during this call.
  QHash<QString, const StudentRecord *> byId;
  for (const StudentRecord &s : students) byId.insert(s.id, &s);
  QList<QStringList> out;
  for (const Json &g : visible) {
    const std::vector<Json> kids = linked(g);
    QString student, cls;
    // Only the first linked student reaches the row. The class stays blank when that student is
    // not in the given list or has no section.
    if (!kids.empty()) {
      student = fieldText(kids.front(), "student_name");
      if (const StudentRecord *s = byId.value(fieldText(kids.front(), "student_id"), nullptr); s && s->sectionId)
        cls = labels.value(*s->sectionId);
    }
    const auto user = g.find("user_id");
    const bool portal = user != g.end() && !user->is_null();
    // The cells must keep the order of guardianExportHeader(), as nothing else ties a value to its
    // column.
    out << QStringList{guardianName(g), fieldText(g, "email"), fieldText(g, "phone"), fieldText(g, "relation"), student, cls,
                       portal ? u"Yes"_s : u"No"_s};
  }
  return out;
}

std::vector<StudentRecord> studentMatches(const std::vector<StudentRecord> &students, const QString &query) {
  const QString q = query.trimmed().toLower();
  std::vector<StudentRecord> out;
  for (const StudentRecord &s : students) {
    if (out.size() == 8) break;
    if (q.isEmpty() || s.name().toLower().contains(q)) out.push_back(s);
  }
  return out;
}

QString meetingStatus(const Json &m) {
  const auto it = m.find("status");
  return it == m.end() || it->is_null() ? u"scheduled"_s : textOf(*it).toLower();
}

KvTone meetingTone(const QString &status) {
  if (status == u"completed"_s) return KvTone::ok;
  if (status == u"cancelled"_s || status == u"no_show"_s) return KvTone::danger;
  return KvTone::brand;
}

QString meetingTimeText(const QString &scheduledAt, const SchoolHours &hours) {
  // "2026-12-29" has 10 characters and is returned as it is; "2026-12-29T10:00" has exactly 16 and
  // is converted.
  if (scheduledAt.size() < 16) return scheduledAt; // a date alone has no time to convert
  return teacher::ptmWhen(scheduledAt, hours);
}

// A meeting still marked scheduled starts as completed here, because the sheet offers only the
// three ways a meeting can end.
QString closeSheetStatus(const Json &m) {
  const QString s = fieldText(m, "status");
  return QStringList{u"completed"_s, u"cancelled"_s, u"no_show"_s}.contains(s) ? s : u"completed"_s;
}

QString bookingTimeText(const QDateTime &instant, const SchoolHours &hours) { return dayTwelveHourText(hours.clock(instant)); }

QString bookingIso(const QDateTime &t) {
  // whole seconds go without a fraction
  const QString out = utcStamp(t);
  // The first 19 characters reach up to the seconds, as in "2026-12-29T04:30:00", so the cut drops
  // the fraction and the "Z" has to be put back.
  return t.time().msec() ? out : out.left(19) + u'Z';
}

QString ratingCategoryLabel(const QString &key) {
  if (key == u"academics"_s) return u"Academics"_s;
  if (key == u"behaviour"_s) return u"Behaviour"_s;
  if (key == u"co_curricular"_s) return u"Co-curricular"_s;
  if (key == u"sports"_s) return u"Sports"_s;
  if (key.isEmpty()) return u"Other"_s;
  // A key without a label of its own is still shown, with spaces for underscores: "team_work"
  // reads "team work".
  return QString(key).replace(u'_', u' ');
}

// Reading by way of the text lets a score sent as the number 4.2 and one sent as the text "4.2"
// give the same result.
std::optional<double> ratingNumber(const Json &v) {
  if (v.is_null()) return std::nullopt;
  return readNumber(textOf(v));
}

QString outOfTen(std::optional<double> v, bool doubled) {
  if (!v) return u"—"_s;
  return fixedText(doubled ? *v * 2 : *v, 1) + u" / 10"_s;
}

// Expects the average on the scale of 5, before any doubling. Both limits are inclusive: 4.0 is
// already good, 3.0 is a warning and 2.9 is danger.
Argb ratingColor(double average) {
  if (average >= 4) return Kv::okText;
  if (average >= 3) return Kv::warnText;
  return Kv::danger;
}

} // namespace kavrel::students
