// The demo college's examiners and supplementary sittings against the stand-in: the seeded
// session's appointees, an outside examiner appointed through the sheet and then shown, a fee
// below zero refused by the service, and a sitting scheduled from the waiting courses that then
// lists with its registered students.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/college/college_core_module.h"
#include "features/college/college_examiner_sheets.h"
#include "features/college/college_examiners_screen.h"
#include "features/college/college_supplementary_screen.h"
#include "features/common/date_pick.h"
#include "features/common/snack.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class CollegeExamsE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    signIn("college", true);
    clearLastSnack();
  }
  void TearDown() override {
    datePickHooksForTest() = {};
    SignedInTest::TearDown();
  }
  template <typename S> S *open(const char *href) {
    auto *s = qobject_cast<S *>(college_core::buildModuleScreen(u"principal"_s, QString::fromLatin1(href)));
    if (!s) return nullptr;
    s->setParent(&window);
    s->resize(1280, 800);
    s->show();
    settled(s);
    return s;
  }
  static bool settled(LoadingScreen *s) {
    return waitUntil([&] { return s->state() != LoadingScreen::State::loading && !s->busy(); });
  }
  // Beside the demo's one failure of a published semester, which its sitting takes, a student of
  // the computing batch fails two courses of its last semester, and those results go out.
  struct Failed {
    QString batch, student;
    int semester = 0;
    QStringList courses;
  };
  Failed failTwoPublishedCourses() {
    ApiClient &api = app->session().client;
    Failed f;
    for (const Json &b : test::run(api.fresh().get(u"/api/erp/college/batches"_s)))
      if (qs(b["id"]).contains(u"bca"_s)) {
        f.batch = qs(b["id"]);
        f.semester = b["current_semester"].get<int>() - 1;
      }
    const Json sheet = test::run(api.fresh().get(u"/api/erp/college/batches/"_s + f.batch + u"/registrations?semester_no="_s +
                                                 QString::number(f.semester)));
    const Json &st = sheet["students"][1];
    f.student = qs(st["student_id"]);
    for (int k = 0; k < 2; ++k) {
      const Json &course = sheet["courses"][size_t(k)];
      f.courses << qs(course["id"]);
      Json entries = Json::array();
      for (const Json &comp : course["components"])
        entries.push_back(Json{{"registration_id", st["registrations"][course["id"].get<std::string>()]["id"]},
                               {"component_id", comp["id"]}, {"marks", 0}});
      test::run(api.put(u"/api/erp/college/courses/"_s + qs(course["id"]) + u"/marks"_s, Json{{"entries", entries}}));
    }
    const QString results = u"/api/erp/college/batches/"_s + f.batch + u"/results/"_s;
    test::run(api.post(results + u"process"_s, Json{{"semester_no", f.semester}}));
    test::run(api.post(results + u"publish"_s, Json{{"semester_no", f.semester}}));
    return f;
  }
  template <typename T> static T *shown(QWidget *in, const QString &name = {}) {
    for (T *w : in->findChildren<T *>(name))
      if (w->isVisible()) return w;
    return nullptr;
  }
};

} // namespace

TEST_F(CollegeExamsE2e, AnOutsideExaminerAppointedShowsOnTheCourse) {
  auto *s = open<college_core::CollegeExaminersScreen>("/college/examiners");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(s->session().startsWith(u"End-semester exams, "_s));
  ASSERT_TRUE(waitUntil([&] { return shownTexts(s).contains(u"Dr. Kavita Menon"_s); })) << shownTexts(s).join(u" | "_s).toStdString();
  QPushButton *add = nullptr;
  for (QPushButton *b : s->findChildren<QPushButton *>(u"addExaminer"_s))
    if (b->isVisible() && b->property("role") == u"moderator"_s && !add) add = b;
  ASSERT_TRUE(add);
  add->click();
  college_core::AppointExaminerSheet *sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = shown<college_core::AppointExaminerSheet>(s->window())) != nullptr; }));
  QTest::mouseClick(sheet->findChild<QPushButton *>(u"fromOutside"_s), Qt::LeftButton);
  sheet->nameField()->setText(u"Prof. Anil Joshi"_s);
  sheet->institutionField()->setText(u"Fergusson College"_s);
  sheet->feeField()->setText(u"1800"_s);
  ASSERT_TRUE(sheet->submitButton()->isEnabled());
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return lastSnack().startsWith(u"Prof. Anil Joshi appointed moderator for "_s); })) << lastSnack().toStdString();
  ASSERT_TRUE(settled(s));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(s).contains(u"Prof. Anil Joshi"_s); }));

  // the service refuses a fee below zero too
  Json body{{"session", ss(s->session())}, {"course_id", "x"}, {"role", "moderator"}, {"staff_id", nullptr},
            {"external", Json{{"name", "Someone"}}}, {"fee", -5}};
  EXPECT_GE(failureOf(app->session().client.post(u"/api/erp/college/examiners"_s, body)).status, 400);
}

TEST_F(CollegeExamsE2e, ASittingScheduledFromTheWaitingCoursesIsListedWithItsStudents) {
  failTwoPublishedCourses();
  auto *s = open<college_core::CollegeSupplementaryScreen>("/college/supplementary");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled) << shownTexts(s).join(u" | "_s).toStdString();
  const size_t before = s->sittings().size();
  EXPECT_GE(before, 1u); // the seeded sitting
  QPushButton *schedule = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (schedule = shown<QPushButton>(s, u"scheduleSitting"_s)) != nullptr; }))
      << shownTexts(s).join(u" | "_s).toStdString();
  schedule->click();
  college_core::ScheduleSittingSheet *sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = shown<college_core::ScheduleSittingSheet>(s->window())) != nullptr; }));
  const QDate day = QDate::currentDate().addDays(20);
  datePickHooksForTest().date = [day](const DatePickArgs &) { return std::optional<QDate>(day); };
  QTest::mouseClick(sheet->dateBox()->face(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return sheet->submitButton()->isEnabled(); }));
  sheet->venueField()->setText(u"Seminar Hall"_s);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return lastSnack().contains(u" scheduled; "_s); })) << lastSnack().toStdString();
  ASSERT_TRUE(settled(s));
  ASSERT_TRUE(waitUntil([&] { return s->sittings().size() == before + 1; }));
  EXPECT_TRUE(waitUntil([&] { return !shownTexts(s).filter(u" · Seminar Hall · "_s).isEmpty(); }));

  // an end before the start is refused by the service as well
  Json body{{"session", "Supplementary exams"}, {"course_id", college_core::at(s->sittings().front(), "course_id")},
            {"exam_date", ss(day.toString(Qt::ISODate))}, {"start_time", "13:00"}, {"end_time", "10:00"}, {"venue", nullptr}};
  EXPECT_EQ(failureOf(app->session().client.post(u"/api/erp/college/supplementary"_s, body)).status, 422);
}

TEST_F(CollegeExamsE2e, ASittingRegistersOnlyTheFailuresOfPublishedSemesters) {
  ApiClient &api = app->session().client;
  // the demo's seeded sitting is of the one course a student failed in a published semester, and
  // registers that student, whose card reads the failure as a backlog of that semester
  const std::vector<Json> sittings = ApiClient::items(test::run(api.fresh().get(u"/api/erp/college/supplementary"_s)));
  ASSERT_EQ(sittings.size(), 1u);
  const Json &seeded = sittings.front();
  EXPECT_EQ(seeded["registered"], 1) << seeded.dump();
  const std::vector<Json> waiting = ApiClient::items(test::run(api.fresh().get(u"/api/erp/college/supplementary/candidates"_s)));
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0]["course_id"], seeded["course_id"]);
  EXPECT_EQ(waiting[0]["outstanding"], 0);
  EXPECT_EQ(waiting[0]["semester_no"], 1);
  // one student's grade card reads it outstanding, from the first semester
  QString failed;
  for (const Json &b : test::run(api.fresh().get(u"/api/erp/college/batches"_s))) {
    const Json batch = test::run(api.fresh().get(u"/api/erp/college/batches/"_s + qs(b["id"])));
    for (const Json &st : batch["students"]) {
      const Json card = test::run(api.fresh().get(u"/api/erp/college/students/"_s + qs(st["student_id"]) + u"/record"_s));
      for (const Json &backlog : card["backlogs"])
        if (backlog["course_id"] == seeded["course_id"]) {
          EXPECT_TRUE(failed.isEmpty()) << "one student has it outstanding";
          EXPECT_EQ(backlog["semester_no"], 1);
          failed = qs(st["student_id"]);
        }
    }
  }
  EXPECT_FALSE(failed.isEmpty());

  const Failed f = failTwoPublishedCourses();
  // the computing batch's semester now under way is worked out but not published: its failures wait
  const Json now = test::run(api.fresh().get(u"/api/erp/college/batches/"_s + f.batch + u"/results?semester_no="_s +
                                             QString::number(f.semester + 1)));
  QSet<QString> unpublished;
  for (const Json &st : now["students"])
    for (const Json &c : st["courses"])
      if (c.contains("result") && c["result"].is_object() && c["result"]["passed"] == false) unpublished.insert(qs(c["course_id"]));
  ASSERT_FALSE(unpublished.isEmpty()) << now.dump();
  for (const Json &sit : ApiClient::items(test::run(api.fresh().get(u"/api/erp/college/supplementary"_s)))) {
    EXPECT_FALSE(unpublished.contains(qs(sit["course_id"]))) << sit.dump();
  }
  // a sitting of an unpublished failure registers nobody; one of the published failure registers its student
  const QString day = QDate::currentDate().addDays(20).toString(Qt::ISODate);
  const auto schedule = [&](const QString &course) {
    return test::run(api.post(u"/api/erp/college/supplementary"_s,
                              Json{{"session", "Supplementary exams"}, {"course_id", ss(course)}, {"exam_date", ss(day)},
                                   {"start_time", "10:00"}, {"end_time", "13:00"}, {"venue", nullptr}}));
  };
  EXPECT_EQ(schedule(*unpublished.begin())["registered"], 0);
  QSet<QString> taken;
  for (const Json &sit : ApiClient::items(test::run(api.fresh().get(u"/api/erp/college/supplementary"_s)))) taken.insert(qs(sit["course_id"]));
  // the demo's own sitting took its seeded failure; the two failures just published still wait for one
  ASSERT_FALSE(taken.contains(f.courses[0]));
  ASSERT_FALSE(taken.contains(f.courses[1]));
  EXPECT_EQ(schedule(f.courses[1])["registered"], 1);
}
