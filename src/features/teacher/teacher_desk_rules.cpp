/*
 * Works out what the teacher's calendar, attendance, payslip, notice and subject pages show, from
 * the values passed in and with no state kept between calls. Numbers are read leniently: a
 * missing, null or unreadable one counts as 0. staffAttendanceMonth is stricter and throws when a
 * list has the wrong type. Days are compared as ISO texts, which sort like dates only while they
 * are zero-padded with the year first, so keys built here must keep that form.
 */
#include "features/teacher/teacher_desk_rules.h"

#include "core/values/month_names.h"

#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace kavrel::teacher {

// Goes through the text form, so a number sent as a JSON string is read as well.
double numberOf(const Json &value) {
  if (value.is_null()) return 0;
  return readNumber(textOf(value)).value_or(0);
}

double numberAt(const Json &map, const char *key) {
  if (!map.is_object()) return 0;
  auto it = map.find(key);
  return it == map.end() ? 0 : numberOf(*it);
}

qint64 amountAt(const Json &map, const char *key) { return wholeNumber(roundHalfAway(numberAt(map, key))).value_or(0); }

namespace {
bool has(const Json &map, const char *key) {
  if (!map.is_object()) return false;
  auto it = map.find(key);
  return it != map.end() && !it->is_null();
}
} // namespace

QString calendarDayKey(const Json &value) {
  const QString text = value.is_null() ? QString() : textOf(value);
  // A text with a time is an instant whose day depends on the zone: 20:00 UTC on 4 March is 01:30
  // on 5 March at UTC+5:30, so the key there is the 5th. A bare date, or a text that cannot be
  // parsed, is cut to ten characters with no shift.
  if (text.contains(u'T') || text.contains(u' ')) {
    QString iso = text;
    iso.replace(u' ', u'T');
    if (auto when = parseIsoDateTime(iso)) return isoDate(when->toLocalTime().date());
  }
  return text.left(10);
}

std::vector<Json> calendarExams(const std::vector<std::vector<Json>> &lists, const QString &firstDay) {
  std::vector<Json> out;
  QHash<QString, size_t> at;
  for (const auto &list : lists)
    for (const Json &exam : list) {
      if (!exam.is_object()) continue;
      if (auto e = exam.find("is_enabled"); e != exam.end() && e->is_boolean() && !e->get<bool>()) continue;
      QString last = textAt(exam, "end_date");
      // Without an end date the start date decides; without either the exam gets firstDay itself
      // and so passes the test below instead of dropping out.
      if (!has(exam, "end_date")) last = has(exam, "start_date") ? textAt(exam, "start_date") : firstDay;
      if (last < firstDay) continue;
      const QString id = textAt(exam, "id");
      if (auto it = at.find(id); it != at.end()) {
        // A later copy of an exam replaces the earlier one but keeps its place, so the order of
        // first appearance holds.
        out[*it] = exam;
      } else {
        at.insert(id, out.size());
        out.push_back(exam);
      }
    }
  return out;
}

std::vector<Json> calendarExtras(const std::vector<Json> &exams, const QHash<QString, std::vector<Json>> &papers,
                                 const std::vector<Json> &meetings) {
  std::vector<Json> out;
  for (const Json &exam : exams) {
    const QString examId = textAt(exam, "id");
    for (const Json &paper : papers.value(examId)) {
      const QString when = textAt(paper, "paper_date");
      if (when.size() < 10) continue;
      const QString day = when.left(10);
      QString start = textAt(paper, "start_time");
      if (start.size() > 5) start = start.left(5);
      QStringList parts;
      if (!start.isEmpty()) parts << start;
      if (const QString room = textAt(paper, "room"); !room.isEmpty()) parts << room;
      // The prefix keeps papers and meetings apart in one list: paper 7 of exam 3 becomes
      // "exam-3-7", meeting 7 becomes "ptm-7".
      out.push_back(Json{{"id", ss(u"exam-"_s + examId + u"-"_s + textAt(paper, "id"))},
                         {"date", ss(day)},
                         {"end_date", ss(day)},
                         {"name", ss(textAt(paper, "subject_name") + u": "_s + textAt(exam, "name"))},
                         {"type", "Exam"},
                         {"description", ss(parts.join(u" · "_s))},
                         {"source", "exam"}});
    }
  }
  for (const Json &m : meetings) {
    if (textAt(m, "status") == u"cancelled") continue;
    // A missing time is passed on as null, which gives an empty key, and the meeting is left out.
    const QString day = calendarDayKey(m.is_object() && m.contains("scheduled_at") ? m["scheduled_at"] : Json());
    if (day.isEmpty()) continue;
    QStringList parts;
    for (const char *key : {"parent_name", "student_name"})
      if (const QString t = textAt(m, key); !t.isEmpty()) parts << t;
    out.push_back(Json{{"id", ss(u"ptm-"_s + textAt(m, "id"))},
                       {"date", ss(day)},
                       {"end_date", ss(day)},
                       {"name", ss(textAt(m, "title"))},
                       {"type", "Meeting"},
                       {"description", ss(parts.join(u" · "_s))},
                       {"source", "ptm"}});
  }
  return out;
}

QString academicYearStart(const QDate &day) {
  // January to March belong to the year that began the April before: 31 March 2025 gives
  // 2024-04-01, 1 April 2025 gives 2025-04-01.
  const int year = day.month() <= 3 ? day.year() - 1 : day.year();
  return QString::number(year) + u"-04-01"_s;
}

StaffMonth staffAttendanceMonth(const std::optional<Json> &reply, const QString &monthKey) {
  StaffMonth out;
  const auto entries = [&](const char *key) {
    std::vector<Json> rows;
    if (!reply || !reply->is_object()) return rows;
    auto it = reply->find(key);
    if (it == reply->end() || it->is_null()) return rows;
    // A missing or null list is an empty month, but any other type throws, so a malformed reply
    // does not pass for a month without attendance.
    if (!it->is_array()) throw std::runtime_error("The attendance reply is not in the expected form.");
    for (const Json &row : *it)
      if (row.is_object() && textAt(row, "date").startsWith(monthKey)) rows.push_back(row);
    return rows;
  };
  out.days = entries("days");
  out.lateEarly = entries("late_early");
  for (const Json &d : out.days) {
    // A day with any other status stays in days but adds to no counter.
    const QString status = textAt(d, "status");
    if (status == u"present") ++out.present;
    else if (status == u"late") ++out.late;
    else if (status == u"absent") ++out.absent;
  }
  // Late days count as attended: 18 present and 2 late give 20.
  out.attended = out.present + out.late;
  return out;
}

QString staffDayLabel(const QString &day) {
  if (day.size() < 10) return u"—"_s;
  const auto d = parseIsoDate(day.left(10));
  if (!d) return u"—"_s;
  return shortDayName(d->dayOfWeek()) + u", "_s + dayMonth(*d, true);
}

// A key that cannot be read comes back unchanged, as "2025-13" does. A full date works too, since
// parts after the second are ignored.
QString monthKeyLabel(const QString &key) {
  const QStringList parts = key.split(u'-');
  if (parts.size() < 2) return key;
  bool yearOk = false, monthOk = false;
  const int year = parts[0].toInt(&yearOk);
  const int month = parts[1].toInt(&monthOk);
  if (!yearOk || !monthOk || month < 1 || month > 12) return key;
  return monthName(month) + u' ' + QString::number(year);
}

// The padding makes the key a prefix of ISO dates, as staffAttendanceMonth needs: "2025-3" would
// not match "2025-03-05".
QString monthKeyOf(const QDate &day) {
  return QString::number(day.year()).rightJustified(4, u'0') + u'-' + QString::number(day.month()).rightJustified(2, u'0');
}

std::vector<PayslipItem> payslipItems(const Json &payslip) {
  std::vector<PayslipItem> out;
  if (payslip.is_object()) {
    auto lines = payslip.find("lines");
    // Itemised lines replace the three totals entirely; an empty array counts as no lines, and the
    // totals below stand in.
    if (lines != payslip.end() && lines->is_array() && !lines->empty()) {
      for (const Json &line : *lines) {
        if (!line.is_object()) continue;
        out.push_back({amountAt(line, "amount"), has(line, "kind") ? textAt(line, "kind") : u"earning"_s,
                       textAt(line, "label")});
      }
      return out;
    }
  }
  out.push_back({amountAt(payslip, "basic"), u"earning"_s, u"Basic"_s});
  out.push_back({amountAt(payslip, "allowances"), u"earning"_s, u"Allowances"_s});
  out.push_back({amountAt(payslip, "deductions"), u"deduction"_s, u"Deductions"_s});
  return out;
}

qint64 payslipGross(const Json &payslip) {
  // Adds before rounding, so 100.4 and 100.4 give 201, where the rounded parts would add up to
  // 200.
  return wholeNumber(roundHalfAway(numberAt(payslip, "basic") + numberAt(payslip, "allowances"))).value_or(0);
}

std::optional<QString> payslipDaysPaid(const Json &payslip) {
  // Without paid days there is no value, and payslipSheetRows leaves the row out; otherwise the
  // text is "26 of 30", or "26" when the working days are missing.
  if (!has(payslip, "paid_days")) return std::nullopt;
  QString text = textAt(payslip, "paid_days");
  if (has(payslip, "working_days")) text += u" of "_s + textAt(payslip, "working_days");
  return text;
}

std::vector<QStringList> payslipSheetRows(const Json &payslip, const QString &employee, const QString &school) {
  std::vector<QStringList> rows;
  const auto n = [](qint64 v) { return QString::number(v); };
  rows.push_back({school});
  rows.push_back({u"Payslip · "_s + monthKeyLabel(textAt(payslip, "month"))});
  rows.push_back({u"Employee"_s, employee});
  rows.push_back({u"Status"_s, textAt(payslip, "status")});
  if (auto days = payslipDaysPaid(payslip)) rows.push_back({u"Days paid"_s, *days});
  rows.push_back({});
  rows.push_back({u"Earnings"_s, u"Amount (Rs.)"_s});
  const std::vector<PayslipItem> items = payslipItems(payslip);
  for (const PayslipItem &i : items)
    if (i.kind == u"earning") rows.push_back({i.label, n(i.amount)});
  // Gross, total deductions and net pay come from the payslip's own fields, not from adding up the
  // items printed above them.
  rows.push_back({u"Gross"_s, n(payslipGross(payslip))});
  rows.push_back({});
  rows.push_back({u"Deductions"_s, u"Amount (Rs.)"_s});
  for (const PayslipItem &i : items)
    if (i.kind == u"deduction") rows.push_back({i.label, n(i.amount)});
  rows.push_back({u"Total deductions"_s, n(amountAt(payslip, "deductions"))});
  rows.push_back({});
  rows.push_back({u"Net pay"_s, n(amountAt(payslip, "net"))});
  return rows;
}

QString payslipFileName(const Json &payslip, const QString &extension) {
  return u"payslip-"_s + textAt(payslip, "month") + u'.' + extension;
}

QStringList payslipHistoryRow(const Json &payslip) {
  return {monthKeyLabel(textAt(payslip, "month")),       QString::number(amountAt(payslip, "basic")),
          QString::number(amountAt(payslip, "allowances")), QString::number(amountAt(payslip, "deductions")),
          QString::number(amountAt(payslip, "net")),        textAt(payslip, "status")};
}

// Maps the notice's id to its notification's id; when several unread notifications name one
// notice, the last in the list is kept.
QHash<QString, QString> unreadNoticeNotifications(const std::vector<Json> &notifications) {
  QHash<QString, QString> out;
  for (const Json &n : notifications) {
    if (textAt(n, "kind") != u"announcement" || !has(n, "reference_id") || has(n, "read_at")) continue;
    out.insert(textAt(n, "reference_id"), textAt(n, "id"));
  }
  return out;
}

bool noticeShowsToday(const std::optional<QString> &startsOn, const std::optional<QString> &endsOn,
                      const QString &today) {
  // Both ends are inclusive, and a missing or empty one leaves that side open: 5 to 7 March shows
  // on the 5th, 6th and 7th.
  if (startsOn && !startsOn->isEmpty() && *startsOn > today) return false;
  if (endsOn && !endsOn->isEmpty() && *endsOn < today) return false;
  return true;
}

std::vector<Announcement> latestNotices(const std::vector<Announcement> &notices, const QString &today) {
  std::vector<Announcement> out;
  for (const Announcement &a : notices)
    if (noticeShowsToday(a.startsOn, a.endsOn, today)) out.push_back(a);
  std::stable_sort(out.begin(), out.end(),
                   [](const Announcement &a, const Announcement &b) { return a.createdAt > b.createdAt; });
  // Cut after filtering and sorting, so a notice outside its dates never takes one of the four
  // places.
  if (out.size() > 4) out.resize(4);
  return out;
}

// The position is the tab index. TeacherAttendanceScreen treats index 1 specially and fixes the
// count at three in its clamps, slots and pages_, so reordering or adding a tab needs changes
// there too.
const AttendanceTab attendanceTabs[3] = {
    {"Mark", "/attendance", "Daily register"},
    {"Period", "/attendance/periods", "Your periods"},
    {"Records", "/attendance/records", "Month by month"},
};

int attendanceTabFor(const QString &href) {
  int best = 0;
  qsizetype longest = -1;
  for (int i = 0; i < 3; ++i) {
    const QString tab = QString::fromLatin1(attendanceTabs[i].href);
    // The longest match wins because "/attendance" also begins the other hrefs:
    // "/attendance/periods/7" matches tab 0 with 11 characters and tab 1 with 19, so 1 is chosen.
    // The added slash keeps "/attendancex" from matching, and no match gives tab 0.
    if ((href == tab || href.startsWith(tab + u'/')) && tab.size() > longest) {
      best = i;
      longest = tab.size();
    }
  }
  return best;
}

QSet<int> contextClassLevels(const std::optional<Json> &context) {
  QSet<int> out;
  if (!context || !context->is_object()) return out;
  auto classes = context->find("classes");
  if (classes == context->end() || !classes->is_array()) return out;
  for (const Json &c : *classes) {
    if (!c.is_object()) continue;
    auto level = c.find("class_level");
    // The range is checked on 64 bits before narrowing to int; a level sent as text is passed
    // over.
    if (level != c.end() && level->is_number_integer() && level->get<qint64>() >= 1 && level->get<qint64>() < 1000)
      out.insert(int(level->get<qint64>()));
  }
  return out;
}

// Merges assignments that differ only in section: Maths 5-A, Maths 5-B and Art 5-A become two
// rows, Art with A and Maths with A and B.
std::vector<SubjectRow> mySubjectRows(const std::vector<Json> &assignments, const std::optional<Json> &context,
                                      const QHash<QString, qint64> &chapterCounts) {
  QHash<QString, QString> offerings;
  if (context && context->is_object())
    if (auto classes = context->find("classes"); classes != context->end() && classes->is_array())
      for (const Json &c : *classes) {
        if (!c.is_object()) continue;
        auto subjects = c.find("subjects");
        if (subjects == c.end() || !subjects->is_array()) continue;
        for (const Json &s : *subjects)
          if (const QString o = textAt(s, "offering"); s.is_object() && !o.isEmpty())
            offerings.insert(textAt(c, "id") + u':' + textAt(s, "id"), o);
      }
  QHash<QString, int> classOrder;
  QHash<QString, size_t> rowOf;
  std::vector<SubjectRow> rows;
  std::vector<int> orderOf;
  for (const Json &a : assignments) {
    const QString classId = textAt(a, "class_id");
    // A class's number is the count of classes seen before it, so classes keep the order in which
    // the assignments first name them.
    if (!classOrder.contains(classId)) classOrder.insert(classId, int(classOrder.size()));
    const QString key = classId + u':' + textAt(a, "subject_id");
    auto it = rowOf.find(key);
    if (it == rowOf.end()) {
      SubjectRow row;
      row.subjectId = textAt(a, "subject_id");
      row.subject = textAt(a, "subject");
      row.className = textAt(a, "class_name");
      row.classId = classId;
      if (offerings.contains(key)) row.offering = offerings.value(key);
      it = rowOf.insert(key, rows.size());
      rows.push_back(row);
      orderOf.push_back(classOrder.value(classId));
    }
    const QString section = textAt(a, "section");
    // Taken after the push_back above, which may move the rows and would leave an earlier
    // reference dangling.
    SubjectRow &row = rows[*it];
    if (!section.isEmpty() && !row.sections.contains(section)) row.sections << section;
  }
  for (SubjectRow &row : rows)
    if (row.offering && chapterCounts.contains(*row.offering)) row.chapters = chapterCounts.value(*row.offering);
  // Sorts positions instead of the rows themselves because orderOf runs parallel to rows and must
  // stay aligned while the comparison reads both.
  std::vector<size_t> index(rows.size());
  for (size_t i = 0; i < index.size(); ++i) index[i] = i;
  std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) {
    if (orderOf[a] != orderOf[b]) return orderOf[a] < orderOf[b];
    return rows[a].subject.toLower() < rows[b].subject.toLower();
  });
  std::vector<SubjectRow> out;
  for (size_t i : index) out.push_back(rows[i]);
  return out;
}

} // namespace kavrel::teacher
