// The class-years of the demo school: one per class and session, the first year of the class,
// allowing three internal exams, with derived ids; rows the principal saved take their place.
#include "college/college_desk.h"
#include "records/desk_rows.h"
#include "service/routes.h"

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

Reply classDetails(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  // a college's batches stand under their programme, named as their class
  const std::optional<QString> named = r.arg(u"class_name"_s);
  const std::optional<college::DeskProgramme> programme =
      named ? college::deskProgramme(s.db, school, *named) : std::nullopt;
  if (named && !programme) fail(404, u"Class not found."_s);
  const QString classId = programme ? programme->id : r.arg(u"class_id"_s).value_or(QString());
  QString year = r.arg(u"academic_year_id"_s).value_or(QString());
  // rows the principal saved for this class (and year) replace the derived one
  if (!classId.isEmpty()) {
    std::vector<DeskRow> saved = deskRows(s.db, school, "class_year", QVariant(classId + u'|' + year));
    if (!saved.empty()) {
      Json items = Json::array();
      for (const DeskRow &row : saved) items.push_back(row.data);
      const qint64 total = qint64(items.size());
      return {200, Json{{"items", std::move(items)}, {"meta", Json{{"total", total}}}}};
    }
  }
  if (year.isEmpty())
    year = s.db.scalar(u"SELECT id FROM academic_years WHERE school_id = ? AND is_current = 1"_s, {school}).toString();
  Json items = Json::array();
  // a programme's rows are its semesters
  if (programme) {
    for (int n = 1; n <= programme->semesters; ++n)
      items.push_back(Json{{"id", str(u"cyd-"_s + classId + u'-' + QString::number(n))},
                           {"class_id", str(classId)},
                           {"academic_year_id", year.isEmpty() ? Json() : Json(str(year))},
                           {"name", str(u"Semester "_s + QString::number(n))},
                           {"year_no", n},
                           {"max_internal_exam", 3}});
    const qint64 total = qint64(items.size());
    return {200, Json{{"items", std::move(items)}, {"meta", Json{{"total", total}}}}};
  }
  QSqlQuery q = s.db.run(u"SELECT id, name FROM classes WHERE school_id = ? AND (? = '' OR id = ?) ORDER BY sort_order"_s,
                         {school, classId, classId});
  while (q.next()) {
    const QString id = q.value(0).toString();
    items.push_back(Json{{"id", str(u"cyd-"_s + id + u'-' + year)},
                         {"class_id", str(id)},
                         {"academic_year_id", str(year)},
                         {"name", str(q.value(1).toString() + u" · Year 1"_s)},
                         {"year_no", 1},
                         {"max_internal_exam", 3}});
  }
  const qint64 total = qint64(items.size());
  return {200, Json{{"items", std::move(items)}, {"meta", Json{{"total", total}}}}};
}

} // namespace

void addClassYearRoutes(Router &router, Service &s) {
  router.add("GET", u"/api/erp/class-details"_s, Access::school, [&s](const Request &r) { return classDetails(s, r); });
}

} // namespace kavrel::standin
