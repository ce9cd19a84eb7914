// The school's screens used by the demo college: the principal's daily register of a batch, read
// back by the register and by the student; a family paying a semester invoice online; a cheque,
// a refund, a late fee and a reminder on one, each reaching the college's billing and books; the
// budget page of a college that has set no budget yet; the college's subjects opening on their
// lessons and assignments for its student and teacher, the teacher's subjects as its week gives
// them, a course its teacher creates listed for it and its batch, and a batch's ratings; a school
// exam and a class test set on a batch, marked through the teacher's marks screen and read by its
// student, its report cards and hall tickets, and the smart
// board's live class on a batch, and the content bank's mapping of a course; a batch's homework,
// diary, online paper, broadcast and the family's teachers page.
#include "core/academic/teaching_grid.h"
#include "core/api/erp_api.h"
#include "core/api/lms_api.h"
#include "core/api/payments_api.h"
#include "core/api/reports_api.h"
#include "core/api/teacher_ops.h"
#include "core/records/dataset_config.h"
#include "core/values/class_order.h"
#include "e2e/added_members.h"
#include "e2e/desk_client.h"
#include "e2e/screen_waits.h"
#include "features/academics/class_details_screen.h"
#include "features/academics/subjects_teachers_screen.h"
#include "features/academics/teacher_sheet.h"
#include "features/attendance/mark_attendance_screen.h"
#include "features/attendance/period_attendance_screen.h"
#include "features/attendance/register_models.h"
#include "features/attendance/subject_attendance_screen.h"
#include "features/college/college_fee_billing_screen.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/courses/my_courses_screen.h"
#include "features/exams/exam_sheet.h"
#include "features/fee_administration/fee_reports.h"
#include "features/fee_administration/fx_common.h"
#include "features/exams/manage_schedule_screen.h"
#include "features/fees/finance_budget_screen.h"
#include "features/homework/homework_form_screen.h"
#include "features/homework/homework_submissions_screen.h"
#include "features/homework/my_homework_screen.h"
#include "features/messages/broadcast_screen.h"
#include "features/messages/daily_diary_screen.h"
#include "features/teacher/my_subjects_screen.h"
#include "features/teacher/student_assessment_screen.h"
#include "features/teacher/teacher_mark_model.h"
#include "features/teacher/teacher_marks_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

qint64 paise(const Json &v) { return qint64(std::llround(readNumber(v).value_or(-1) * 100)); }

} // namespace

class CollegeDeskE2e : public StandinTest {
protected:
  Desk &desk(const char *role) {
    desks_.push_back(std::make_unique<Desk>(standin.port(), role));
    return *desks_.back();
  }
  static std::vector<Json> rows(ApiClient &api, const QString &path) {
    return ApiClient::items(test::run(api.fresh().get(path)));
  }
  static Json invoiceRow(ApiClient &api, const Json &id) {
    for (const Json &r : rows(api, u"/api/payments/invoices?limit=500"_s))
      if (r["id"] == id) return r;
    return Json();
  }
  // The receipts of the college's fee day book on `day`, by receipt number.
  static QSet<QString> dayBook(ApiClient &api, const QString &day) {
    QSet<QString> out;
    const Json book = test::run(api.fresh().get(u"/api/payments/day-book?from="_s + day + u"&to="_s + day));
    for (const Json &d : book["days"])
      for (const Json &r : d["receipts"]) out.insert(qs(r["receipt_no"]));
    return out;
  }
  // The books' entries of `day` that carry `reference`.
  static std::vector<Json> posted(ApiClient &api, const QString &day, const Json &reference) {
    std::vector<Json> out;
    const Json book = test::run(api.fresh().get(u"/api/erp/ledger/day-book?from="_s + day + u"&to="_s + day));
    for (const Json &e : book["entries"])
      if (e["reference"] == reference) out.push_back(e);
    return out;
  }
  // A running batch's lessons of the week, and the latest day up to today on which it has one.
  static std::pair<std::vector<Json>, QDate> weekOf(ApiClient &api, const QString &batch) {
    std::vector<Json> lessons;
    for (const Json &s : test::run(ErpApi(api.fresh()).timetable(std::nullopt, batch)))
      if (!s.value("is_break", false)) lessons.push_back(s);
    QDate day = QDate::currentDate();
    for (int back = 0; back < 7; ++back, day = day.addDays(-1))
      if (std::any_of(lessons.begin(), lessons.end(), [&](const Json &s) { return s["day_of_week"] == day.dayOfWeek() - 1; }))
        return {lessons, day};
    return {lessons, QDate()};
  }
  // The college student signed in, her record and batch, and its teacher with the batch's roll.
  struct BatchSeats {
    Desk &student, &teacher;
    Json record;
    QString batch, me;
    std::vector<Json> roll;
  };
  BatchSeats batchSeats() {
    Desk &student = desk("college-student");
    const Json record = test::run(student.client().get(u"/api/erp/students/me/profile"_s))["student"];
    const QString batch = qs(record["section_id"]);
    Desk &teacher = desk("college-teacher");
    return {student, teacher, record, batch, qs(record["id"]),
            batch.isEmpty() ? std::vector<Json>() : rows(teacher.client(), u"/api/erp/students?limit=200&section_id="_s + batch)};
  }
  static bool loaded(attendance::MarkAttendanceScreen *s) {
    return QTest::qWaitFor([s] { return !s->busy() && !s->model()->students().empty(); }, 20000);
  }
  std::vector<std::unique_ptr<Desk>> desks_;
};

// The register lists the batches as sections; a batch's day saves on its classes, where the
// register, the student's own attendance and the college's course register read it back.
TEST_F(CollegeDeskE2e, ABatchsRegisterSavesOnItsClassesAndTheStudentSeesIt) {
  Desk &student = desk("college-student");
  const Json profile = test::run(student.client().get(u"/api/erp/students/me/profile"_s));
  const QString batch = qs(profile["student"]["section_id"]), me = qs(profile["student"]["id"]);
  ASSERT_FALSE(batch.isEmpty()) << profile.dump();
  // the latest day her classes were held
  QString day;
  for (const Json &h : rows(student.client(), u"/api/erp/attendance/mine"_s)) day = std::max(day, qs(h["date"]));
  ASSERT_FALSE(day.isEmpty());

  Desk &office = desk("college");
  // a student admitted into the batch before her semester's registration is on its roll, but has
  // no class to be marked in: the save names her mark as not kept
  const Json joiner = test::run(office.client().post(
      u"/api/erp/students"_s, Json{{"first_name", "Neha"}, {"last_name", "Iyer"}, {"gender", "female"}, {"section_id", ss(batch)}}));
  auto *reg = office.open(new attendance::MarkAttendanceScreen);
  ASSERT_TRUE(loaded(reg));
  ASSERT_TRUE(reg->pickable().contains(batch));
  EXPECT_TRUE(reg->choiceLabel(batch).startsWith(u"Class BCOM "_s) || reg->choiceLabel(batch).startsWith(u"Class "_s));
  reg->choose(batch);
  reg->setDate(QDate::fromString(day, Qt::ISODate));
  ASSERT_TRUE(loaded(reg));
  const auto &students = reg->model()->students();
  ASSERT_TRUE(std::any_of(students.begin(), students.end(), [&](const StudentRecord &s) { return s.id == me; }));
  reg->model()->setAll(attendance::Mark::present);
  reg->model()->cycle(me); // absent
  ASSERT_TRUE(std::any_of(students.begin(), students.end(), [&](const StudentRecord &s) { return s.id == qs(joiner["id"]); }));
  clearLastSnack();
  test::run(reg->save());
  EXPECT_EQ(lastSnack(), u"Attendance saved for "_s + reg->sectionLabel() + u". Attendance · "_s + reg->sectionLabel() + u" · "_s +
                             day + u": not saved for Neha Iyer (is not registered for this semester's courses)."_s)
      << lastSnack().toStdString();

  // the register of that day reads her absent, everyone registered present, the joiner unmarked
  auto *again = office.open(new attendance::MarkAttendanceScreen);
  ASSERT_TRUE(loaded(again));
  again->choose(batch);
  again->setDate(QDate::fromString(day, Qt::ISODate));
  ASSERT_TRUE(loaded(again));
  for (const StudentRecord &s : again->model()->students())
    if (s.id != qs(joiner["id"]))
      EXPECT_EQ(again->model()->markOf(s.id), s.id == me ? attendance::Mark::absent : attendance::Mark::present) << s.id.toStdString();
  // the reply itself names the mark it did not keep, and counts only those it kept
  const Json both = test::run(office.client().post(
      u"/api/erp/attendance/bulk"_s,
      Json{{"records", Json::array({Json{{"person_type", "student"}, {"person_id", ss(me)}, {"date", ss(day)}, {"status", "absent"},
                                         {"section_id", ss(batch)}},
                                    Json{{"person_type", "student"}, {"person_id", joiner["id"]}, {"date", ss(day)}, {"status", "present"},
                                         {"section_id", ss(batch)}}})}}));
  EXPECT_EQ(both["saved"], 1) << both.dump();
  EXPECT_EQ(both["skipped"], 1);
  EXPECT_EQ(both["skipped_names"], Json::array({"Neha Iyer"}));
  EXPECT_EQ(both["skipped_reason"], "is not registered for this semester's courses");

  // every hour she had that day reads absent in her own attendance
  int hours = 0;
  for (const Json &h : rows(student.client(), u"/api/erp/attendance/mine"_s))
    if (qs(h["date"]) == day) {
      ++hours;
      EXPECT_EQ(h["status"], "absent") << h.dump();
    }
  EXPECT_GT(hours, 0);

  // a day her batch has no class is refused with its sentence, and nothing is kept
  QDate sunday = QDate::fromString(day, Qt::ISODate);
  while (sunday.dayOfWeek() != Qt::Sunday) sunday = sunday.addDays(-1);
  const Json record{{"person_type", "student"}, {"person_id", ss(me)}, {"date", ss(sunday.toString(Qt::ISODate))},
                    {"status", "absent"}, {"section_id", ss(batch)}};
  const ApiError refused = failureOf(office.client().post(u"/api/erp/attendance/bulk"_s, Json{{"records", Json::array({record})}}));
  EXPECT_EQ(refused.status, 422);
  EXPECT_TRUE(refused.message.contains(u"has no class on "_s)) << refused.message.toStdString();
  // a section of no batch of the college is still refused
  Json stranger = record;
  stranger["section_id"] = "no-such-batch";
  stranger["date"] = ss(day);
  EXPECT_EQ(failureOf(office.client().post(u"/api/erp/attendance/bulk"_s, Json{{"records", Json::array({stranger})}})).message,
            u"Record 1: the section is not one of this school's."_s);
  // a mark for no student of the college, or for her under another batch, refuses the whole day;
  // she still reads absent
  Json present = record;
  present["date"] = ss(day);
  present["status"] = "present";
  QString otherBatch;
  for (const Json &b : rows(office.client(), u"/api/erp/sections"_s))
    if (qs(b["id"]) != batch) otherBatch = qs(b["id"]);
  ASSERT_FALSE(otherBatch.isEmpty());
  Json nobody = present, elsewhere = present;
  nobody["person_id"] = "stu-nobody";
  elsewhere["section_id"] = ss(otherBatch);
  const std::pair<Json, QString> strangers[] = {
      {nobody, u"Record 2: stu-nobody is not a student of this school."_s},
      {elsewhere, u"Record 2: "_s + me + u" is not in this section: their record names another."_s}};
  for (const auto &[mark, says] : strangers) {
    const ApiError refused = failureOf(office.client().post(u"/api/erp/attendance/bulk"_s, Json{{"records", Json::array({present, mark})}}));
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.message, says);
  }
  for (const Json &h : rows(student.client(), u"/api/erp/attendance/mine"_s))
    if (qs(h["date"]) == day) EXPECT_EQ(h["status"], "absent") << h.dump();
}

// A batch's period is marked on the class its course holds: the college's own course register
// reads it back, and the subject-wise report and the teacher's own periods know it.
TEST_F(CollegeDeskE2e, ABatchsPeriodIsMarkedOnItsCoursesClassAndReported) {
  Desk &office = desk("college");
  const std::vector<Json> batches = rows(office.client(), u"/api/erp/sections"_s);
  ASSERT_FALSE(batches.empty());
  const QString batch = qs(batches.front()["id"]);
  const auto got = weekOf(office.client(), batch);
  const std::vector<Json> &week = got.first;
  const QDate day = got.second;
  ASSERT_TRUE(day.isValid());

  auto *periods = office.open(new attendance::PeriodAttendanceScreen(false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !periods->sectionChoices().empty(); }, 20000));
  periods->chooseSection(batch);
  periods->setDay(day);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !periods->busy() && periods->periods() && !periods->periods()->empty(); }, 20000))
      << periods->message().toStdString();
  const Json first = periods->periods()->front();
  EXPECT_EQ(first["class_name"], batches.front()["name"]);
  test::run(periods->open(first));
  ASSERT_TRUE(periods->sheet()) << periods->message().toStdString();
  const Json students = (*periods->sheet())["students"];
  ASSERT_FALSE(students.empty());
  periods->allPresent();
  const QString away = qs(students[0]["student_id"]);
  periods->setMark(away, u"absent"_s);
  test::run(periods->save());
  const QString n = QString::number(students.size() - 1);
  EXPECT_EQ(periods->message(), u"Saved "_s + qs(first["subject"]) + u": "_s + n + u" present, 0 late, 1 absent"_s);

  // the course's class of that day holds the marks, as the college's register reads it
  const auto lesson = std::find_if(week.begin(), week.end(), [&](const Json &s) {
    return s["day_of_week"] == day.dayOfWeek() - 1 && s["period_no"] == first["period_no"];
  });
  ASSERT_NE(lesson, week.end());
  const QString course = qs((*lesson)["subject_id"]);
  const Json held = test::run(office.client().fresh().get(u"/api/erp/college/courses/"_s + course + u"/classes?batch_id="_s + batch));
  const auto that = std::find_if(held.begin(), held.end(), [&](const Json &c) { return qs(c["held_on"]) == day.toString(Qt::ISODate); });
  ASSERT_NE(that, held.end()) << held.dump();
  EXPECT_EQ((*that)["absent"], 1);
  EXPECT_EQ((*that)["present"].get<qint64>() + (*that)["duty"].get<qint64>(), qint64(students.size()) - 1);

  // the subject-wise report counts it
  auto *report = office.open(new attendance::SubjectAttendanceScreen);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !report->sectionChoices().empty(); }, 20000));
  report->setFrom(day);
  report->setTo(day);
  report->chooseSection(batch);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !report->busy() && report->report(); }, 20000));
  const Json r = *report->report();
  ASSERT_NE(std::find(r["subjects"].begin(), r["subjects"].end(), first["subject"]), r["subjects"].end()) << r.dump();
  EXPECT_GE(r["periods_held"][ss(qs(first["subject"]))].get<qint64>(), 1);
  EXPECT_FALSE(r["short"].empty());

  // the teacher of that course finds it among their own periods, marked
  Desk &teacher = desk("college-teacher");
  const Json own = test::run(teacher.client().fresh().get(u"/api/erp/period-attendance/periods?mine=true&date="_s + day.toString(Qt::ISODate)));
  const auto mine = std::find_if(own["items"].begin(), own["items"].end(), [&](const Json &p) {
    return p["section_id"] == first["section_id"] && p["period_no"] == first["period_no"];
  });
  ASSERT_NE(mine, own["items"].end()) << own.dump();
  EXPECT_EQ((*mine)["marked"], students.size());

  // a batch the college does not run is named as such
  EXPECT_EQ(failureOf(office.client().fresh().get(u"/api/erp/period-attendance/periods?section_id=no-such-batch&date="_s +
                                                  day.toString(Qt::ISODate)))
                .message,
            u"No such batch in this college."_s);

  // the course's class of another batch is refused this batch's student's mark; its own class takes it
  const Json roll = test::run(office.client().fresh().get(u"/api/erp/college/courses/"_s + course + u"/register?batch_id="_s + batch));
  ASSERT_FALSE(roll["students"].empty()) << roll.dump();
  QString otherBatch;
  for (const Json &b : rows(office.client(), u"/api/erp/sections"_s))
    if (qs(b["id"]) != batch) otherBatch = qs(b["id"]);
  ASSERT_FALSE(otherBatch.isEmpty());
  const QString classes = u"/api/erp/college/courses/"_s + course + u"/classes"_s;
  Json extra{{"batch_id", ss(batch)}, {"held_on", ss(day.toString(Qt::ISODate))}, {"slot", 6}, {"hours", 1},
             {"marks", Json::array({Json{{"registration_id", roll["students"][0]["registration_id"]}, {"status", "present"}}})}};
  Json elsewhere = extra;
  elsewhere["batch_id"] = ss(otherBatch);
  const ApiError refused = failureOf(office.client().put(classes, elsewhere));
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.message, u"A mark names a student who is not in this class's batch."_s);
  EXPECT_EQ(test::run(office.client().put(classes, extra))["present"], 1);
}

// The college teacher's L on a period is kept and read back as L, while the college's own register
// of that class counts it present; a change of that mark on the college's register ends the late.
TEST_F(CollegeDeskE2e, ALateOnAPeriodIsKeptAndTheCollegesRegisterCountsItPresent) {
  Desk &teacher = desk("college-teacher");
  QDate day = QDate::currentDate();
  std::vector<Json> own;
  for (int back = 0; back < 7 && own.empty(); ++back, day = day.addDays(-1))
    own = rows(teacher.client(), u"/api/erp/period-attendance/periods?mine=true&date="_s + day.toString(Qt::ISODate));
  ASSERT_FALSE(own.empty());
  day = day.addDays(1);
  const QString date = day.toString(Qt::ISODate);

  auto *periods = teacher.open(new attendance::PeriodAttendanceScreen(true));
  periods->setDay(day);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !periods->busy() && periods->periods() && !periods->periods()->empty(); }, 20000))
      << periods->message().toStdString();
  const Json period = periods->periods()->front();
  test::run(periods->open(period));
  ASSERT_TRUE(periods->sheet()) << periods->message().toStdString();
  const Json students = (*periods->sheet())["students"];
  ASSERT_GE(students.size(), 2u);
  const QString late = qs(students[0]["student_id"]);
  periods->allPresent();
  periods->setMark(late, u"late"_s);
  test::run(periods->save());
  EXPECT_EQ(periods->message().toStdString(), "Saved " + ss(qs(period["subject"])) + ": " + std::to_string(students.size() - 1) +
                                                  " present, 1 late, 0 absent");
  const auto sheetStatus = [&] {
    test::run(periods->open(period));
    return periods->marks().value(late).toStdString();
  };
  EXPECT_EQ(sheetStatus(), "late");

  // the college's own register of that class keeps its three codes: the late is present there
  Desk &office = desk("college");
  const QString batch = qs(period["section_id"]);
  const std::vector<Json> week = weekOf(office.client(), batch).first;
  const auto lesson = std::find_if(week.begin(), week.end(), [&](const Json &s) {
    return s["day_of_week"] == day.dayOfWeek() - 1 && s["period_no"] == period["period_no"];
  });
  ASSERT_NE(lesson, week.end());
  const QString classes = u"/api/erp/college/courses/"_s + qs((*lesson)["subject_id"]) + u"/classes"_s;
  const Json held = test::run(office.client().fresh().get(classes + u"?batch_id="_s + batch));
  const auto that = std::find_if(held.begin(), held.end(), [&](const Json &c) { return qs(c["held_on"]) == date; });
  ASSERT_NE(that, held.end()) << held.dump();
  EXPECT_EQ((*that)["absent"], 0);
  EXPECT_EQ((*that)["present"].get<qint64>() + (*that)["duty"].get<qint64>(), qint64(students.size()));
  const Json roll = test::run(office.client().fresh().get(u"/api/erp/college/courses/"_s + qs((*lesson)["subject_id"]) +
                                                          u"/register?batch_id="_s + batch + u"&class_id="_s + qs((*that)["id"])));
  Json marks = Json::array();
  QString lateRegistration;
  for (const Json &st : roll["students"]) {
    if (st["name"] == students[0]["name"]) {
      EXPECT_EQ(st["status"], "present") << st.dump();
      lateRegistration = qs(st["registration_id"]);
    }
    marks.push_back(Json{{"registration_id", st["registration_id"]}, {"status", st["status"]}});
  }
  ASSERT_FALSE(lateRegistration.isEmpty()) << roll.dump();

  // the subject-wise report counts the late as attended
  const auto attended = [&] {
    const Json r = test::run(office.client().fresh().get(u"/api/erp/period-attendance/report?section_id="_s + batch + u"&from="_s +
                                                         date + u"&to="_s + date + u"&below=75"_s));
    for (const Json &st : r["students"])
      if (st["name"] == students[0]["name"]) return st["subjects"][ss(qs(period["subject"]))]["attended"].get<qint64>();
    return qint64(-1);
  };
  const qint64 withLate = attended();

  // saved unchanged, the college's register keeps the late; marked absent and then present there, it is a present
  Json save{{"batch_id", ss(batch)}, {"held_on", ss(date)}, {"slot", (*that)["slot"]}, {"hours", (*that)["hours"]}, {"marks", marks}};
  test::run(office.client().put(classes, save));
  EXPECT_EQ(sheetStatus(), "late");
  const auto markThere = [&](const char *status) {
    for (Json &m : save["marks"])
      if (qs(m["registration_id"]) == lateRegistration) m["status"] = status;
    test::run(office.client().put(classes, save));
    return sheetStatus();
  };
  EXPECT_EQ(markThere("absent"), "absent");
  EXPECT_EQ(attended(), withLate - 1);
  EXPECT_EQ(markThere("present"), "present");
}

// The week's editor works on a batch: a period moved to another of its courses, one added in an
// empty cell, a course it does not take refused, and the week laid out again from its courses and
// their teachers; the register's class days follow the new week.
TEST_F(CollegeDeskE2e, ABatchsWeekIsEditedAndLaidOutAndTheRegisterFollowsIt) {
  Desk &office = desk("college");
  ErpApi erp(office.client());
  const QString batch = qs(rows(office.client(), u"/api/erp/sections"_s).front()["id"]);
  const std::vector<Json> week = weekOf(office.client(), batch).first;
  ASSERT_FALSE(week.empty());
  QStringList courses;
  for (const Json &c : rows(office.client(), u"/api/lms/courses?section_id="_s + batch)) courses << qs(c["id"]);
  ASSERT_GE(courses.size(), 2);

  // a period changes to another course of the batch
  const Json slot = week.front();
  const QString other = courses.front() == qs(slot["subject_id"]) ? courses[1] : courses.front();
  const Json changed = test::run(erp.updateTimetableSlot(qs(slot["id"]), Json{{"subject_id", ss(other)}}));
  EXPECT_EQ(changed["subject_id"], ss(other));
  // a period is added where the week has none: Saturday's first
  const Json added = test::run(erp.createTimetableSlot(
      Json{{"section_id", ss(batch)}, {"day_of_week", 5}, {"period_no", 7}, {"subject_id", ss(courses.front())}}));
  EXPECT_EQ(added["section_id"], ss(batch));
  // a course of the college the batch does not take this semester is refused with its sentence
  QString foreign;
  for (const Json &c : rows(office.client(), u"/api/erp/subjects?limit=500"_s))
    if (!courses.contains(qs(c["id"]))) foreign = qs(c["id"]);
  ASSERT_FALSE(foreign.isEmpty());
  const ApiError refused = failureOf(erp.createTimetableSlot(
      Json{{"section_id", ss(batch)}, {"day_of_week", 5}, {"period_no", 8}, {"subject_id", ss(foreign)}}));
  EXPECT_EQ(refused.message.toStdString(), "That course is not one this batch takes this semester.");

  // the week laid out again, Monday to Friday, from the batch's courses and their teachers
  const Json summary = test::run(erp.generateTimetable(Json{{"section_id", ss(batch)}, {"periods_per_day", 4}, {"days", 5},
                                                           {"period_minutes", 60}, {"start_hour", 9}, {"lunch_after", 2},
                                                           {"lunch_minutes", 30}, {"overwrite", true}}));
  EXPECT_EQ(summary["created"], 20);
  EXPECT_GT(summary["mapped_teachers"].get<qint64>(), 0);
  const std::vector<Json> laid = weekOf(office.client(), batch).first;
  ASSERT_EQ(laid.size(), 20u);
  QSet<QString> teachers;
  for (const Json &s : laid) {
    EXPECT_TRUE(courses.contains(qs(s["subject_id"]))) << s.dump();
    if (s["teacher_id"].is_string()) teachers.insert(qs(s["teacher_id"]));
  }
  EXPECT_FALSE(teachers.isEmpty());

  // the register saves on a weekday of the new week, and is refused on its Saturday
  QDate saturday = QDate::currentDate();
  while (saturday.dayOfWeek() != Qt::Saturday) saturday = saturday.addDays(-1);
  const std::vector<Json> roll = rows(office.client(), u"/api/erp/students?section_id="_s + batch);
  ASSERT_FALSE(roll.empty());
  const auto mark = [&](const QDate &on) {
    return Json{{"records", Json::array({Json{{"person_type", "student"}, {"person_id", roll.front()["id"]},
                                              {"date", ss(on.toString(Qt::ISODate))}, {"status", "present"},
                                              {"section_id", ss(batch)}}})}};
  };
  EXPECT_TRUE(failureOf(office.client().post(u"/api/erp/attendance/bulk"_s, mark(saturday))).message.contains(u"has no class on "_s));
  const Json saved = test::run(office.client().post(u"/api/erp/attendance/bulk"_s, mark(saturday.addDays(-1))));
  EXPECT_EQ(saved["saved"], 1) << saved.dump();
  // and the register's screen tells the two days apart as the service does
  auto *reg = office.open(new attendance::MarkAttendanceScreen);
  ASSERT_TRUE(loaded(reg));
  reg->choose(batch);
  for (const QDate &on : {saturday, saturday.addDays(-1)}) {
    reg->setDate(on);
    ASSERT_TRUE(loaded(reg));
    EXPECT_EQ(reg->noClassThatDay(), on == saturday) << on.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(reg->saveButton()->isEnabled(), on != saturday) << on.toString(Qt::ISODate).toStdString();
  }
}

// A parent pays a child's open semester invoice online: the payment lands on the invoice, in the
// college's fee day book and in its books; another family's invoice stays out of reach.
TEST_F(CollegeDeskE2e, AParentPaysASemesterInvoiceOnlineAndItReachesTheBooks) {
  Desk &parent = desk("college-parent");
  const std::vector<Invoice> mine = test::run(PaymentsApi(parent.client()).myInvoices());
  ASSERT_FALSE(mine.empty());
  // the demo family has paid its semesters; a late fee on the first leaves ₹750 open
  Desk &office = desk("college");
  const Invoice *open = &mine.front();
  test::run(office.client().post(u"/api/payments/invoices/"_s + open->id + u"/fine"_s, Json{{"amount", 750}}));
  const Json before = invoiceRow(office.client(), ss(open->id));
  ASSERT_TRUE(before.is_object());
  const qint64 owed = paise(before["amount"]) - paise(before["amount_paid"]);
  ASSERT_EQ(owed, 75000);

  const QString path = u"/api/payments/invoices/"_s + open->id;
  const Json order = test::run(parent.client().post(path + u"/create-order"_s, Json::object()));
  EXPECT_EQ(order["amount"].get<qint64>(), owed);
  EXPECT_EQ(order["description"], before["title"]);
  const Json settle{{"order_id", order["order_id"]}, {"payment_id", ss(u"sim_"_s + qs(order["order_id"]))}};
  // the college's staff neither order the family's bill nor settle its order
  Desk &teacher = desk("college-teacher");
  for (Desk *staff : {&teacher, &office}) {
    EXPECT_EQ(failureOf(staff->client().post(path + u"/create-order"_s, Json::object())).status, 403);
    EXPECT_EQ(failureOf(staff->client().post(path + u"/verify"_s, settle)).status, 403);
  }
  EXPECT_EQ(paise(invoiceRow(office.client(), ss(open->id))["amount_paid"]), paise(before["amount_paid"]));
  const Json paid = test::run(parent.client().post(path + u"/verify"_s, settle));
  EXPECT_EQ(paise(paid["amount"]), owed);

  const Json after = invoiceRow(office.client(), ss(open->id));
  EXPECT_EQ(paise(after["amount_paid"]), paise(before["amount"]));
  EXPECT_EQ(after["status"], "paid");
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  EXPECT_TRUE(dayBook(office.client(), today).contains(qs(paid["receipt_no"])));
  EXPECT_EQ(posted(office.client(), today, paid["receipt_no"]).size(), 1u);
  // paid in full, nothing is left to order
  EXPECT_EQ(failureOf(parent.client().post(path + u"/create-order"_s, Json::object())).status, 409);

  // a semester invoice of a student who is not the family's own
  const std::vector<Json> all = rows(office.client(), u"/api/payments/invoices?limit=500"_s);
  QSet<QString> ours;
  for (const Invoice &i : mine) ours.insert(i.id);
  const auto other = std::find_if(all.begin(), all.end(), [&](const Json &r) {
    return qs(r["id"]).startsWith(u"CF-"_s) && !ours.contains(qs(r["id"])) && r["status"] != "paid";
  });
  ASSERT_NE(other, all.end());
  EXPECT_EQ(failureOf(parent.client().post(u"/api/payments/invoices/"_s + qs((*other)["id"]) + u"/create-order"_s, Json::object())).status,
            404);
}

// The office's other money writes know a semester invoice as a school's: a late fee adds to it, a
// reminder reaches its family, a cheque clears onto it (and a bounce takes it off again), and a
// refund paid out of it reaches the books.
TEST_F(CollegeDeskE2e, ALateFeeAReminderAChequeAndARefundOnASemesterInvoice) {
  Desk &office = desk("college");
  ApiClient &api = office.client();
  Desk &parent = desk("college-parent");
  QSet<QString> family;
  for (const Invoice &i : test::run(PaymentsApi(parent.client()).myInvoices())) family.insert(i.id);
  const std::vector<Json> all = rows(api, u"/api/payments/invoices?limit=500"_s);
  const auto openOf = [&](bool familys) {
    return std::find_if(all.begin(), all.end(), [&](const Json &r) {
      return qs(r["id"]).startsWith(u"CF-"_s) && family.contains(qs(r["id"])) == familys &&
             (familys || paise(r["amount"]) > paise(r["amount_paid"]));
    });
  };
  const auto reachable = openOf(true), unreached = openOf(false);
  ASSERT_NE(reachable, all.end());
  ASSERT_NE(unreached, all.end());
  const Json inv = *reachable;
  const QString id = qs(inv["id"]);

  // a late fee of ₹2,500 on the family's paid invoice leaves it owing that
  const Json fined = test::run(api.post(u"/api/payments/invoices/"_s + id + u"/fine"_s, Json{{"amount", 2500}}));
  EXPECT_EQ(paise(fined["amount"]), paise(inv["amount"]) + 250000);
  EXPECT_EQ(paise(fined["fine"]), 250000);
  EXPECT_EQ(fined["status"], "partial");
  EXPECT_EQ(paise(invoiceRow(api, ss(id))["amount"]), paise(inv["amount"]) + 250000);
  const Json document = test::run(api.fresh().get(u"/api/payments/invoices/"_s + id + u"/document"_s));
  ASSERT_TRUE(document["lines"].is_array()) << document.dump().substr(0, 400);
  EXPECT_EQ(paise(document["fine"]), 250000);
  EXPECT_EQ(paise(document["balance"]), 250000);

  // reminders: the family's accounts are reached (the student's own and the parent's), a paid invoice is not
  const auto paidOne = std::find_if(all.begin(), all.end(), [&](const Json &r) {
    return family.contains(qs(r["id"])) && r["id"] != inv["id"] && r["status"] == "paid";
  });
  struct Reminder {
    Json ids;
    qint64 sent;
  };
  for (const Reminder &c : {Reminder{Json::array({ss(id)}), 2}, Reminder{Json::array({(*unreached)["id"]}), 0},
                            Reminder{paidOne == all.end() ? Json::array() : Json::array({(*paidOne)["id"]}), 0}})
    EXPECT_EQ(test::run(api.post(u"/api/payments/reminders"_s, Json{{"invoice_ids", c.ids}}))["reminders_sent"].get<qint64>(), c.sent)
        << c.ids.dump();

  // a cheque of ₹1,000 received, cleared, and bounced
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  const Json cheque = test::run(api.post(u"/api/payments/cheques"_s, Json{{"invoice_id", ss(id)}, {"cheque_no", "778812"},
                                                                          {"bank_name", "Canara Bank"}, {"amount", 1000},
                                                                          {"cheque_date", ss(today)}}));
  EXPECT_EQ(cheque["invoice_title"], inv["title"]);
  EXPECT_EQ(cheque["student_name"], inv["student_name"]);
  const Json cleared = test::run(api.post(u"/api/payments/cheques/"_s + qs(cheque["id"]) + u"/clear"_s, Json::object()));
  EXPECT_EQ(cleared["status"], "cleared");
  EXPECT_EQ(paise(invoiceRow(api, ss(id))["amount_paid"]), paise(inv["amount_paid"]) + 100000);
  EXPECT_TRUE(dayBook(api, today).contains(qs(cleared["receipt_no"])));
  EXPECT_EQ(posted(api, today, cleared["receipt_no"]).size(), 1u);
  test::run(api.post(u"/api/payments/cheques/"_s + qs(cheque["id"]) + u"/bounce"_s, Json{{"reason", "Funds insufficient"}}));
  EXPECT_EQ(paise(invoiceRow(api, ss(id))["amount_paid"]), paise(inv["amount_paid"]));
  EXPECT_FALSE(dayBook(api, today).contains(qs(cleared["receipt_no"])));

  // a refund of ₹500 out of what was paid on an invoice, asked, approved and paid
  const auto paidSome = std::find_if(all.begin(), all.end(), [&](const Json &r) {
    return qs(r["id"]).startsWith(u"CF-"_s) && paise(r["amount_paid"]) >= 50000;
  });
  ASSERT_NE(paidSome, all.end());
  const Json asked = test::run(api.post(u"/api/payments/refunds"_s, Json{{"invoice_id", (*paidSome)["id"]}, {"amount", 500},
                                                                         {"method", "bank"}, {"reason", "Hostel not taken"}}));
  EXPECT_EQ(asked["status"], "requested");
  // no more than was paid on it
  EXPECT_EQ(failureOf(api.post(u"/api/payments/refunds"_s, Json{{"invoice_id", (*paidSome)["id"]},
                                                               {"amount", double(paise((*paidSome)["amount_paid"])) / 100.0},
                                                               {"method", "bank"}}))
                .status,
            422);
  test::run(api.patch(u"/api/payments/refunds/"_s + qs(asked["id"]), Json{{"status", "approved"}}));
  const Json out = test::run(api.patch(u"/api/payments/refunds/"_s + qs(asked["id"]), Json{{"status", "paid"}}));
  ASSERT_EQ(out["status"], "paid");
  const std::vector<Json> entries = posted(api, today, out["refund_no"]);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(qs(entries[0]["narration"]),
            u"Fee refunded to "_s + qs((*paidSome)["student_name"]) + u": "_s + qs((*paidSome)["title"]));
}

// Budget vs actual of a college that has set no budget yet opens on its heads with no budget set.
TEST_F(CollegeDeskE2e, TheBudgetPageOfACollegeWithNoBudgetOpensEmpty) {
  Desk &office = desk("college");
  auto *page = office.open(new fees::FinanceBudgetScreen);
  ASSERT_TRUE(waitUntil([&] { return page->state() != LoadingScreen::State::loading && !page->busy(); }));
  EXPECT_EQ(page->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(page->stored().is_object() && page->stored().empty());
  const QStringList shown = shownTexts(page);
  EXPECT_FALSE(shown.join(u" "_s).contains(u"No settings document"_s)) << shown.join(u" / "_s).toStdString();
  EXPECT_TRUE(shown.contains(u"Budget Summary ("_s + page->session() + u")"_s)) << shown.join(u" / "_s).toStdString();
  if (page->heads().empty())
    EXPECT_TRUE(shown.contains(u"No income or expense heads yet. Add them on Income & Expense Heads first."_s));
  else
    EXPECT_TRUE(shown.contains(u"No budget set"_s));
}

// Each of the student's subjects opens on its lessons and assignments and takes her hand-in; a
// lesson the teacher adds to one is what she reads there next, and a file it shares with her batch
// is in her study material; the teacher's subjects are the ones its week gives it periods of.
TEST_F(CollegeDeskE2e, TheCollegesSubjectsOpenOnTheirLessonsForItsStudentAndTeacher) {
  Desk &student = desk("college-student");
  auto *mine = student.open(new courses::MyCoursesScreen);
  ASSERT_TRUE(waitUntil([&] { return mine->state() != LoadingScreen::State::loading && !mine->busy(); }));
  ASSERT_FALSE(mine->courses().empty());
  const auto opened = [&](const Json &course) {
    auto *detail = student.open(new courses::StudentCourseDetailScreen(course, mine->studentId()));
    EXPECT_TRUE(waitUntil([&] { return detail->state() != LoadingScreen::State::loading && !detail->busy(); }));
    return detail;
  };
  for (const Json &course : mine->courses()) {
    SCOPED_TRACE(course.dump());
    auto *detail = opened(course);
    EXPECT_EQ(detail->state(), LoadingScreen::State::filled) << shownTexts(detail).join(u" | "_s).toStdString();
    EXPECT_FALSE(detail->lessons().empty());
    EXPECT_FALSE(detail->assignments().empty());
    delete detail;
  }
  const Json course = mine->courses().front();
  auto *detail = opened(course);
  ASSERT_FALSE(detail->assignments().empty());
  test::run(detail->submit(detail->assignments().front(), u"Worked answers attached"_s));
  EXPECT_EQ(lastSnack(), u"Submitted."_s);

  Desk &teacher = desk("college-teacher");
  test::run(LmsApi(teacher.client()).createLesson(qs(course["id"]), Json{{"title", "Revision notes"}, {"is_published", true}}));
  delete detail;
  detail = opened(course);
  EXPECT_TRUE(std::any_of(detail->lessons().begin(), detail->lessons().end(),
                          [](const Json &l) { return l.value("title", Json()) == Json("Revision notes"); }));

  // a file the teacher shares with the course's batch is in her study material, under the course
  const Json shared = test::run(ErpApi(teacher.client()).createCourseMaterial(
      Json{{"title", "Reading list"}, {"file_name", "reading.txt"}, {"file_type", "text/plain"},
           {"file_data", QByteArray("Chapter 1").toBase64().toStdString()}, {"category", "resource"},
           {"section_id", course["section_id"]}, {"subject_id", course["id"]}}));
  bool listed = false;
  for (const Json &m : rows(student.client(), u"/api/erp/course-materials/mine"_s))
    if (m["id"] == shared["id"]) listed = m.value("subject_name", Json()) == course["title"];
  EXPECT_TRUE(listed) << shared.dump();

  // the pairs of subject and batch the teacher's week has periods of, as its home counts them
  const auto staff = test::run(ErpApi(teacher.client()).myStaffRecord());
  ASSERT_TRUE(staff);
  QSet<QString> week;
  for (const Json &p : test::run(ErpApi(teacher.client()).timetableByTeacher(staff->id)))
    if (!p.value("is_break", false)) week.insert(qs(p["subject_id"]) + u'|' + qs(p["section_id"]));
  ASSERT_FALSE(week.isEmpty());
  QSet<QString> assigned;
  for (const Json &a : test::run(ErpApi(teacher.client()).myTeachingAssignments()))
    assigned.insert(qs(a["subject_id"]) + u'|' + qs(a["section_id"]));
  EXPECT_EQ(assigned, week);
  auto *subjects = teacher.open(new teacher::MySubjectsScreen);
  ASSERT_TRUE(waitUntil([&] { return subjects->state() != LoadingScreen::State::loading && !subjects->busy(); }));
  qsizetype shown = 0;
  for (const teacher::SubjectRow &row : subjects->rows()) shown += row.sections.size();
  EXPECT_EQ(shown, week.size());
}

// A course the college teacher creates for a subject of its batch is one of its own courses and
// one of the courses of that batch's students who take the subject, and opens for them.
TEST_F(CollegeDeskE2e, ACourseTheTeacherCreatesIsListedForItAndItsBatch) {
  BatchSeats seats = batchSeats();
  ASSERT_FALSE(seats.batch.isEmpty());
  const std::vector<Json> taken = test::run(LmsApi(seats.student.client().fresh()).courses(seats.batch));
  const auto staff = test::run(ErpApi(seats.teacher.client()).myStaffRecord());
  ASSERT_TRUE(staff);
  QString subject;
  for (const Json &a : test::run(ErpApi(seats.teacher.client()).myTeachingAssignments()))
    if (qs(a["section_id"]) == seats.batch &&
        std::any_of(taken.begin(), taken.end(), [&](const Json &c) { return qs(c["id"]) == qs(a["subject_id"]); }))
      subject = qs(a["subject_id"]);
  ASSERT_FALSE(subject.isEmpty()) << "the teacher takes one of the student's courses";
  // the body the subject's Create Course sends
  const Json made = test::run(LmsApi(seats.teacher.client()).createCourse(
      Json{{"title", "Revision Clinic"}, {"subject_id", ss(subject)}, {"section_id", ss(seats.batch)}, {"teacher_id", ss(staff->id)}}));
  const auto listed = [&](const std::vector<Json> &rows) {
    return std::any_of(rows.begin(), rows.end(), [&](const Json &c) { return c["id"] == made["id"] && c["title"] == made["title"]; });
  };
  EXPECT_TRUE(listed(test::run(TeacherApi(seats.teacher.client().fresh()).coursesOf(staff->id))));
  EXPECT_TRUE(listed(test::run(LmsApi(seats.teacher.client().fresh()).courses(seats.batch))));
  EXPECT_TRUE(listed(test::run(LmsApi(seats.student.client().fresh()).courses(seats.batch))));
  EXPECT_FALSE(listed(test::run(TeacherApi(seats.teacher.client().fresh()).coursesOf(u"someone-else"_s))));
  EXPECT_EQ(test::run(seats.student.client().fresh().get(u"/api/lms/courses/"_s + qs(made["id"])))["title"], made["title"]);
  // the student's other courses are still listed beside it
  EXPECT_EQ(test::run(LmsApi(seats.student.client().fresh()).courses(seats.batch)).size(), taken.size() + 1);

  // a student of another batch neither lists it nor reads it, its lessons or its assignments, nor
  // a semester course of the batch; the batch's student reads them all
  QString elsewhere;
  for (const Json &st : rows(desk("college").client(), u"/api/erp/students?limit=200"_s))
    if (st["section_id"].is_string() && st["section_id"] != ss(seats.batch)) elsewhere = qs(st["id"]);
  ASSERT_FALSE(elsewhere.isEmpty());
  ApiClient other(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
  signInAsNewPupilLogin(desk("college").client(), other, elsewhere);
  EXPECT_FALSE(listed(ApiClient::items(test::run(other.fresh().get(u"/api/lms/courses"_s)))));
  ASSERT_FALSE(taken.empty());
  for (const QString &course : QStringList{qs(made["id"]), qs(taken.front()["id"])})
    for (const QString &read : QStringList{QString(), u"/lessons"_s, u"/assignments"_s}) {
      const QString path = u"/api/lms/courses/"_s + course + read;
      EXPECT_EQ(failureOf(other.fresh().get(path)).status, 404) << path.toStdString();
      EXPECT_NO_THROW(test::run(seats.student.client().fresh().get(path))) << path.toStdString();
    }
}

// A batch's ratings list its students, each rated one on the college's roll whether or not it
// signs in; its teacher rates one of them and the overview shows the score.
TEST_F(CollegeDeskE2e, ABatchsRatingsListItsStudents) {
  Desk &teacher = desk("college-teacher");
  auto *overview = teacher.open(new teacher::StudentAssessmentScreen);
  ASSERT_TRUE(waitUntil([&] { return overview->state() != LoadingScreen::State::loading && !overview->busy(); }));
  ASSERT_TRUE(overview->sectionId());
  const QString batch = *overview->sectionId();
  const auto roll = rows(teacher.client(), u"/api/erp/students?limit=200&section_id="_s + batch);
  ASSERT_GT(roll.size(), 2u);
  ASSERT_EQ(overview->rows().size(), roll.size());
  // the last of the roll: no login reads that record
  const QString last = qs(overview->rows().back()["student_id"]);
  test::run(ErpApi(teacher.client()).saveStudentRatings(Json::array(
      {Json{{"student_id", ss(last)}, {"category", "academics"}, {"rating", 4}, {"term", "Term 1"}, {"remark", "Steady"}}})));
  const Json card = test::run(ErpApi(teacher.client().fresh()).studentRatingCard(last));
  EXPECT_EQ(card.value("student_name", Json()), overview->rows().back().value("student_name", Json()));
  overview->pickSection(batch);
  ASSERT_TRUE(waitUntil([&] { return overview->state() != LoadingScreen::State::loading && !overview->busy(); }));
  ASSERT_FALSE(overview->rows().empty());
  EXPECT_EQ(overview->rows().back().value("overall", Json()), Json(4));
  // a student waiting for a batch is in none of the teacher's classes, as its meetings read it;
  // the office still rates it
  Desk &office = desk("college");
  QString waiting;
  for (const Json &s : rows(office.client(), u"/api/erp/students?limit=500"_s))
    if (s["section_id"].is_null() && waiting.isEmpty()) waiting = qs(s["id"]);
  ASSERT_FALSE(waiting.isEmpty());
  const Json rating{{"ratings", Json::array({Json{{"student_id", ss(waiting)}, {"category", "academics"}, {"rating", 3}, {"term", "Term 1"}}})}};
  const ApiError refused = failureOf(teacher.client().put(u"/api/erp/student-ratings"_s, rating));
  EXPECT_EQ(refused.status, 403);
  // nor marked in a register by a teacher: no class teacher keeps it
  const Json mark{{"records", Json::array({Json{{"person_type", "student"}, {"person_id", ss(waiting)}, {"section_id", nullptr},
                                                {"date", ss(QDate::currentDate().toString(Qt::ISODate))}, {"status", "present"}}})}};
  EXPECT_EQ(failureOf(teacher.client().post(u"/api/erp/attendance/bulk"_s, mark)).status, 403);
  const ApiError meeting = failureOf(teacher.client().post(
      u"/api/erp/ptm/meetings"_s, Json{{"title", "Progress"}, {"student_id", ss(waiting)}, {"scheduled_at", "2030-01-10T10:00:00.000Z"}}));
  EXPECT_EQ(meeting.status, 403);
  test::run(office.client().put(u"/api/erp/student-ratings"_s, rating));
}

// Homework set for a batch: the teacher's form offers the batch and saves it, its student lists it
// and hands in, the teacher marks the hand-in and records a line for a student with no login, and
// the family reads the mark; the counts are the batch's roll.
TEST_F(CollegeDeskE2e, ABatchsHomeworkIsSetHandedInMarkedAndReadByItsFamily) {
  const auto &[student, teacher, profile, batch, me, roll] = batchSeats();
  ASSERT_FALSE(batch.isEmpty()) << profile.dump();
  ASSERT_GT(roll.size(), 2u);

  auto *form = teacher.open(new homework::HomeworkFormScreen);
  ASSERT_TRUE(waitUntil([&] { return !form->busy() && form->titleField(); }));
  auto *picker = form->findChild<KvPicker *>(u"classPicker"_s);
  ASSERT_TRUE(picker);
  ASSERT_GE(picker->combo()->findData(batch), 0) << "the form offers the batch";
  form->pickSection(batch);
  form->titleField()->setText(u"Ledger practice"_s);
  form->marksField()->setText(u"10"_s);
  form->state().dueDate = QDate::currentDate().addDays(3).toString(Qt::ISODate);
  bool saved = false;
  QObject::connect(form, &homework::HomeworkFormScreen::saved, [&] { saved = true; });
  (void)form->save();
  ASSERT_TRUE(waitUntil([&] { return saved; })) << lastSnack().toStdString();

  const auto setFor = [](const std::vector<Json> &list) {
    const auto it = std::find_if(list.begin(), list.end(), [](const Json &h) { return h["title"] == "Ledger practice"; });
    return it == list.end() ? std::optional<Json>() : std::optional<Json>(*it);
  };
  const std::optional<Json> set = setFor(test::run(ErpApi(student.client().fresh()).myHomework()));
  ASSERT_TRUE(set) << "the student lists the batch's homework";
  EXPECT_EQ((*set)["can_submit"], true);
  auto *list = student.open(new homework::MyHomeworkScreen);
  ASSERT_TRUE(waitUntil([&] { return !list->busy() && !list->homework().empty(); }));
  auto *sheet = new homework::HandInSheet(*set, list);
  sheet->answer()->setPlainText(u"Journal, ledger and trial balance."_s);
  (void)sheet->send();
  ASSERT_TRUE(waitUntil([&] { return sheet->value().has_value(); })) << lastSnack().toStdString();

  // the teacher's list counts the batch's roll and the hand-in
  const std::optional<Json> staffRow = setFor(test::run(ErpApi(teacher.client().fresh()).homework()));
  ASSERT_TRUE(staffRow);
  EXPECT_EQ((*staffRow)["total_students"], roll.size());
  EXPECT_EQ((*staffRow)["submissions_count"], 1);
  auto *handIns = teacher.open(new homework::HomeworkSubmissionsScreen(*staffRow));
  ASSERT_TRUE(waitUntil([&] { return !handIns->busy() && handIns->handIns().size() == 1; }));
  EXPECT_EQ(handIns->handIns().front()["student_name"], profile["first_name"].get<std::string>() + " " +
                                                          profile["last_name"].get<std::string>());
  auto *mark = new homework::MarkSheet(handIns->handIns().front(), *staffRow, handIns);
  mark->grade()->setText(u"8/10"_s);
  (void)mark->save();
  ASSERT_TRUE(waitUntil([&] { return mark->value().has_value(); })) << lastSnack().toStdString();
  // the class report's line for a student of the batch no login reads
  const Json last = roll.back();
  ASSERT_NE(qs(last["id"]), me);
  const Json line = test::run(teacher.client().post(u"/api/erp/homework/"_s + qs((*set)["id"]) + u"/submissions/"_s + qs(last["id"]),
                                                    Json{{"submitted", true}, {"grade", "7/10"}}));
  EXPECT_EQ(line["student_name"], ss(QString(qs(last["first_name"]) + u' ' + qs(last["last_name"])).trimmed()));

  // work set with no count of its own counts the batch's roll
  const Json bare = test::run(teacher.client().post(u"/api/erp/homework"_s, Json{{"section_id", ss(batch)}, {"title", "Reading"}}));
  EXPECT_EQ(bare["total_students"], roll.size());

  // the parent reads the child's mark
  Desk &parent = desk("college-parent");
  const std::optional<Json> seen = setFor(test::run(ErpApi(parent.client()).childHomework(me)));
  ASSERT_TRUE(seen) << "the parent lists the child's batch's homework";
  EXPECT_EQ((*seen)["grade"], "8/10");
  EXPECT_FALSE((*seen)["subject"].is_null());
}

// The diary, an online paper and a broadcast each reach a batch: the teacher writes the batch's
// diary, which its student and family read; a paper set for the batch is sat by its student; the
// office's message to the batch counts its roll; the family's teachers page lists its courses.
TEST_F(CollegeDeskE2e, ABatchsDiaryPaperAndBroadcastReachItsStudentsAndFamily) {
  const auto &[student, teacher, profile, batch, me, roll] = batchSeats();
  ASSERT_FALSE(batch.isEmpty()) << profile.dump();
  QString batchName;
  for (const Json &s : rows(teacher.client(), u"/api/erp/sections"_s))
    if (qs(s["id"]) == batch) batchName = qs(s["name"]);
  ASSERT_FALSE(batchName.isEmpty());

  // the diary screen offers the batch and saves its day
  auto *diary = teacher.open(new messages::DailyDiaryScreen(true));
  ASSERT_TRUE(waitUntil([&] { return !diary->busy() && diary->state() == LoadingScreen::State::filled; }));
  const auto offers = [&](const QString &name, const QString &id) {
    const auto combos = diary->findChildren<QComboBox *>(name);
    return std::any_of(combos.begin(), combos.end(), [&](QComboBox *c) { return c->findData(id) >= 0; });
  };
  const auto row = std::find_if(diary->sections().begin(), diary->sections().end(), [&](const Json &s) { return qs(s["id"]) == batch; });
  ASSERT_NE(row, diary->sections().end());
  const QString under = classOfSection(*row);
  ASSERT_TRUE(offers(u"diaryClass"_s, under)) << "the diary offers the batch's class";
  diary->chooseClass(under);
  ASSERT_TRUE(offers(u"diarySection"_s, batch)) << "the diary offers the batch";
  diary->chooseSection(batch);
  const QString day = QDate::currentDate().addDays(-3).toString(Qt::ISODate);
  diary->chooseDate(day);
  diary->diaryField()->setPlainText(u"Bring the cost sheets."_s);
  test::run(diary->save());
  ASSERT_TRUE(lastSnack().startsWith(u"Daily diary saved and sent to "_s)) << lastSnack().toStdString();
  const Json written = test::run(teacher.client().fresh().get(u"/api/erp/diary"_s));
  const auto at = std::find_if(written.begin(), written.end(), [](const Json &e) { return e["diary"] == "Bring the cost sheets."; });
  ASSERT_NE(at, written.end());
  const Json entry = *at;
  EXPECT_EQ(entry["section_id"], ss(batch));
  EXPECT_EQ(entry["section_name"], ss(batchName));
  // delivered to the accounts of the batch and its families: the student's and the parent's bells
  EXPECT_EQ(entry["delivered"].get<qint64>(), 2) << "the batch and its family";
  const auto holds = [&](ApiClient &api) {
    const Json feed = test::run(api.fresh().get(u"/api/erp/diary/mine"_s));
    const auto bell = ApiClient::items(test::run(api.fresh().get(u"/api/comm/notifications?limit=100"_s)));
    return std::any_of(feed.begin(), feed.end(), [&](const Json &e) { return e["id"] == entry["id"]; }) &&
           std::count_if(bell.begin(), bell.end(), [&](const Json &n) { return n["kind"] == "diary" && n["reference_id"] == entry["id"]; }) == 1;
  };
  EXPECT_TRUE(holds(student.client()));
  Desk &parent = desk("college-parent");
  EXPECT_TRUE(holds(parent.client()));

  // the office's diary offers every batch under its programme
  Desk &office = desk("college");
  auto *officeDiary = office.open(new messages::DailyDiaryScreen(false));
  ASSERT_TRUE(waitUntil([&] { return !officeDiary->busy() && officeDiary->state() == LoadingScreen::State::filled; }));
  const auto combos = officeDiary->findChildren<QComboBox *>(u"diaryClass"_s);
  EXPECT_TRUE(std::any_of(combos.begin(), combos.end(), [&](QComboBox *c) { return c->findData(under) >= 0; }))
      << "the office's diary offers the batch's class";
  officeDiary->chooseClass(under);
  const auto sectionCombos = officeDiary->findChildren<QComboBox *>(u"diarySection"_s);
  EXPECT_TRUE(std::any_of(sectionCombos.begin(), sectionCombos.end(), [&](QComboBox *c) { return c->findData(batch) >= 0; }))
      << "the office's diary offers the batch";

  // an online paper for the batch, sat by its student
  ErpApi erp(teacher.client());
  const Json paper = test::run(erp.scheduleOnlineExam(Json{{"title", "Costing quiz"}, {"section_id", ss(batch)}, {"duration_mins", 20}}));
  EXPECT_EQ(paper["total_students"], roll.size());
  test::run(erp.addExamQuestion(qs(paper["id"]), Json{{"text", "Prime cost is"}, {"options", {"Direct costs", "Overheads"}},
                                                      {"correct_index", 0}, {"marks", 2}}));
  test::run(erp.updateOnlineExam(qs(paper["id"]), Json{{"status", "live"}}));
  const std::vector<Json> mine = test::run(ErpApi(student.client().fresh()).myOnlineExams());
  ASSERT_TRUE(std::any_of(mine.begin(), mine.end(), [&](const Json &row) { return row["exam"]["id"] == paper["id"]; }))
      << "the student lists the batch's paper";
  const Json attempt = test::run(ErpApi(student.client()).startAttempt(qs(paper["id"])));
  const Json taken = test::run(ErpApi(student.client()).takeExam(qs(paper["id"])));
  ASSERT_FALSE(taken["questions"].empty()) << taken.dump();
  const Json handed = test::run(ErpApi(student.client()).submitAttempt(
      qs(attempt["id"]), {{qs(taken["questions"][0]["id"]), 0}}));
  EXPECT_EQ(handed.value("score", Json()), 2) << handed.dump();

  // the office's message to the batch, picked under its programme, counts its students
  auto *message = office.open(new messages::BroadcastScreen(messages::BroadcastKind::students));
  ASSERT_TRUE(waitUntil([&] { return !message->busy() && message->state() == LoadingScreen::State::filled; }));
  message->setOneSection(true);
  const auto classCombos = message->findChildren<QComboBox *>(u"broadcastClass"_s);
  EXPECT_TRUE(std::any_of(classCombos.begin(), classCombos.end(), [&](QComboBox *c) { return c->findData(under) >= 0; }))
      << "the broadcast offers the batch's class";
  message->chooseClass(under);
  message->chooseSection(batch);
  message->messageField()->setPlainText(u"Fees due Friday"_s);
  test::run(message->send());
  const Json sent = rows(office.client(), u"/api/comm/outbound?limit=100"_s).front();
  EXPECT_EQ(sent["audience_value"], ss(batch)) << lastSnack().toStdString();
  EXPECT_EQ(sent["recipient_count"], roll.size());
  EXPECT_EQ(qs(sent["audience_label"]).toStdString(),
            QString(qs(row->value("class_name", Json(""))) + u" — Section "_s + batchName).toStdString());
  const Json everyone = test::run(office.client().post(
      u"/api/comm/outbound"_s, Json{{"channel", "app"}, {"audience_type", "role"}, {"audience_value", "student"}, {"body", "Holiday on Monday"}}));
  EXPECT_EQ(everyone["recipient_count"], rows(office.client(), u"/api/erp/students?limit=500"_s).size());
  EXPECT_EQ(failureOf(office.client().post(u"/api/comm/outbound"_s, Json{{"channel", "app"}, {"audience_type", "section"},
                                                                           {"audience_value", "no-such-batch"}, {"body", "x"}}))
                .message,
            u"No such section."_s);

  // the family's teachers page names the batch and its courses
  const MyTeachers teachers = test::run(ErpApi(parent.client()).childTeachers(me));
  EXPECT_EQ(teachers.classLabel, std::optional<QString>(batchName));
  ASSERT_FALSE(teachers.subjects.empty());
  std::set<QString> courses;
  for (const Json &c : rows(teacher.client(), u"/api/lms/courses?section_id="_s + batch)) courses.insert(qs(c["title"]));
  for (const MyTeacherSubject &s : teachers.subjects) EXPECT_TRUE(courses.count(s.subject)) << s.subject.toStdString();
  // a leave the parent asks for the child is filed under the batch
  const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
  const Json leave = test::run(parent.client().post(u"/api/erp/student-leave/mine"_s,
                                                    Json{{"student_id", ss(me)}, {"leave_type", "sick"}, {"from_date", ss(tomorrow)},
                                                         {"to_date", ss(tomorrow)}}));
  EXPECT_EQ(leave["section_id"], ss(batch));
}

// The school's exam set on a batch: its date sheet names the batch's course, the teacher's marks
// screen lists the batch's students and saves a mark, and the results, report cards, hall tickets
// and the student's own exams read it back. A class test and a live board take a batch too.
TEST_F(CollegeDeskE2e, ASchoolExamOnABatchIsMarkedAndReadBack) {
  Desk &teacher = desk("college-teacher");
  const std::vector<Json> taught = rows(teacher.client(), u"/api/erp/teaching-assignments/mine"_s);
  ASSERT_FALSE(taught.empty());
  const QString batch = qs(taught.front()["section_id"]), course = qs(taught.front()["subject_id"]);
  Desk &office = desk("college");
  const Json exam = test::run(office.client().post(
      u"/api/erp/exams"_s, Json{{"name", "Internal Test"}, {"section_id", ss(batch)}, {"exam_term", "Term 1"}, {"exam_type", "Unit Test"}}));
  EXPECT_EQ(exam["class_id"], Json()) << exam.dump();
  EXPECT_EQ(exam["total_students"], Json(qint64(rows(office.client(), u"/api/erp/students?limit=200&section_id="_s + batch).size())));
  const QString examId = qs(exam["id"]);
  const Json sheet = test::run(office.client().put(
      u"/api/erp/exams/"_s + examId + u"/papers"_s,
      Json::array({Json{{"subject_id", ss(course)}, {"paper_date", ss(QDate::currentDate().addDays(3).toString(Qt::ISODate))}, {"max_marks", 50}}})));
  ASSERT_EQ(sheet["items"].size(), 1u);
  EXPECT_EQ(sheet["items"][0].value("subject_name", Json()), taught.front()["subject"]);
  test::run(office.client().post(u"/api/erp/exams/"_s + examId + u"/schedule/publish"_s, Json::object()));

  auto *marks = teacher.open(new teacher::TeacherMarksScreen);
  ASSERT_TRUE(waitUntil([&] {
    return !marks->examsLoading() &&
           std::any_of(marks->exams().begin(), marks->exams().end(), [&](const Json &e) { return qs(e["id"]) == examId; });
  }));
  marks->pickExam(examId);
  ASSERT_TRUE(waitUntil([&] { return !marks->papersLoading() && !marks->papers().empty(); }));
  test::run(marks->loadSheet(qs(marks->papers().front()["id"])));
  ASSERT_TRUE(waitUntil([&] { return marks->sheetLoaded() && !marks->sheetLoading(); })) << marks->bannerText().toStdString();
  ASSERT_GT(marks->model()->rows().size(), 2u);
  const QString first = qs(marks->model()->rows().front()["student_id"]);
  marks->model()->set(first, false, u"41"_s, std::nullopt);
  clearLastSnack();
  test::run(marks->save());
  EXPECT_EQ(lastSnack(), u"Saved 1 mark"_s);

  const std::vector<Json> results = rows(office.client(), u"/api/erp/exams/"_s + examId + u"/results"_s);
  ASSERT_EQ(results.size(), marks->model()->rows().size());
  const auto mine = std::find_if(results.begin(), results.end(), [&](const Json &r) { return qs(r["student_id"]) == first; });
  ASSERT_NE(mine, results.end());
  EXPECT_EQ((*mine)["percentage"], Json(82.0));
  const Json cards = test::run(office.client().fresh().get(u"/api/erp/report-cards/section/"_s + batch + u"?term=Term%201"_s));
  EXPECT_EQ(cards["cards"].size(), results.size()) << cards.dump().substr(0, 300);
  // a card counts the hours the batch's classes were held
  EXPECT_TRUE(std::any_of(cards["cards"].begin(), cards["cards"].end(),
                          [](const Json &c) { return c.value("attendance_total", Json(0)).get<qint64>() > 0; }));
  const std::vector<Json> tickets = rows(office.client(), u"/api/erp/exams/"_s + examId + u"/hall-tickets"_s);
  ASSERT_EQ(tickets.size(), results.size());
  EXPECT_FALSE(qs(tickets.front()["section"]).isEmpty());

  // the batch's student finds the exam beside the college's own, and her admit card
  Desk &student = desk("college-student");
  const std::vector<Json> own = rows(student.client(), u"/api/erp/exams/mine"_s);
  EXPECT_TRUE(std::any_of(own.begin(), own.end(), [&](const Json &e) { return qs(e["id"]) == examId; }));
  const Json ticket = test::run(student.client().fresh().get(u"/api/erp/exams/"_s + examId + u"/hall-ticket/mine"_s));
  EXPECT_EQ(ticket["papers"].size(), 1u);
  EXPECT_EQ(test::run(student.client().fresh().get(u"/api/erp/report-cards/mine"_s))["items"], Json::array());

  // a class test and the smart board's live class take the batch; an id no batch has is refused
  const Json test_ = test::run(teacher.client().post(
      u"/api/lms/exams"_s, Json{{"title", "Quiz 1"}, {"exam_type", "unit"}, {"max_marks", 20}, {"section_id", ss(batch)}, {"subject_id", ss(course)}}));
  test::run(teacher.client().post(u"/api/lms/exams/"_s + qs(test_["id"]) + u"/results"_s,
                                  Json{{"student_id", ss(first)}, {"marks_obtained", 15}}));
  for (const char *path : {"/api/lms/exams", "/api/erp/exams"})
    EXPECT_EQ(failureOf(office.client().post(QString::fromLatin1(path), Json{{"name", "Stray"}, {"title", "Stray"}, {"exam_type", "unit"},
                                                                           {"max_marks", 20}, {"section_id", "no-such-batch"}}))
                  .message,
              u"That section is not in this school."_s)
        << path;
  const Json live = test::run(teacher.client().post(u"/api/erp/online-classes/go-live"_s, Json{{"section_id", ss(batch)}, {"subject_id", ss(course)}}));
  EXPECT_EQ(live["section_id"], Json(ss(batch)));
  EXPECT_TRUE(qs(live["title"]).startsWith(u"Live board, "_s)) << live.dump();
  // the student's online classes are her batch's alone
  const QString hers = qs(test::run(student.client().get(u"/api/erp/students/me/profile"_s))["student"]["section_id"]);
  std::vector<Json> others = rows(office.client(), u"/api/erp/sections"_s);
  std::erase_if(others, [&](const Json &b) { return qs(b["id"]) == hers; });
  ASSERT_FALSE(others.empty());
  test::run(office.client().post(u"/api/erp/online-classes/go-live"_s, Json{{"section_id", others.front()["id"]}}));
  const std::vector<Json> classes = rows(student.client(), u"/api/erp/online-classes"_s);
  EXPECT_EQ(std::any_of(classes.begin(), classes.end(), [&](const Json &c) { return c["id"] == live["id"]; }), hers == batch);
  for (const Json &c : classes) EXPECT_EQ(qs(c["section_id"]), hers) << c.dump();

  // the content bank offers the course for mapping, as a subject of no class, and keeps its mapping
  const auto wideRow = [&] {
    const Json bank = test::run(office.client().fresh().get(u"/api/erp/content-context/suggestions"_s));
    for (const Json &w : bank["school_wide"])
      if (qs(w["id"]) == course) return w;
    return Json();
  };
  ASSERT_TRUE(wideRow().is_object());
  test::run(office.client().put(u"/api/erp/content-context/subjects"_s,
                                Json{{"mappings", Json::array({Json{{"subject_id", ss(course)}, {"subject", "accountancy"}}})}}));
  EXPECT_EQ(wideRow().value("subject", Json()), Json("accountancy"));
}

// The principal's date sheet and its "Schedule exam" form offer the batches under their
// programmes; an exam scheduled on one batch counts its roll and lists on that batch alone.
TEST_F(CollegeDeskE2e, ThePrincipalSchedulesAnExamOnABatch) {
  Desk &office = desk("college");
  const std::vector<Json> batches = rows(office.client(), u"/api/erp/sections"_s);
  ASSERT_GT(batches.size(), 1u);
  auto *dates = office.open(new exams::ManageScheduleScreen);
  test::run(dates->boot());
  ASSERT_TRUE(waitUntil([&] { return dates->sectionId().has_value(); })) << "the date sheet picks a batch";

  const Json batch = batches.back();
  const QString id = qs(batch["id"]), cls = classOfSection(batch);
  auto *sheet = office.open(new exams::ExamSheet(Json(batches)));
  auto *classPick = sheet->findChild<KvPicker *>(u"sheetClass"_s);
  ASSERT_TRUE(waitUntil([&] {
    classPick = sheet->findChild<KvPicker *>(u"sheetClass"_s);
    return classPick && classPick->combo()->findData(cls) >= 0;
  })) << "the form offers the batch's programme";
  sheet->pickClass(cls);
  sheet->pickApplyTo(id);
  sheet->pickTerm(u"Term 1"_s);
  sheet->nameField()->setText(u"Mid Semester"_s);
  clearLastSnack();
  ASSERT_TRUE(test::run(sheet->save())) << lastSnack().toStdString();
  EXPECT_EQ(lastSnack(), u"Exam scheduled for 1 section"_s);

  const auto named = [&](const QString &section) {
    std::vector<Json> out;
    for (const Json &e : rows(office.client(), u"/api/erp/exams?section_id="_s + section))
      if (e["name"] == "Mid Semester") out.push_back(e);
    return out;
  };
  const std::vector<Json> made = named(id);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made.front()["class_id"], Json());
  EXPECT_EQ(made.front()["total_students"],
            Json(qint64(rows(office.client(), u"/api/erp/students?limit=200&section_id="_s + id).size())));
  EXPECT_TRUE(named(qs(batches.front()["id"])).empty()) << "the other batches have none";
  dates->pickClass(cls);
  dates->pickSection(id);
  ASSERT_TRUE(waitUntil([&] {
    return std::any_of(dates->exams().begin(), dates->exams().end(),
                       [](const Json &e) { return e["name"] == "Mid Semester"; });
  }));
}

// The principal's teaching grid lays a programme's batches by their courses and keeps who teaches
// each on the course page: a subject teacher set on the grid is the course page's first teacher,
// a co-teacher comes and goes there, and the course page's own change shows on the grid.
TEST_F(CollegeDeskE2e, TheTeachingGridAssignsACoursesTeachersOnItsCoursePage) {
  Desk &office = desk("college");
  auto *grid = office.open(new academics::SubjectsTeachersScreen);
  ASSERT_TRUE(waitUntil([&] { return grid->grid().has_value(); })) << "the grid opens on a programme";
  const std::optional<QString> programme = namedClassName(grid->chosenClass().value_or(QString()));
  ASSERT_TRUE(programme);
  EXPECT_EQ(grid->grid()->className, *programme);
  ASSERT_FALSE(grid->grid()->sections.empty());
  ASSERT_FALSE(grid->grid()->subjects.empty());
  const QString section = grid->grid()->sections.back().id, subject = grid->grid()->subjects.back().id;
  const std::optional<TeachingAssignment> was = grid->grid()->primaryOf(section, subject);
  const auto coursePage = [&] {
    for (const Json &b :
         test::run(office.client().fresh().get(u"/api/erp/college/courses/"_s + subject + u"/teachers"_s)))
      if (qs(b["batch_id"]) == section) {
        QStringList ids;
        for (const Json &t : b["teachers"])
          ids << qs(t["id"]);
        return ids;
      }
    return QStringList();
  };
  EXPECT_EQ(coursePage().value(0), was ? was->staffId : QString()) << "the grid reads the course page";
  QString chosen;
  academics::teacherPickHookForTest() =
      [&](const academics::TeacherSheetArgs &a) -> std::optional<academics::TeacherPick> {
    for (const ActiveTeacher &t : a.teachers)
      if (t.id != (was ? was->staffId : QString()) && t.id != chosen) {
        if (chosen.isEmpty()) chosen = t.id;
        return academics::TeacherPick{a.withRole ? u"co-teacher"_s : u"primary"_s, t.id};
      }
    return std::nullopt;
  };
  clearLastSnack();
  test::run(grid->setPrimary(section, subject));
  EXPECT_EQ(lastSnack(), u"Subject teacher saved"_s);
  ASSERT_TRUE(waitUntil([&] { return grid->grid() && grid->grid()->primaryOf(section, subject); }));
  EXPECT_EQ(grid->grid()->primaryOf(section, subject)->staffId, chosen);
  EXPECT_EQ(coursePage().value(0), chosen);
  EXPECT_FALSE(was && coursePage().contains(was->staffId)) << "the old subject teacher leaves the course";

  test::run(grid->addOther(section, subject));
  EXPECT_EQ(lastSnack(), u"Teacher added"_s);
  ASSERT_EQ(grid->grid()->othersOf(section, subject).size(), 1u);
  const TeachingAssignment co = grid->grid()->othersOf(section, subject).front();
  EXPECT_EQ(co.role, u"co-teacher"_s);
  EXPECT_EQ(coursePage(), (QStringList{chosen, co.staffId}));
  test::run(grid->end(co.id));
  EXPECT_EQ(lastSnack(), u"Teacher removed from this subject"_s);
  EXPECT_EQ(coursePage(), QStringList{chosen});
  academics::teacherPickHookForTest() = nullptr;

  // the course page's change is the grid's, and the teacher's own subjects list the course
  Desk &teacher = desk("college-teacher");
  const std::vector<Json> taught = rows(teacher.client(), u"/api/erp/teaching-assignments/mine"_s);
  ASSERT_FALSE(taught.empty());
  const QString me = qs(taught.front()["staff_id"]);
  test::run(office.client().put(u"/api/erp/college/courses/"_s + subject + u"/teachers"_s,
                                Json{{"batch_id", ss(section)}, {"staff_ids", Json::array({ss(me)})}}));
  const TeachingGrid after = TeachingGrid::fromJson(
      test::run(office.client().fresh().get(u"/api/erp/teaching-assignments/grid?class_name="_s +
                                            QString::fromLatin1(QUrl::toPercentEncoding(*programme)))));
  ASSERT_TRUE(after.primaryOf(section, subject));
  EXPECT_EQ(after.primaryOf(section, subject)->staffId, me);
  EXPECT_TRUE(after.othersOf(section, subject).empty());
  const std::vector<Json> now = rows(teacher.client(), u"/api/erp/teaching-assignments/mine"_s);
  EXPECT_TRUE(std::any_of(now.begin(), now.end(), [&](const Json &a) {
    return qs(a["section_id"]) == section && qs(a["subject_id"]) == subject;
  }));
}

// A programme's class details are its semesters, one row each until the principal saves its own.
TEST_F(CollegeDeskE2e, AProgrammesClassDetailsAreItsSemestersAndSave) {
  Desk &office = desk("college");
  const std::vector<Json> batches = rows(office.client(), u"/api/erp/sections"_s);
  ASSERT_FALSE(batches.empty());
  const QString programme = qs(batches.front()["class_name"]);
  auto *details = office.open(new academics::ClassDetailsScreen);
  ASSERT_FALSE(details->error()) << details->error()->toStdString();
  details->chooseClass(classOfSection(batches.front()));
  ASSERT_TRUE(waitUntil([&] { return !details->rowsLoading() && !details->rows().isEmpty(); }));
  ASSERT_EQ(details->rows().size(), 6);
  EXPECT_EQ(details->rows()[5].name, u"Semester 6"_s);
  EXPECT_EQ(details->rows()[5].yearNo, u"6"_s);
  QLineEdit *name = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (QLineEdit *e : details->findChildren<QLineEdit *>(u"name"_s))
      if (e->isVisible() && e->text() == u"Semester 1"_s) name = e;
    return name != nullptr;
  }));
  name->setText(u"Foundation Semester"_s);
  Q_EMIT name->textEdited(name->text());
  clearLastSnack();
  test::run(details->save());
  EXPECT_EQ(lastSnack(), u"Class details saved"_s);
  const std::vector<Json> read =
      rows(office.client(),
           u"/api/erp/class-details?class_name="_s + QString::fromLatin1(QUrl::toPercentEncoding(programme)));
  ASSERT_EQ(read.size(), 6u);
  EXPECT_EQ(read.front()["name"], "Foundation Semester");
  EXPECT_EQ(
      failureOf(office.client().put(u"/api/erp/class-details"_s,
                                    Json{{"class_name", "No Such Programme"}, {"years", Json::array()}}))
          .message,
      u"Class not found."_s);
}

// The attendance-by-class report counts the classes a college's batches held under their
// programmes, and the new-admissions report lists the students who joined this session.
TEST_F(CollegeDeskE2e, TheAttendanceAndAdmissionReportsReadTheCollege) {
  Desk &office = desk("college");
  QSet<QString> programmes, batchNames;
  for (const Json &b : rows(office.client(), u"/api/erp/sections"_s)) {
    programmes.insert(qs(b["class_name"]));
    batchNames.insert(qs(b["name"]));
  }
  ReportsApi reports(office.client().fresh());
  const Json attendance = test::run(reports.run(u"attendance_by_class"_s));
  ASSERT_FALSE(attendance["rows"].empty()) << attendance.dump().substr(0, 300);
  for (const Json &row : attendance["rows"]) {
    EXPECT_TRUE(programmes.contains(qs(row["class"]))) << row.dump();
    EXPECT_GT(row["marked"].get<qint64>(), 0);
    EXPECT_LE(row["present"].get<qint64>(), row["marked"].get<qint64>());
  }
  const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
  EXPECT_TRUE(
      test::run(reports.run(u"attendance_by_class"_s, Json{{"date_from", ss(tomorrow)}}))["rows"].empty())
      << "no class is held after today";

  const Json admitted = test::run(reports.run(u"new_admissions"_s));
  ASSERT_FALSE(admitted["rows"].empty()) << admitted.dump().substr(0, 300);
  const QString yearAgo = QDate::currentDate().addYears(-1).toString(Qt::ISODate);
  // the students placed in a batch or waiting for one; the earlier years' batches joined before
  for (const Json &row : admitted["rows"]) {
    EXPECT_TRUE(qs(row["class"]).isEmpty() || batchNames.contains(qs(row["class"]))) << row.dump();
    EXPECT_GE(qs(row["joined"]), yearAgo) << row.dump();
  }
}

// A student the office admits into a batch goes on the college's roll, where the batch's list, its
// counts and the assistant's figure find her; a batch the college does not run is refused, and so
// is a number in use.
TEST_F(CollegeDeskE2e, AStudentAdmittedIntoABatchJoinsItsRoll) {
  Desk &office = desk("college");
  const QString batch = qs(rows(office.client(), u"/api/erp/sections"_s).front()["id"]);
  const auto before = rows(office.client(), u"/api/erp/students?limit=200&section_id="_s + batch);
  const Json admitted = test::run(office.client().post(
      u"/api/erp/students"_s, Json{{"first_name", "Neha"}, {"last_name", "Iyer"}, {"gender", "female"}, {"section_id", ss(batch)}}));
  EXPECT_EQ(admitted["section_id"], Json(ss(batch))) << admitted.dump();
  const auto after = rows(office.client(), u"/api/erp/students?limit=200&section_id="_s + batch);
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const Json &s) { return s["id"] == admitted["id"]; }));
  const Json counts = test::run(office.client().fresh().get(u"/api/erp/sections/student-counts"_s));
  const auto mine = std::find_if(counts.begin(), counts.end(), [&](const Json &c) { return qs(c["section_id"]) == batch; });
  ASSERT_NE(mine, counts.end()) << counts.dump();
  EXPECT_EQ((*mine)["count"], Json(qint64(after.size())));
  // she joined today, and the new admissions list her first
  const Json report = test::run(ReportsApi(office.client().fresh()).run(u"new_admissions"_s));
  ASSERT_FALSE(report["rows"].empty());
  EXPECT_EQ(report["rows"][0]["name"], "Neha Iyer") << report["rows"].dump().substr(0, 300);
  EXPECT_EQ(qs(report["rows"][0]["joined"]), QDate::currentDate().toString(Qt::ISODate));

  EXPECT_EQ(failureOf(office.client().post(u"/api/erp/students"_s, Json{{"first_name", "Stray"}, {"section_id", "no-such-batch"}})).message,
            u"section_id names no section of this school."_s);
  const ApiError taken = failureOf(office.client().post(
      u"/api/erp/students"_s, Json{{"first_name", "Twin"}, {"admission_no", admitted["admission_no"]}, {"section_id", ss(batch)}}));
  EXPECT_EQ(taken.status, 409) << taken.message.toStdString();
  EXPECT_EQ(rows(office.client(), u"/api/erp/students?limit=200&section_id="_s + batch).size(), after.size());

  // the assistant's figure is the college's roll, its batches for sections
  const std::vector<Json> batches = rows(office.client(), u"/api/erp/sections"_s);
  qsizetype roll = 0;
  for (const Json &b : batches) roll += qsizetype(rows(office.client(), u"/api/erp/students?limit=200&section_id="_s + qs(b["id"])).size());
  const Json said = test::run(office.client().post(u"/api/ai/assistant/ask"_s, Json{{"question", "How many students are enrolled?"}}));
  EXPECT_EQ(qs(said["answer"]), u"**%1** students are active across **%2** sections this year."_s.arg(roll).arg(batches.size()));

  // "Delete student" takes her off the roll; her record stays and reads inactive
  EXPECT_EQ(test::run(office.client().del(u"/api/erp/students/"_s + qs(admitted["id"])))["status"], "inactive");
  EXPECT_EQ(rows(office.client(), u"/api/erp/students?limit=200&section_id="_s + batch).size(), before.size());
  EXPECT_EQ(test::run(office.client().fresh().get(u"/api/erp/students/"_s + qs(admitted["id"])))["status"], "inactive");
}

// The students read is the college's whole roll, the three waiting for a batch in none, and each
// of its students is found where a page looks one up: the teacher's meeting about one, the
// document register of each batch and APAAR.
TEST_F(CollegeDeskE2e, EveryStudentOfTheRollIsListedAndFoundByTheLookups) {
  Desk &office = desk("college");
  ApiClient &api = office.client();
  const std::vector<Json> roll = rows(api, u"/api/erp/students?limit=500"_s);
  const Json overview = test::run(api.fresh().get(u"/api/erp/college/overview"_s));
  ASSERT_EQ(qint64(roll.size()), overview["students"].get<qint64>() + overview["unassigned"].get<qint64>());
  EXPECT_EQ(roll.size(), 27u);
  const auto waiting = std::count_if(roll.begin(), roll.end(), [](const Json &s) { return s["section_id"].is_null(); });
  EXPECT_EQ(waiting, overview["unassigned"].get<qint64>());
  // the home's figure opens that list
  EXPECT_EQ(test::run(api.fresh().get(u"/api/analytics/overview"_s))["students"], Json(qint64(roll.size())));

  // the teacher books a meeting about a student who signs in and one who does not
  Desk &teacher = desk("college-teacher");
  for (const char *student : {"stu-1001", "stu-1002"}) {
    const Json made = test::run(teacher.client().fresh().post(
        u"/api/erp/ptm/meetings"_s,
        Json{{"title", "Progress"}, {"student_id", student}, {"scheduled_at", "2030-01-10T10:00:00.000Z"}}));
    EXPECT_EQ(made["student_id"], student);
    EXPECT_FALSE(qs(made["student_name"]).trimmed().isEmpty()) << student;
  }

  // each batch's document register lists its students; APAAR lists the college's
  QSet<QString> active;
  for (const Json &s : roll)
    if (s["status"] == "active") active.insert(qs(s["id"]));
  for (const Json &b : rows(api, u"/api/erp/sections"_s)) {
    QSet<QString> batch, listed;
    for (const Json &s : rows(api, u"/api/erp/students?limit=200&section_id="_s + qs(b["id"]))) batch.insert(qs(s["id"]));
    // the reply is held: a range over a member of a temporary outlives it
    const Json register_ = test::run(api.fresh().get(u"/api/erp/student-documents/register?section_id="_s + qs(b["id"])));
    for (const Json &s : register_["items"]) listed.insert(qs(s["student_id"]));
    EXPECT_FALSE(batch.isEmpty());
    EXPECT_EQ(listed, batch) << qs(b["name"]).toStdString();
  }
  QSet<QString> everyone, apaar;
  const Json whole = test::run(api.fresh().get(u"/api/erp/student-documents/register"_s));
  for (const Json &s : whole["items"]) everyone.insert(qs(s["student_id"]));
  const Json apaarRegister = test::run(api.fresh().get(u"/api/erp/apaar"_s));
  for (const Json &s : apaarRegister["students"]) apaar.insert(qs(s["id"]));
  EXPECT_EQ(everyone, active);
  EXPECT_EQ(apaar, active);
  EXPECT_EQ(apaarRegister["groups"].size(), rows(api, u"/api/erp/sections"_s).size());

  // a bill raised here on a student who does not sign in is made and listed with the college's,
  // named as the roll names its student whatever name the request sends
  const Json bill = test::run(api.fresh().post(
      u"/api/payments/invoices"_s,
      Json{{"student_id", "stu-1002"}, {"title", "Library deposit"}, {"amount", 500}, {"student_name", "x"}}));
  EXPECT_EQ(bill["student_name"], "Rohan Khan");
  bool listed = false;
  for (const Json &i : rows(api, u"/api/payments/invoices?student_id=stu-1002"_s)) listed = listed || i["id"] == bill["id"];
  EXPECT_TRUE(listed) << bill.dump();
  // whoever lists it reads its payments, its document and its receipt, as a semester bill's
  const QString at = u"/api/payments/invoices/"_s + qs(bill["id"]);
  const Json taken = test::run(api.fresh().post(at + u"/pay"_s, Json{{"amount", 200}, {"method", "cash"}}));
  const std::vector<Json> paid = rows(api, at + u"/payments"_s);
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(paid[0]["receipt_no"], taken["receipt_no"]);
  EXPECT_EQ(test::run(api.fresh().get(at + u"/document"_s))["student_name"], "Rohan Khan");
  EXPECT_EQ(test::run(api.fresh().get(u"/api/payments/receipts/"_s + qs(taken["id"]) + u"/document"_s))["receipt_no"],
            taken["receipt_no"]);
  const std::vector<Json> entries = posted(api, QDate::currentDate().toString(Qt::ISODate), taken["receipt_no"]);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(qs(entries[0]["narration"]), u"Fee received from Rohan Khan: Library deposit"_s);
  const std::vector<Json> semesters = rows(api, u"/api/payments/invoices?limit=500"_s);
  const auto cf = std::find_if(semesters.begin(), semesters.end(), [](const Json &i) { return qs(i["id"]).startsWith(u"CF-"_s); });
  ASSERT_NE(cf, semesters.end());
  test::run(api.fresh().get(u"/api/payments/invoices/"_s + qs((*cf)["id"]) + u"/payments"_s));
  // a family reaches no bill of another's
  Desk &parent = desk("college-parent");
  EXPECT_EQ(failureOf(parent.client().fresh().get(at + u"/payments"_s)).status, 404);
}

// A college student's portfolio (the family's and the principal's) and profile tell the batch, the
// attendance and the marks the student's own home reads.
TEST_F(CollegeDeskE2e, APortfolioAndProfileTellWhatTheStudentsHomeReads) {
  Desk &student = desk("college-student");
  const QString me = qs(test::run(student.client().fresh().get(u"/api/erp/students/me/profile"_s))["student"]["id"]);
  const std::vector<Json> hours = rows(student.client(), u"/api/erp/attendance/mine"_s);
  const std::vector<Json> grades = ApiClient::items(test::run(student.client().fresh().get(u"/api/lms/my-grades"_s)));
  ASSERT_FALSE(hours.empty());
  ASSERT_FALSE(grades.empty());
  const qint64 present = std::count_if(hours.begin(), hours.end(), [](const Json &h) { return h["status"] == "present"; });
  const qint64 homePercent = qint64(std::lround(100.0 * double(present) / double(hours.size())));

  Desk &office = desk("college");
  Desk &parent = desk("college-parent");
  const Json record = test::run(office.client().fresh().get(u"/api/erp/students/"_s + me));
  ASSERT_FALSE(record["section_id"].is_null());
  const struct {
    const char *who;
    ApiClient &api;
    QString path;
  } views[] = {{"principal", office.client(), u"/api/erp/students/"_s + me + u"/portfolio"_s},
               {"parent", parent.client(), u"/api/erp/guardians/me/children/"_s + me + u"/portfolio"_s}};
  for (const auto &v : views) {
    const Json p = test::run(v.api.fresh().get(v.path));
    EXPECT_EQ(p["student"]["class_name"], record["class_name"]) << v.who;
    ASSERT_EQ(p["attendance"].size(), 1u) << v.who << p["attendance"].dump();
    EXPECT_EQ(p["attendance"][0]["days"], Json(qint64(hours.size()))) << v.who;
    EXPECT_EQ(p["attendance"][0]["percent"], Json(homePercent)) << v.who;
    qsizetype marks = 0;
    for (const Json &e : p["exams"]) marks += qsizetype(e["subjects"].size());
    EXPECT_EQ(marks, qsizetype(grades.size())) << v.who;
  }

  // the profile's totals and marks, as the principal reads them
  const Json totals = test::run(office.client().fresh().get(u"/api/erp/attendance/student-totals?student_id="_s + me +
                                                    u"&start=2000-01-01&end=2099-12-31"_s));
  EXPECT_EQ(totals["working_days"], Json(qint64(hours.size())));
  EXPECT_EQ(totals["present"], Json(present));
  EXPECT_EQ(ApiClient::items(test::run(office.client().fresh().get(u"/api/lms/results/by-student/"_s + me))).size(), grades.size());
  qint64 held = 0;
  const Json bySubject = test::run(office.client().fresh().get(u"/api/erp/period-attendance/students/"_s + me));
  for (const Json &s : bySubject["subjects"])
    held += s["held"].get<qint64>();
  EXPECT_EQ(held, qint64(hours.size()));
  // a student without a login opens as well, in its batch
  const Json rohan = test::run(office.client().fresh().get(u"/api/erp/students/stu-1002/portfolio"_s));
  EXPECT_FALSE(rohan["student"]["class_name"].is_null());
  EXPECT_FALSE(rohan["attendance"].empty());
}

// The lookups that take a pupil find a college student with no login: its login is made and signs
// in to its own hours, a bus seat and an admission name it, and the family's month reads the
// hours its child's own page lists.
TEST_F(CollegeDeskE2e, AStudentWithoutALoginIsFoundByTheLoginBusAndAdmissionLookups) {
  Desk &office = desk("college");
  ApiClient &api = office.client();
  const Json made = test::run(api.fresh().post(u"/api/erp/student-logins"_s, Json{{"student_id", "stu-1002"}}));
  ApiClient own(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
  own.setToken(qs(test::run(own.post(u"/api/auth/login"_s, Json{{"email", made["username"]}, {"password", made["password"]}}))["access_token"]));
  const Json home = ApiClient::items(test::run(own.get(u"/api/tenancy/memberships/me"_s))).at(0)["school_id"];
  own.setToken(qs(test::run(own.postAs(u"/api/tenancy/context/switch"_s, Json{{"school_id", home}, {"role", "student"}},
                                       own.token()))["access_token"]));
  const std::vector<Json> hours = rows(own, u"/api/erp/attendance/mine"_s);
  EXPECT_FALSE(hours.empty());
  // the college's own pages find the student who signs in
  const Json semester = test::run(own.fresh().get(u"/api/erp/college/attendance/mine"_s));
  EXPECT_FALSE(semester.value("courses", Json::array()).empty()) << semester.dump();

  const Json route = test::run(api.fresh().post(u"/api/erp/transport/routes"_s, Json{{"name", "Campus loop"}}));
  const Json seat = test::run(api.fresh().post(u"/api/erp/transport/assignments"_s,
                                               Json{{"student_id", "stu-1002"}, {"route_id", route["id"]}}));
  EXPECT_EQ(seat["student_name"], "Rohan Khan");
  const Json admission = test::run(api.fresh().post(
      u"/api/erp/admissions"_s, Json{{"applicant_name", "Rohan Khan"}, {"enrolled_student_id", "stu-1002"}}));
  EXPECT_EQ(admission["enrolled_student_id"], "stu-1002");

  // the family's month of a child: a day with an hour held is marked, its hours its periods
  Desk &parent = desk("college-parent");
  Desk &student = desk("college-student");
  const std::vector<Json> childHours = rows(student.client(), u"/api/erp/attendance/mine"_s);
  ASSERT_FALSE(childHours.empty());
  const QString child = qs(test::run(student.client().fresh().get(u"/api/erp/students/me/profile"_s))["student"]["id"]);
  const QString month = qs(childHours.front()["date"]).left(7);
  const qint64 inMonth = std::count_if(childHours.begin(), childHours.end(), [&](const Json &h) { return qs(h["date"]).startsWith(month); });
  const Json days = test::run(parent.client().fresh().get(u"/api/erp/guardians/me/children/"_s + child +
                                                          u"/attendance/days?month="_s + month));
  EXPECT_EQ(days["periods_held"], Json(inMonth));
  EXPECT_GT(days["marked"].get<qint64>(), 0);
}

// The students list's status actions at the college, each offered as the list offers it and read
// back on the list and on the batch page: inactive is the batch page's "left" and stays listed;
// Mark active brings a student back to studying; Delete student takes the login and leaves the
// record listed inactive, to be marked active again. A student in no batch is marked the same, and
// the batch page's own standing reads on the list.
TEST_F(CollegeDeskE2e, TheStudentsListMarksACollegeStudentInactiveActiveAndDeletesThem) {
  Desk &office = desk("college");
  ApiClient &api = office.client();
  const DatasetConfig *roll = datasetFor(u"principal"_s, u"/students"_s);
  ASSERT_TRUE(roll);
  const auto listed = [&](const QString &id) {
    for (const Json &s : rows(api, u"/api/erp/students?limit=500"_s))
      if (qs(s["id"]) == id) return s;
    return Json();
  };
  const auto standing = [&](const QString &batch, const QString &id) {
    const Json page = test::run(api.fresh().get(u"/api/erp/college/batches/"_s + batch));
    for (const Json &s : page["students"])
      if (qs(s["student_id"]) == id) return qs(s["status"]);
    return QString();
  };
  // presses the list's action on the student's row as the list reads it now
  const auto press = [&](const QString &label, const QString &id) {
    const Json row = listed(id);
    for (const DatasetRowAction &a : roll->rowActions)
      if (a.label == label) {
        EXPECT_TRUE(a.visibleFor(row)) << label.toStdString() << " on " << row.dump();
        return test::run(a.run(office.app->session().api, row));
      }
    ADD_FAILURE() << "no action " << label.toStdString();
    return QString();
  };
  const auto offered = [&](const QString &label, const QString &id) {
    const Json row = listed(id);
    return std::any_of(roll->rowActions.begin(), roll->rowActions.end(),
                       [&](const DatasetRowAction &a) { return a.label == label && a.visibleFor(row); });
  };

  // Rohan Khan, in a batch: inactive is "left" there, and active again is studying
  const QString rohan = u"stu-1002"_s, batch = qs(listed(rohan)["section_id"]);
  ASSERT_FALSE(batch.isEmpty());
  EXPECT_EQ(press(u"Mark inactive"_s, rohan), u"Marked inactive"_s);
  EXPECT_EQ(listed(rohan)["status"], "inactive");
  EXPECT_EQ(standing(batch, rohan), u"left"_s);
  EXPECT_FALSE(offered(u"Mark inactive"_s, rohan));
  EXPECT_EQ(press(u"Mark active"_s, rohan), u"Marked active"_s);
  EXPECT_EQ(listed(rohan)["status"], "active");
  EXPECT_EQ(standing(batch, rohan), u"studying"_s);

  // the batch page's standing: detained reads active on the list, left reads inactive
  test::run(api.fresh().patch(u"/api/erp/college/students/"_s + rohan, Json{{"status", "detained"}}));
  EXPECT_EQ(listed(rohan)["status"], "active");
  EXPECT_FALSE(offered(u"Mark active"_s, rohan));
  test::run(api.fresh().patch(u"/api/erp/college/students/"_s + rohan, Json{{"status", "left"}}));
  EXPECT_EQ(listed(rohan)["status"], "inactive");
  EXPECT_EQ(press(u"Mark active"_s, rohan), u"Marked active"_s);
  EXPECT_EQ(standing(batch, rohan), u"studying"_s);

  // Aditi Rao signs in: Delete student takes her login, and she stays listed inactive
  const QString aditi = u"stu-1001"_s;
  ASSERT_TRUE(listed(aditi)["user_id"].is_string());
  EXPECT_EQ(press(u"Delete student"_s, aditi), u"Student deleted"_s);
  const Json deleted = listed(aditi);
  EXPECT_EQ(deleted["status"], "inactive") << deleted.dump();
  EXPECT_TRUE(deleted["user_id"].is_null());
  EXPECT_EQ(standing(batch, aditi), u"left"_s);
  EXPECT_EQ(failureOf(client->post(u"/api/auth/login"_s, Json{{"email", ss(demoEmail("college-student"))}, {"password", ss(demoPassword())}}))
                .status,
            401);
  EXPECT_EQ(press(u"Mark active"_s, aditi), u"Marked active"_s);
  EXPECT_EQ(listed(aditi)["status"], "active");
  EXPECT_EQ(standing(batch, aditi), u"studying"_s);

  // a student waiting for a batch: marked inactive leaves the add sheet's search, active rejoins it
  const std::vector<Json> all = rows(api, u"/api/erp/students?limit=500"_s);
  const auto waiting = std::find_if(all.begin(), all.end(), [](const Json &s) { return s["section_id"].is_null(); });
  ASSERT_NE(waiting, all.end());
  const QString id = qs((*waiting)["id"]);
  const auto searchable = [&] {
    const Json found = test::run(api.fresh().get(u"/api/erp/college/students/unassigned"_s));
    return std::any_of(found.begin(), found.end(), [&](const Json &s) { return qs(s["id"]) == id; });
  };
  ASSERT_TRUE(searchable());
  EXPECT_EQ(press(u"Mark inactive"_s, id), u"Marked inactive"_s);
  EXPECT_EQ(listed(id)["status"], "inactive");
  EXPECT_FALSE(searchable());
  EXPECT_EQ(press(u"Mark active"_s, id), u"Marked active"_s);
  EXPECT_EQ(listed(id)["status"], "active");
  EXPECT_TRUE(searchable());

  // the platform's Delete student on the college's record leaves it listed inactive on both lists
  Desk &platform = desk("superadmin");
  test::run(platform.client().del(u"/api/erp/students/"_s + rohan));
  EXPECT_EQ(listed(rohan)["status"], "inactive");
  bool onPlatform = false;
  for (const Json &s : rows(platform.client(), u"/api/erp/students?limit=100&q=Rohan"_s))
    if (qs(s["id"]) == rohan) onPlatform = s["status"] == "inactive";
  EXPECT_TRUE(onPlatform);
}

// A bill the college's desk raises on a child is the family's beside the semester invoices: in its
// bills and its fee figures, and paid online, while the other child's own bills stay without it.
// The fee office's discount and cancellation reach a semester invoice as its late fee does; the
// semester's billing then reads it cancelled, and the dues and the totals no longer ask for it.
TEST_F(CollegeDeskE2e, ADeskBillIsTheFamilysAndASemesterBillIsDiscountedAndCancelled) {
  Desk &office = desk("college");
  ApiClient &api = office.client();
  Desk &parent = desk("college-parent");
  Desk &student = desk("college-student");
  const QString me = qs(test::run(student.client().get(u"/api/erp/students/me/profile"_s))["student"]["id"]);
  QString child;
  for (const Json &k : rows(parent.client(), u"/api/erp/guardians/me/children"_s))
    if (qs(k["id"]) != me) child = qs(k["id"]);
  ASSERT_FALSE(child.isEmpty());
  const QString figures = u"/api/erp/guardians/me/children/"_s + child + u"/fees"_s;
  const Json before = test::run(parent.client().fresh().get(figures));

  const Json bill = test::run(api.fresh().post(u"/api/payments/invoices"_s,
                                               Json{{"student_id", ss(child)}, {"title", "Library fine"}, {"amount", 150}}));
  const auto idsOf = [](const std::vector<Invoice> &list) {
    QSet<QString> out;
    for (const Invoice &i : list) out.insert(i.id);
    return out;
  };
  const QSet<QString> family = idsOf(test::run(PaymentsApi(parent.client().fresh()).myInvoices()));
  EXPECT_TRUE(family.contains(qs(bill["id"])));
  EXPECT_TRUE(std::any_of(family.begin(), family.end(), [](const QString &id) { return id.startsWith(u"CF-"_s); }));
  EXPECT_FALSE(idsOf(test::run(PaymentsApi(student.client().fresh()).myInvoices())).contains(qs(bill["id"])));
  const Json after = test::run(parent.client().fresh().get(figures));
  EXPECT_EQ(paise(after["billed"]), paise(before["billed"]) + 15000);
  EXPECT_EQ(after["invoices"].size(), before["invoices"].size() + 1);
  const Json order = test::run(parent.client().post(u"/api/payments/invoices/"_s + qs(bill["id"]) + u"/create-order"_s, Json::object()));
  EXPECT_EQ(order["amount"].get<qint64>(), 15000);

  // an open semester invoice: a tenth of what is owed off, then ₹100 more
  const std::vector<Json> all = rows(api, u"/api/payments/invoices?limit=500"_s);
  const auto open = std::find_if(all.begin(), all.end(), [](const Json &r) {
    return qs(r["id"]).startsWith(u"CF-"_s) && paise(r["amount"]) > paise(r["amount_paid"]);
  });
  ASSERT_NE(open, all.end());
  const Json inv = *open;
  const QString id = qs(inv["id"]);
  const qint64 owed = paise(inv["amount"]) - paise(inv["amount_paid"]), tenth = (owed + 5) / 10;
  PaymentsApi fees(api);
  const Json byPercent = test::run(fees.discountInvoice(id, Json{{"percent", 10}, {"reason", "Bulk discount"}}));
  EXPECT_EQ(paise(byPercent["amount"]), paise(inv["amount"]) - tenth);
  EXPECT_EQ(paise(byPercent["discount"]), paise(inv["discount"]) + tenth);
  test::run(fees.discountInvoice(id, Json{{"amount", 100}, {"reason", "Bulk discount"}}));
  const Json discounted = invoiceRow(api, ss(id));
  EXPECT_EQ(paise(discounted["amount"]), paise(inv["amount"]) - tenth - 10000);
  EXPECT_EQ(paise(discounted["discount"]), paise(inv["discount"]) + tenth + 10000);

  // cancelled: the list and the semester's billing read it so, and nothing more is asked on it
  const Json totals = test::run(api.fresh().get(u"/api/payments/summary"_s));
  test::run(fees.cancelInvoice(id));
  EXPECT_EQ(invoiceRow(api, ss(id))["status"], "cancelled");
  const QString batch = qs(test::run(api.fresh().get(u"/api/erp/students/"_s + qs(inv["student_id"])))["section_id"]);
  const QString semester = qs(inv["title"]).section(u' ', 1, 1);
  const Json billing =
      test::run(api.fresh().get(u"/api/payments/college-fees/billing?batch_id="_s + batch + u"&semester_no="_s + semester));
  // a cancelled bill asks for nothing: its semester is the student's to bill again
  for (const Json &s : billing["students"])
    if (s.contains("invoice")) EXPECT_NE(s["invoice"]["invoice_no"], inv["invoice_no"]) << billing.dump().substr(0, 400);
  const Json dues = test::run(api.fresh().get(u"/api/payments/college-fees/dues?batch_id="_s + batch));
  for (const Json &s : dues["students"])
    for (const Json &owes : s["semesters"]) EXPECT_NE(owes["invoice_no"], inv["invoice_no"]);
  const Json later = test::run(api.fresh().get(u"/api/payments/summary"_s));
  // what was paid on it stays billed and collected; only its unpaid rest leaves the figures
  EXPECT_EQ(paise(later["total_billed"]), paise(totals["total_billed"]) - (paise(discounted["amount"]) - paise(discounted["amount_paid"])));
  EXPECT_EQ(paise(later["total_collected"]), paise(totals["total_collected"]));
  EXPECT_EQ(paise(later["outstanding"]), paise(totals["outstanding"]) - (paise(discounted["amount"]) - paise(discounted["amount_paid"])));
  // the platform's list leaves it out, as it does a school's cancelled invoice
  Desk &platform = desk("superadmin");
  for (const Json &i : rows(platform.client(), u"/api/payments/invoices?limit=100&status_filter=cancelled"_s)) EXPECT_NE(i["id"], inv["id"]);
  EXPECT_EQ(failureOf(fees.discountInvoice(id, Json{{"percent", 5}})).status, 409);
  EXPECT_EQ(failureOf(api.post(u"/api/payments/invoices/"_s + id + u"/pay"_s, Json{{"amount", 10}, {"method", "cash"}})).status, 409);
  EXPECT_EQ(failureOf(fees.discountInvoice(u"CF-none"_s, Json{{"percent", 5}})).status, 404);
}

// A semester bill keeps its net as its amount and its concession as its discount, raised or
// seeded alike, and every figure reads it once: the billing rows, the list, the bill's document,
// the dues and Group Fees. A cancelled bill leaves its semester to be billed again; a paid one
// stays billed.
TEST_F(CollegeDeskE2e, ASemesterBillCarriesItsConcessionAndACancelledOneIsBilledAgain) {
  Desk &office = desk("college");
  ApiClient &api = office.client();
  auto *screen = office.open(new college_core::CollegeFeeBillingScreen);
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && screen->raiseButton()->isEnabled(); }));
  const QString batch = screen->picker()->batchId(), sem = QString::number(screen->picker()->semester().value_or(0));
  const QString billingPath = u"/api/payments/college-fees/billing?batch_id="_s + batch + u"&semester_no="_s + sem;
  const auto raise = [&] {
    auto raising = screen->raise();
    const auto confirm = [] {
      for (QWidget *w : QApplication::allWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == u"confirmDialog"_s) return d;
      return static_cast<QDialog *>(nullptr);
    };
    ASSERT_TRUE(waitUntil([&] { return confirm() != nullptr; }));
    confirm()->findChild<QPushButton *>(u"confirmOk"_s)->click();
    test::run(std::move(raising));
  };
  raise();
  EXPECT_TRUE(lastSnack().startsWith(u"6 invoices raised, "_s)) << lastSnack().toStdString();

  const Json billing = test::run(api.fresh().get(billingPath));
  EXPECT_EQ(billing["to_bill"], 0);
  qint64 concessions = 0;
  Json withConcession;
  for (const Json &row : billing["students"]) {
    SCOPED_TRACE(qs(row["name"]).toStdString());
    ASSERT_TRUE(row["invoice"].is_object());
    const Json listed = invoiceRow(api, row["invoice"]["invoice_no"]);
    EXPECT_EQ(paise(listed["amount"]), paise(row["net"]));
    EXPECT_EQ(paise(listed["discount"]), paise(row["concession"]));
    EXPECT_EQ(paise(row["gross"]), paise(row["net"]) + paise(row["concession"]));
    concessions += paise(row["concession"]);
    if (paise(row["concession"]) > 0 && listed["status"] != "paid" && withConcession.is_null()) withConcession = listed;
  }
  EXPECT_GT(concessions, 0);
  ASSERT_TRUE(withConcession.is_object());

  // its document takes the concession off once: the line's net, the concession beside it
  const QString id = qs(withConcession["id"]);
  const Json document = test::run(api.fresh().get(u"/api/payments/invoices/"_s + id + u"/document"_s));
  ASSERT_TRUE(document["lines"].is_array()) << document.dump().substr(0, 400);
  EXPECT_EQ(paise(document["lines"][0]["discount"]), paise(withConcession["discount"]));
  EXPECT_EQ(paise(document["lines"][0]["amount"]), paise(withConcession["amount"]));
  EXPECT_EQ(paise(document["balance"]), paise(withConcession["amount"]) - paise(withConcession["amount_paid"]));
  const auto duesOf = [&](const Json &name) {
    const Json dues = test::run(api.fresh().get(u"/api/payments/college-fees/dues?batch_id="_s + batch));
    for (const Json &s : dues["students"])
      if (s["name"] == name) return s["semesters"].value(sem.toStdString(), Json());
    return Json();
  };
  EXPECT_EQ(paise(duesOf(withConcession["student_name"])["billed"]), paise(withConcession["amount"]));

  // Group Fees: the college's concessions are its bills' discounts, and billed less collected is outstanding
  auto *group = office.open(new fees_extra::GroupFeesScreen);
  ASSERT_TRUE(waitUntil([&] { return !group->busy() && group->reply(); }));
  const Json campus = (*group->reply())["campuses"][0];
  const QString from = qs((*group->reply())["from"]), to = qs((*group->reply())["to"]);
  qint64 discounts = 0;
  for (const Json &r : rows(api, u"/api/payments/invoices?limit=500"_s)) {
    const QString day = qs(r["due_date"]).isEmpty() ? qs(r["created_at"]).left(10) : qs(r["due_date"]).left(10);
    if (qs(r["id"]).startsWith(u"CF-"_s) && r["status"] != "cancelled" && day >= from && day <= to) discounts += paise(r["discount"]);
  }
  EXPECT_GT(discounts, 0);
  EXPECT_EQ(paise(campus["concession"]), discounts);
  EXPECT_EQ(paise(campus["billed"]) - paise(campus["collected"]), paise(campus["outstanding"]));
  EXPECT_TRUE(shownTexts(group).contains(fees_extra::fxInr(campus["concession"]))) << shownTexts(group).join(u" | "_s).toStdString();

  // cancelled, the bill's semester is to bill again; a paid bill of the semester stays billed
  test::run(PaymentsApi(api).cancelInvoice(id));
  test::run(screen->reload());
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->raiseButton()->isEnabled(); }));
  EXPECT_EQ(screen->raiseButton()->text(), u"Raise 1 invoice"_s);
  const Json again = test::run(api.fresh().get(billingPath));
  EXPECT_EQ(again["to_bill"], 1);
  EXPECT_EQ(paise(again["total"]), paise(withConcession["amount"]));
  raise();
  EXPECT_TRUE(lastSnack().startsWith(u"1 invoice raised, "_s)) << lastSnack().toStdString();
  const Json rebilled = duesOf(withConcession["student_name"]);
  ASSERT_TRUE(rebilled.is_object());
  EXPECT_NE(rebilled["invoice_no"], withConcession["invoice_no"]);
  const Json fresh = invoiceRow(api, rebilled["invoice_no"]);
  EXPECT_EQ(paise(fresh["amount"]), paise(withConcession["amount"]));
  EXPECT_EQ(paise(fresh["discount"]), paise(withConcession["discount"]));
  EXPECT_EQ(test::run(api.fresh().get(billingPath))["to_bill"], 0);
}
