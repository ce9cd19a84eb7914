/*
 * Turns student, staff, enquiry, homework and event data into rows of text cells for five reports.
 * The coroutines await their lists from the API and hand them to plain row functions that do no
 * reading; new admissions is the exception and builds its rows itself. The U-DISE and admission
 * rows take class names from a ClassNamer built from the class and section lists. Nothing is kept
 * between runs except a constant table of source names. A failed read is not caught here, so it
 * ends the report.
 */
#include "core/reports/student_reports.h"

#include "core/api/kavrel_api.h"
#include "core/records/options.h"
#include "core/reports/report_base.h"
#include "core/reports/report_cells.h"
#include "core/values/status_words.h"

#include <QHash>
#include <algorithm>

namespace kavrel::reports {

namespace {

struct Counts {
  int boys = 0, girls = 0, total = 0;
};

QString genderText(const std::optional<QString> &gender) { return gender.value_or(QString()).toLower(); }

// Rounds each share by itself, so a column need not add up to 100%: three equal parts give 33%
// each, 99% together. The whole must not be zero; both callers print "0%" themselves in that case.
QString wholeShare(double part, double whole) {
  return QString::number(wholeNumber(roundHalfAway(part * 100 / whole)).value_or(0)) + u'%';
}

// The text of the first member that is present and not null.
QString firstOf(const Json &event, std::initializer_list<const char *> keys) {
  // Key order is the order of preference. A member holding an empty text still ends the search,
  // since only a missing or null one is passed over.
  for (const char *key : keys)
    if (event.is_object() && event.contains(key) && !event[key].is_null()) return cell(event[key]);
  return {};
}

// The report's own names for the enquiry sources; any other source as sent.
QString enquirySourceName(const QString &source) {
  static const QHash<QString, QString> names{{u"walk_in"_s, u"Walk-in"_s},       {u"website"_s, u"Website"_s},
                                             {u"referral"_s, u"Referral"_s},     {u"social"_s, u"Social media"_s},
                                             {u"advertisement"_s, u"Advertisement"_s}, {u"other"_s, u"Other"_s}};
  return names.value(source, source);
}

} // namespace

// Works on the trimmed, upper-cased text. General, OBC and EWS match by prefix, so "obc-ncl" and
// "BC-A" both give "OBC", while SC and ST must be the whole text. Anything unmatched, the empty
// text included, falls to "Other".
QString udiseCategory(const QString &text) {
  const QString t = text.trimmed().toUpper();
  if (t.startsWith(u"GEN"_s)) return u"General"_s;
  if (t.startsWith(u"OBC"_s) || t.startsWith(u"BC"_s)) return u"OBC"_s;
  if (t == u"SC") return u"SC"_s;
  if (t == u"ST") return u"ST"_s;
  if (t.startsWith(u"EWS"_s)) return u"EWS"_s;
  return u"Other"_s;
}

// Only the first letter counts, in either case, and a missing gender is neither boy nor girl. Boys
// and girls can therefore add up to less than the total in a report.
bool isBoy(const std::optional<QString> &gender) { return genderText(gender).startsWith(u'm'); }
bool isGirl(const std::optional<QString> &gender) { return genderText(gender).startsWith(u'f'); }

Rows udiseRows(const std::vector<StudentRecord> &allStudents, const std::vector<Json> &classes,
               const std::vector<Json> &sections, const std::vector<StaffRecord> &staff) {
  // Pointers into the caller's list, valid because that list is not changed during the call.
  std::vector<const StudentRecord *> kept;
  for (const StudentRecord &s : allStudents)
    if (s.status != u"inactive") kept.push_back(&s);
  // the teaching staff the Dashboard and HR count: on the staff now, in a teaching designation
  // (an accountant or a leaver teaches no pupil of the ratio)
  const qsizetype teaching = std::count_if(staff.begin(), staff.end(),
                                           [](const StaffRecord &s) { return s.onStaff() && isTeachingRole(s.designation); });
  const ClassNamer namer = classNamerOf(classes, sections);

  Counts all;
  QStringList classOrder;
  QHash<QString, Counts> byClass;
  QHash<QString, int> byCategory;
  for (const StudentRecord *s : kept) {
    const bool boy = isBoy(s->gender), girl = isGirl(s->gender);
    all.boys += boy;
    all.girls += girl;
    QString cls = namer(*s);
    if (cls.isEmpty()) cls = u"Unassigned"_s;
    // This test has to come before the lookup below: byClass[cls] inserts an absent class, after
    // which the class would never be added to classOrder and its row would be missing.
    if (!byClass.contains(cls)) classOrder << cls;
    Counts &c = byClass[cls];
    c.boys += boy;
    c.girls += girl;
    ++c.total;
    ++byCategory[udiseCategory(s->prof("category"))];
  }
  // The class list's own order drives the output. A name not in it gets 999 and sinks below the
  // first 999 listed classes, and the stable sort leaves such names in the order first met among
  // the students.
  QHash<QString, int> position;
  for (int i = 0; i < int(classes.size()); ++i)
    position.insert(cellAt(classes[i], "name"), i);
  std::stable_sort(classOrder.begin(), classOrder.end(), [&](const QString &a, const QString &b) {
    return position.value(a, 999) < position.value(b, 999);
  });

  const int students = int(kept.size());
  Rows rows;
  // Rows here have six cells: group, label, boys, girls, total and share. Cells that do not apply
  // stay empty to keep the later ones in their columns.
  rows.append({u"Summary"_s,
               u"Total Students"_s,
               QString::number(all.boys),
               QString::number(all.girls),
               QString::number(students),
               {}});
  rows.append({u"Summary"_s, u"Teaching Staff"_s, {}, {}, QString::number(teaching), {}});
  rows.append({u"Summary"_s, u"Classes"_s, {}, {}, QString::number(classes.size()), {}});
  rows.append({u"Summary"_s, u"Sections"_s, {}, {}, QString::number(sections.size()), {}});
  // The dash avoids a division by zero when nobody teaches. Otherwise 100 students and 3 teachers
  // give 33.3, shown as "33:1".
  const QString ratio =
      teaching == 0 ? u"—"_s
                    : QString::number(qint64(roundHalfAway(double(students) / double(teaching)))) + u":1"_s;
  rows.append({u"Summary"_s, u"Pupil–Teacher Ratio"_s, {}, {}, ratio, {}});
  for (const QString &cls : classOrder) {
    const Counts &c = byClass[cls];
    rows.append({u"By Class"_s,
                 cls,
                 QString::number(c.boys),
                 QString::number(c.girls),
                 QString::number(c.total),
                 {}});
  }
  // These names must match the results of udiseCategory: a category returned there but absent here
  // would be counted and then not shown. A category without students still gets a row with 0. With
  // 30 of 120 students the share is 25%.
  for (const QString &cat : {u"General"_s, u"OBC"_s, u"SC"_s, u"ST"_s, u"EWS"_s, u"Other"_s}) {
    const int n = byCategory.value(cat);
    rows.append({u"By Social Category"_s,
                 cat,
                 {},
                 {},
                 QString::number(n),
                 students == 0 ? u"0%"_s : wholeShare(n, students)});
  }
  return rows;
}

// The four reads are called before the first co_await, so they can overlap instead of each waiting
// for the one before it.
QCoro::Task<Rows> udiseReport(KavrelApi &api, FilterValues) {
  auto studentsRead = api.erp.allStudents();
  auto classesRead = api.erp.classes();
  auto sectionsRead = api.erp.sections();
  auto staffRead = api.erp.allStaff();
  const std::vector<StudentRecord> students = co_await studentsRead;
  const std::vector<Json> classes = co_await classesRead;
  const std::vector<Json> sections = co_await sectionsRead;
  const std::vector<StaffRecord> staff = co_await staffRead;
  co_return udiseRows(students, classes, sections, staff);
}

// Filters in memory: the API is asked for all students, and the date range, session and class are
// applied to that list here.
QCoro::Task<Rows> newAdmissionReport(KavrelApi &api, FilterValues values) {
  const std::vector<StudentRecord> students = co_await api.erp.allStudents();
  const std::vector<Json> classes = co_await api.erp.classes();
  const std::vector<Json> sections = co_await api.erp.sections();
  const ClassNamer namer = classNamerOf(classes, sections);
  QHash<QString, QString> sectionNames;
  for (const Json &s : sections)
    sectionNames.insert(cellAt(s, "id"), cellAt(s, "name"));

  // The filter holds a session's name while students carry a year id, so the name is translated
  // first. The years are read only when a session was chosen.
  std::optional<QString> yearId;
  const QString session = valueOf(values, u"session"_s);
  if (!session.isEmpty()) {
    const std::vector<Json> years = co_await api.erp.academicYears();
    for (const Json &y : years)
      if (cellAt(y, "name") == session) {
        yearId = cellAt(y, "id");
        break;
      }
  }
  const QString from = valueOf(values, u"from"_s), to = valueOf(values, u"to"_s);
  const QString className = valueOf(values, u"className"_s);

  struct Dated {
    QString admitted, name;
    Row row;
  };
  std::vector<Dated> out;
  for (const StudentRecord &s : students) {
    // The original admission date wins over the record's creation date. Keeping ten characters
    // drops a time part: "2024-04-09T08:15:00" becomes "2024-04-09". A student with neither date
    // is left out.
    QString admitted = s.origAdmissionDate.value_or(QString());
    if (admitted.isEmpty()) admitted = s.createdAt.value_or(QString());
    if (admitted.size() >= 10) admitted = admitted.left(10);
    if (admitted.isEmpty() || !withinRange(admitted, from, to)) continue;
    // Drops a student only when both year ids are known and differ, so one without a year id stays
    // in.
    if (yearId && s.academicYearId && *s.academicYearId != *yearId) continue;
    const QString cls = namer(s);
    if (!className.isEmpty() && cls != className) continue;
    // Joining a list leaves no stray dash: "5" and "A" give "5 - A", and a student without a
    // section gives just "5".
    QStringList clsSection;
    if (!cls.isEmpty()) clsSection << cls;
    if (QString sec = s.sectionId ? sectionNames.value(*s.sectionId) : QString(); !sec.isEmpty())
      clsSection << sec;
    out.push_back(
        {admitted, s.name(),
         Row{s.admissionNo, s.name(), clsSection.join(u" - "_s), s.rollNo.value_or(QString()),
             statusWords(s.gender.value_or(QString())), date(s.dateOfBirth.value_or(QString())), date(admitted),
             statusWords(s.status)}});
  }
  // Newest admission first, then by name. The comparison uses the plain date text kept beside the
  // row, which sorts correctly as text while the year comes first.
  std::stable_sort(out.begin(), out.end(), [](const Dated &a, const Dated &b) {
    if (a.admitted != b.admitted) return a.admitted > b.admitted;
    return a.name < b.name;
  });
  Rows rows;
  for (Dated &d : out)
    rows.append(std::move(d.row));
  co_return rows;
}

// A reply that is not an object is treated as an empty one, giving six funnel rows at zero and no
// source rows.
Rows enquiryRows(const Json &summary) {
  const Json reply = summary.is_object() ? summary : Json::object();
  auto number = [&](const char *key) {
    return reply.contains(key) && !reply[key].is_null() ? cell(reply[key]) : u"0"_s;
  };
  const Json sources =
      reply.contains("sources") && reply["sources"].is_array() ? reply["sources"] : Json::array();
  // The total needs its own pass because each share below divides by it. Counts of 30 and 10 sum
  // to 40 and give 75% and 25%; a zero sum prints "0%" without dividing.
  double sum = 0;
  for (const Json &s : sources)
    sum += s.is_object() ? numberOr0(s.value("value", Json())) : 0;
  Rows rows = {{u"Funnel · Enquiries"_s, number("total_enquiries"), {}},
               {u"Funnel · Applications"_s, number("applications_received"), {}},
               {u"Funnel · Interviews"_s, number("interviews"), {}},
               {u"Funnel · Offers"_s, number("offers_sent"), {}},
               {u"Funnel · Enrolled"_s, number("enrolled"), {}},
               {u"Funnel · Conversion"_s, number("conversion_pct") + u'%', {}}};
  for (const Json &s : sources) {
    const Json value = s.is_object() ? s.value("value", Json()) : Json();
    const QString count = value.is_null() ? u"0"_s : cell(value);
    rows.append(
        {enquirySourceName(cellAt(s, "source")), count, sum == 0 ? u"0%"_s : wholeShare(numberOr0(value), sum)});
  }
  return rows;
}

// The session is encoded so that a space or an ampersand in its name cannot alter the query.
// Without a session the parameter is left out.
QCoro::Task<Rows> enquiryReport(KavrelApi &api, FilterValues values) {
  QString path = u"/api/erp/admissions/summary"_s;
  if (const QString session = valueOf(values, u"session"_s); !session.isEmpty())
    path += u"?academic_year="_s + encodeComponent(session);
  const Json reply = co_await api.client.get(path);
  co_return enquiryRows(reply);
}

// Goes through the students, not the submissions, so a student without one still gets a row, and a
// submission from someone outside the list gets none.
Rows homeworkReportRows(const QString &title, const std::vector<StudentRecord> &students,
                        const QHash<QString, Json> &submissionsByStudent) {
  Rows rows;
  for (const StudentRecord &s : students) {
    auto it = submissionsByStudent.constFind(s.id);
    if (it == submissionsByStudent.constEnd()) {
      rows.append(
          {title, s.name(), s.rollNo.value_or(QString()), s.admissionNo, u"Not Submitted"_s, {}, {}, {}});
      continue;
    }
    const Json &sub = *it;
    // Only a JSON true counts as late; a missing or null flag reads as "Completed".
    const bool late = sub.is_object() && sub.value("is_late", Json()) == Json(true);
    rows.append({title, s.name(), s.rollNo.value_or(QString()), s.admissionNo,
                 late ? u"Late"_s : u"Completed"_s, date(sub.value("submitted_at", Json())),
                 cellAt(sub, "grade"), cellAt(sub, "feedback")});
  }
  return rows;
}

QCoro::Task<Rows> homeworkReport(KavrelApi &api, FilterValues values) {
  const std::optional<QString> sectionId =
      co_await resolveSectionId(api, valueOf(values, u"section"_s));
  // Without a resolved section the report is empty, and the homework and student reads are
  // skipped.
  if (!sectionId) co_return Rows{};
  ErpApi::HomeworkFilter filter;
  filter.sectionId = *sectionId;
  const std::vector<Json> tasks = co_await api.erp.homework(filter);
  const QString wanted = valueOf(values, u"homework"_s).trimmed();
  const std::vector<StudentRecord> students = co_await api.erp.allStudents(*sectionId);
  Rows rows;
  for (const Json &task : tasks) {
    const QString title = cellAt(task, "title");
    // Tested before the submissions are read, because that read costs one call per task kept.
    if (!wanted.isEmpty() && title != wanted) continue;
    const std::vector<Json> submissions = co_await api.erp.homeworkSubmissions(cellAt(task, "id"));
    // Inserting an equal key replaces its value, so of several submissions by one student the last
    // in the list counts.
    QHash<QString, Json> byStudent;
    for (const Json &sub : submissions)
      byStudent.insert(cellAt(sub, "student_id"), sub);
    rows += homeworkReportRows(title, students, byStudent);
  }
  co_return rows;
}

// Members are tried in the order given, so an event whose "actor_email" is null shows its "actor",
// and failing that its "user_id".
Rows activityRows(const std::vector<Json> &events) {
  Rows rows;
  for (const Json &e : events)
    rows.append({date(firstOf(e, {"created_at", "at"})), firstOf(e, {"actor_email", "actor", "user_id"}),
                 firstOf(e, {"action"}), firstOf(e, {"target_type"}), firstOf(e, {"target_id"}),
                 firstOf(e, {"detail", "message", "metadata"})});
  return rows;
}

// Ignores the filters and keeps the events in the order the API returns them.
QCoro::Task<Rows> activityReport(KavrelApi &api, FilterValues) {
  const std::vector<Json> events = co_await api.tenancy.activity();
  co_return activityRows(events);
}

} // namespace kavrel::reports
