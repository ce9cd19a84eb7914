/*
 * Turns attendance, section and holiday rows into the counts and cells a report prints. Marks are
 * first indexed under "person|day" keys, and a student's month row then looks up its days one by
 * one, with holidays filling the gaps. The grouped counts go straight from records to one Tally
 * per class or per person. No state is kept between calls, so the key format must stay the same
 * where it is written and where it is read.
 */
#include "features/attendance/report_counting.h"

#include "core/values/field_read.h"
#include "features/attendance/attendance_marks.h"

#include <cmath>

namespace kavrel::attendance {

using namespace Qt::StringLiterals;

void Tally::add(const QString &status) {
  if (status == u"present") ++present;
  else if (status == u"late") ++late;
  else if (status == u"absent") ++absent;
}

qint64 Tally::pct() const {
  // With nothing marked the division below would be 0/0, and converting that NaN to an integer is
  // undefined.
  if (marked() == 0) return 0;
  // Present 4, late 1 and absent 3 give 5 * 100 / 8 = 62.5, which becomes 63.
  return qint64(std::round(double(attended()) * 100.0 / double(marked())));
}

Tally &Tally::operator+=(const Tally &o) {
  present += o.present;
  late += o.late;
  absent += o.absent;
  return *this;
}

QStringList monthDates(const QString &month) {
  bool okYear = false, okMonth = false;
  // Reads characters 0-3 as the year and 5-6 as the month; text that does not parse, or a month
  // outside 1-12, gives an empty list.
  const int year = month.left(4).toInt(&okYear), number = month.mid(5, 2).toInt(&okMonth);
  QStringList out;
  if (!okYear || !okMonth || number < 1 || number > 12) return out;
  const QDate first(year, number, 1);
  // One month on and one day back is the month's last day: 2024-02-01, 2024-03-01, 2024-02-29, so
  // 29.
  const int days = first.addMonths(1).addDays(-1).day();
  for (int d = 1; d <= days; ++d) out << month.left(7) + u'-' + QString::number(d).rightJustified(2, u'0');
  return out;
}

MonthRow monthlyRow(const QString &studentId, const QStringList &days, const MonthMarks &marks, const Holidays &holidays) {
  MonthRow row;
  row.cells.reserve(days.size());
  for (const QString &day : days) {
    const QString status = marks.value(studentId + u'|' + day);
    row.tally.add(status);
    // A recorded mark wins over a holiday, so the letters agree with the tally; "H" only fills a
    // day without a counted status.
    if (status == u"present") row.cells << u"P"_s;
    else if (status == u"late") row.cells << u"L"_s;
    else if (status == u"absent") row.cells << u"A"_s;
    else row.cells << (holidays.contains(day) ? u"H"_s : QString());
  }
  return row;
}

MonthMarks monthMarksOf(const std::vector<Json> &rows) {
  MonthMarks out;
  for (const Json &r : rows) {
    if (!r.is_object() || !r.contains("person_id") || r["person_id"].is_null()) continue;
    // The cut to ten characters drops any time part, so the key matches the day keys monthlyRow
    // looks up.
    out.insert(fieldText(r, "person_id") + u'|' + fieldText(r, "date").left(10), fieldText(r, "status"));
  }
  return out;
}

QHash<QString, Tally> classTallies(const std::vector<Json> &records, const std::vector<Json> &sections,
                                   const std::vector<StudentRecord> &students) {
  QHash<QString, QString> classOfSection;
  for (const Json &s : sections) classOfSection.insert(fieldText(s, "id"), fieldText(s, "class_id"));
  QHash<QString, QString> classOfStudent;
  for (const StudentRecord &s : students) {
    const QString section = s.sectionId.value_or(QString());
    // A student whose section is not in the list stays out of the map, which lets the record's own
    // section decide below.
    if (classOfSection.contains(section)) classOfStudent.insert(s.id, classOfSection.value(section));
  }
  QHash<QString, Tally> out;
  for (const Json &r : records) {
    const QString person = r.contains("person_id") && !r["person_id"].is_null() ? fieldText(r, "person_id") : QString();
    const QString section = r.contains("section_id") && !r["section_id"].is_null() ? fieldText(r, "section_id") : QString();
    QString cls;
    if (!person.isEmpty() && classOfStudent.contains(person)) cls = classOfStudent.value(person);
    else if (!section.isEmpty() && classOfSection.contains(section)) cls = classOfSection.value(section);
    else continue;
    out[cls].add(fieldText(r, "status"));
  }
  return out;
}

QHash<QString, Tally> tallyByPerson(const std::vector<Json> &records) {
  QHash<QString, Tally> out;
  for (const Json &r : records) {
    if (!r.is_object() || !r.contains("person_id") || r["person_id"].is_null()) continue;
    out[fieldText(r, "person_id")].add(fieldText(r, "status"));
  }
  return out;
}

namespace {
std::optional<QDate> dayOf(const Json &row, const char *key) {
  const QString text = fieldText(row, key);
  if (text.isEmpty()) return std::nullopt;
  if (auto d = parseIsoDate(text)) return d;
  if (auto t = parseIsoDateTime(text)) return t->date();
  return std::nullopt;
}
} // namespace

Holidays holidayDates(const std::vector<Json> &rows) {
  Holidays out;
  for (const Json &row : rows) {
    const auto first = dayOf(row, "date");
    if (!first) continue;
    const QDate last = dayOf(row, "end_date").value_or(*first);
    QString name = fieldText(row, "name");
    if (name.isEmpty()) name = u"Holiday"_s;
    // Both ends are included; an end before the first day runs no turn, so that row adds nothing.
    for (QDate d = *first; d <= last; d = d.addDays(1)) {
      out.insert(ymd(d), name);
      if (out.size() > 5000) return out;
    }
  }
  return out;
}

} // namespace kavrel::attendance
