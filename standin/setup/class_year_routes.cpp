// The class-years of the demo school: one per class and session, the first year of the class,
// allowing three internal exams, with derived ids; rows the principal saved take their place.
#include "setup/class_years.h"
#include "records/desk_rows.h"
#include "service/routes.h"

#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace classyears {

// Answers the class-details read from one of three sources: saved rows, a programme's semesters,
// or rows derived from the classes table. The route handler settles class name, class id and year,
// then asks rowsOf for one class or walks the classes table itself when no class is given. Saved
// rows are found under a key that joins class id and year, so code that saves them must build the
// key the same way. Derived ids are made only from the class id and the session or semester
// number, so repeated reads give the same ids and nothing is stored.
QString ownerOf(const QString &classId, const QString &year) { return classId + u'|' + year; }

QString currentYear(Db &db, const QString &school) {
  return db.scalar(u"SELECT id FROM academic_years WHERE school_id = ? AND is_current = 1"_s, {school}).toString();
}

namespace {

Json derivedRow(const QString &classId, const QString &year, const QString &name) {
  return Json{{"id", str(u"cyd-"_s + classId + u'-' + year)},
              {"class_id", str(classId)},
              {"academic_year_id", str(year)},
              {"name", str(name + u" · Year 1"_s)},
              {"year_no", 1},
              {"max_internal_exam", 3}};
}

} // namespace

// Saved rows win as a whole: a single one keeps all derived rows out. They are looked up with the
// year as passed, before it falls back to the current one, so for class c1 without a year the key
// is "c1|". A class id that matches nothing gives an empty list, not an error.
std::vector<Json> rowsOf(Db &db, const QString &school, const QString &classId,
                         const std::optional<college::DeskProgramme> &programme, const QString &year) {
  std::vector<Json> out;
  for (const DeskRow &row : deskRows(db, school, "class_year", QVariant(ownerOf(classId, year)))) out.push_back(row.data);
  if (!out.empty()) return out;
  const QString session = year.isEmpty() ? currentYear(db, school) : year;
  // a programme's rows are its semesters
  if (programme) {
    // Six semesters of programme p1 give the ids cyd-p1-1 to cyd-p1-6. The session is not part of
    // these ids, and its field is null when the school has no current year.
    for (int n = 1; n <= programme->semesters; ++n)
      out.push_back(Json{{"id", str(u"cyd-"_s + classId + u'-' + QString::number(n))},
                         {"class_id", str(classId)},
                         {"academic_year_id", session.isEmpty() ? Json() : Json(str(session))},
                         {"name", str(u"Semester "_s + QString::number(n))},
                         {"year_no", n},
                         {"max_internal_exam", 3}});
    return out;
  }
  QSqlQuery q = db.run(u"SELECT name FROM classes WHERE school_id = ? AND id = ?"_s, {school, classId});
  if (q.next()) out.push_back(derivedRow(classId, session, q.value(0).toString()));
  return out;
}

} // namespace classyears

namespace {

Reply classDetails(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  // a college's batches stand under their programme, named as their class
  const std::optional<QString> named = r.arg(u"class_name"_s);
  const std::optional<college::DeskProgramme> programme =
      named ? college::deskProgramme(s.db, school, *named) : std::nullopt;
  // A given class_name outranks class_id and must resolve to a programme; without one, class_id is
  // used as sent.
  if (named && !programme) fail(404, u"Class not found."_s);
  const QString classId = programme ? programme->id : r.arg(u"class_id"_s).value_or(QString());
  const QString year = r.arg(u"academic_year_id"_s).value_or(QString());
  Json items = Json::array();
  if (!classId.isEmpty()) {
    for (Json &row : classyears::rowsOf(s.db, school, classId, programme, year)) items.push_back(std::move(row));
  } else {
    // every class's derived first year
    const QString session = year.isEmpty() ? classyears::currentYear(s.db, school) : year;
    QSqlQuery q = s.db.run(u"SELECT id, name FROM classes WHERE school_id = ? ORDER BY sort_order"_s, {school});
    while (q.next())
      items.push_back(classyears::derivedRow(q.value(0).toString(), session, q.value(1).toString()));
  }
  // Counted first, because the reply moves the items out of this variable.
  const qint64 total = qint64(items.size());
  return {200, Json{{"items", std::move(items)}, {"meta", Json{{"total", total}}}}};
}

} // namespace

void addClassYearRoutes(Router &router, Service &s) {
  router.add("GET", u"/api/erp/class-details"_s, Access::school, [&s](const Request &r) { return classDetails(s, r); });
}

} // namespace kavrel::standin
