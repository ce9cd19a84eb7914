/*
 * Walks a school's period sheets in sequence order and takes from each the one mark kept under the
 * pupil's id. The query doesn't filter by section or pupil, so the work grows with the school's
 * sheets, not with her own.
 */
#include "attendance/period_marks.h"

#include <QSqlQuery>

namespace kavrel::standin::attendance {

using namespace Qt::StringLiterals;

QString PeriodMark::subjectText() const {
  if (subject.is_null()) return {};
  // dump() on a string would keep its quotation marks, so text is taken with get; the number 5
  // comes out as "5".
  return QString::fromStdString(subject.is_string() ? subject.get<std::string>() : subject.dump());
}

std::vector<PeriodMark> pupilPeriodMarks(Db &db, const QString &school, const QString &student) {
  std::vector<PeriodMark> out;
  const std::string me = student.toStdString();
  QSqlQuery q = db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'period-mark' ORDER BY seq"_s, {school});
  while (q.next()) {
    const Json row = jsonColumn(q.value(0));
    if (!row.is_object()) continue;
    const Json marks = row.value("marks", Json::object());
    if (!marks.is_object()) continue;
    const auto mark = marks.find(me);
    if (mark == marks.end() || !mark->is_string()) continue;
    // A missing or non-text date leaves the date empty but keeps the mark.
    const Json date = row.value("date", Json(""));
    out.push_back({date.is_string() ? QString::fromStdString(date.get<std::string>()) : QString(), row.value("period_no", Json()),
                   row.value("subject", Json("")), QString::fromStdString(mark->get<std::string>())});
  }
  return out;
}

} // namespace kavrel::standin::attendance
