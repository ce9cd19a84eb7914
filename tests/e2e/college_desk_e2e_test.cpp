// The school's screens used by the demo college: the principal's daily register of a batch, read
// back by the register and by the student; a family paying a semester invoice online; a cheque,
// a refund, a late fee and a reminder on one, each reaching the college's billing and books; the
// budget page of a college that has set no budget yet; the college's subjects opening on their
// lessons and assignments for its student and teacher, the teacher's subjects as its week gives
// them, and a batch's ratings.
#include "core/api/erp_api.h"
#include "core/api/lms_api.h"
#include "core/api/payments_api.h"
#include "e2e/desk_client.h"
#include "e2e/screen_waits.h"
#include "features/attendance/mark_attendance_screen.h"
#include "features/attendance/register_models.h"
#include "features/common/snack.h"
#include "features/courses/my_courses_screen.h"
#include "features/fees/finance_budget_screen.h"
#include "features/teacher/my_subjects_screen.h"
#include "features/teacher/student_assessment_screen.h"

#include <QTest>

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
  clearLastSnack();
  test::run(reg->save());
  EXPECT_EQ(lastSnack(), u"Attendance saved for "_s + reg->sectionLabel()) << lastSnack().toStdString();

  // the register of that day reads her absent, everyone else present
  auto *again = office.open(new attendance::MarkAttendanceScreen);
  ASSERT_TRUE(loaded(again));
  again->choose(batch);
  again->setDate(QDate::fromString(day, Qt::ISODate));
  ASSERT_TRUE(loaded(again));
  for (const StudentRecord &s : again->model()->students())
    EXPECT_EQ(again->model()->markOf(s.id), s.id == me ? attendance::Mark::absent : attendance::Mark::present) << s.id.toStdString();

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
  const Json paid = test::run(parent.client().post(
      path + u"/verify"_s, Json{{"order_id", order["order_id"]}, {"payment_id", ss(u"sim_"_s + qs(order["order_id"]))}}));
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
  EXPECT_EQ(paise(document["fine"]), 250000);
  EXPECT_EQ(paise(document["balance"]), 250000);

  // reminders: the family with an account is reached, a paid invoice is not
  const auto paidOne = std::find_if(all.begin(), all.end(), [&](const Json &r) {
    return family.contains(qs(r["id"])) && r["id"] != inv["id"] && r["status"] == "paid";
  });
  struct Reminder {
    Json ids;
    qint64 sent;
  };
  for (const Reminder &c : {Reminder{Json::array({ss(id)}), 1}, Reminder{Json::array({(*unreached)["id"]}), 0},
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
}
