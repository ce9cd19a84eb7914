// The office's attendance desk against the stand-in: a day is corrected and logged, a card
// marks its student present, a period is marked and shows in the subject-wise report, and a
// teacher sees their own periods.
#include "core/app_state.h"
#include "core/values/field_read.h"
#include "e2e/standin_fixture.h"
#include "features/attendance/ae_common.h"
#include "features/attendance/attendance_exams_module.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_correction_screen.h"
#include "features/attendance/period_attendance_screen.h"
#include "features/attendance/smart_card_screen.h"
#include "features/attendance/subject_attendance_screen.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::attendance;

namespace {

struct Desk {
  MemorySecureStorage storage;
  QTemporaryDir folder;
  AppState app;
  QWidget window;
  explicit Desk(quint16 port)
      : app({std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port), &storage, folder.path()}) {
    auto *scope = new AppScope;
    // The scope holds plain pointers into app, and show() puts screens under the window that
    // carries it.
    scope->session = &app.session();
    scope->identity = &app.identity();
    scope->outbox = &app.outbox();
    scope->attach(&window);
    window.resize(1100, 900);
  }
  bool signIn(const char *role) {
    test::run(app.session().loginWithEmail(demoEmail(role), demoPassword(), true));
    // A login can end without an error and still not be ready, so the stage decides.
    return app.session().stage() == SessionStage::ready;
  }
  template <typename W> W *show(W *w) {
    w->setParent(&window);
    w->resize(window.size());
    window.show();
    w->show();
    return w;
  }
};

// Twenty seconds is the limit, not a pause: the wait ends as soon as the condition holds.
bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 20000); }

// The latest day before today with lessons (not a Sunday).
QDate lessonDay() {
  // On a Monday this starts at Sunday and steps back to Saturday; on a Tuesday it stays at Monday.
  QDate d = QDate::currentDate().addDays(-1);
  while (d.dayOfWeek() == Qt::Sunday) d = d.addDays(-1);
  return d;
}

} // namespace

class AttendanceDeskE2e : public StandinTest {};

// The steps build on one another: the corrected pupil is the one whose card is scanned, and the
// section chosen first is used again for the period and the report.
TEST_F(AttendanceDeskE2e, CorrectCardPeriodAndSubjectReport) {
  Desk desk(standin.port());
  ASSERT_TRUE(desk.signIn("principal"));
  enterDemoSchool("principal");

  // a student's day is corrected and the correction logged
  auto *correction = desk.show(new AttendanceCorrectionScreen);
  ASSERT_TRUE(waitFor([&] { return !correction->busy() && !correction->sectionChoices().empty(); }));
  const QString section = correction->sectionChoices().front().id;
  correction->chooseSection(section);
  ASSERT_TRUE(waitFor([&] { return !correction->students().empty(); }));
  const StudentRecord pupil = correction->students().front();
  correction->choosePerson(pupil.id);
  // The day's mark must have been read, because the new status is chosen to differ from it.
  ASSERT_TRUE(waitFor([&] { return correction->markRead() == MarkRead::read; }));
  // Whatever the seed holds, this is a real change: late becomes absent, and anything else becomes
  // late. It also leaves the pupil not present, so the card scan below has something to alter.
  const QString to = correction->current() == u"late" ? u"absent"_s : u"late"_s;
  correction->chooseStatus(to);
  correction->reasonField()->setText(u"Came in with a gate slip"_s);
  test::run(correction->submit());
  ASSERT_TRUE(waitFor([&] { return correction->current() == to; })) << lastSnack().toStdString();
  // The log fills separately from the mark, and its first row is expected to be the new
  // correction.
  ASSERT_TRUE(waitFor([&] {
    return !correction->logRows().empty() && fieldText(recordData(correction->logRows().front()), "reason") == u"Came in with a gate slip";
  }));

  // the pupil's card marks them present at once
  auto *cards = desk.show(new SmartCardAttendanceScreen);
  cards->setScanner(true);
  const QString card = pupil.prof("smartCard");
  ASSERT_FALSE(card.isEmpty());
  // The number is typed in lower case to show that letter case does not matter, and Return ends it
  // as a scanner would.
  QTest::keyClicks(cards->field(), card.toLower());
  QTest::keyClick(cards->field(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return cards->idle() && cards->shown(); }));
  EXPECT_EQ(cards->shown()->result, CardScan::Result::marked) << cards->resultText()->text().toStdString();
  // Stays false if the day's list holds no row for the pupil, so a mark that was never stored
  // fails too.
  bool present = false;
  for (const Json &r : ApiClient::items(test::run(client->get(u"/api/erp/attendance?date="_s + ymd(QDate::currentDate()) +
                                                              u"&person_type=student&limit=5000"_s))))
    if (fieldText(r, "person_id") == pupil.id) present = fieldText(r, "status") == u"present";
  EXPECT_TRUE(present);

  // a period of the section is marked for a lesson day
  auto *periods = desk.show(new PeriodAttendanceScreen(false));
  ASSERT_TRUE(waitFor([&] { return !periods->sectionChoices().empty(); }));
  periods->chooseSection(section);
  periods->setDay(lessonDay());
  ASSERT_TRUE(waitFor([&] { return periods->periods() && !periods->periods()->empty(); }));
  // A copy, because the list is read again after saving while the subject is still needed for the
  // message and the report.
  const Json first = periods->periods()->front();
  test::run(periods->open(first));
  ASSERT_TRUE(periods->sheet());
  const Json students = (*periods->sheet())["students"];
  ASSERT_FALSE(students.empty());
  // Everyone is set present first and one pupil changed afterwards; the other way round would wipe
  // out the absence. With 30 pupils the message reads 29 present, 0 late, 1 absent.
  periods->allPresent();
  const QString away = fieldText(students[0], "student_id");
  periods->setMark(away, u"absent"_s);
  test::run(periods->save());
  EXPECT_EQ(periods->message(), u"Saved "_s + fieldText(first, "subject") + u": "_s + QString::number(students.size() - 1) +
                                    u" present, 0 late, 1 absent"_s);
  ASSERT_TRUE(waitFor([&] { return !periods->busy() && periods->periods() && !periods->periods()->empty(); }));
  // An absent pupil counts as marked, so with 30 pupils the period shows 30 of 30.
  EXPECT_EQ(periodMarkedText(periods->periods()->front()), u"Marked ("_s + QString::number(students.size()) + u" of "_s +
                                                               QString::number(students.size()) + u")"_s);

  // the subject-wise report of the section holds that period
  auto *report = desk.show(new SubjectAttendanceScreen);
  ASSERT_TRUE(waitFor([&] { return !report->sectionChoices().empty(); }));
  report->chooseSection(section);
  ASSERT_TRUE(waitFor([&] { return !report->busy() && report->report(); }));
  // One copy is kept so that both iterators in the search below belong to the same object.
  const Json r = *report->report();
  ASSERT_FALSE(r["students"].empty());
  EXPECT_NE(std::find(r["subjects"].begin(), r["subjects"].end(), first["subject"]), r["subjects"].end());
}

TEST_F(AttendanceDeskE2e, ATeacherSeesTheirOwnPeriods) {
  Desk desk(standin.port());
  ASSERT_TRUE(desk.signIn("teacher"));
  // The screen is built through the module's route for a teacher, not by its constructor, so that
  // the route's choice of own periods is tested. No section is chosen: the periods come from the
  // teacher.
  auto *screen = desk.show(static_cast<PeriodAttendanceScreen *>(buildModuleScreen(u"teacher"_s, u"/attendance/periods"_s)));
  ASSERT_TRUE(screen->mine());
  screen->setDay(lessonDay());
  ASSERT_TRUE(waitFor([&] { return screen->periods() && !screen->periods()->empty(); }));
  const Json first = screen->periods()->front();
  test::run(screen->open(first));
  ASSERT_TRUE(screen->sheet());
  EXPECT_TRUE(screen->saveButton()->isEnabled());
}

// A pupil who left after the screen loaded: her correction is not kept, the screen says in a
// sentence that nothing changed and logs nothing; her card says she left and marks nothing.
TEST_F(AttendanceDeskE2e, ADepartedPupilsCorrectionAndCardChangeNothing) {
  Desk desk(standin.port());
  ASSERT_TRUE(desk.signIn("principal"));
  enterDemoSchool("principal");
  auto *correction = desk.show(new AttendanceCorrectionScreen);
  ASSERT_TRUE(waitFor([&] { return !correction->busy() && !correction->sectionChoices().empty(); }));
  correction->chooseSection(correction->sectionChoices().front().id);
  // Two pupils are needed because the second is the one who leaves.
  ASSERT_TRUE(waitFor([&] { return correction->students().size() >= 2; }));
  const StudentRecord pupil = correction->students()[1];
  const QString day = ymd(QDate::currentDate());
  // a mark of hers from when she attended
  test::run(client->post(u"/api/erp/attendance/bulk"_s,
                         Json{{"records", Json::array({Json{{"person_type", "student"}, {"person_id", ss(pupil.id)},
                                                            {"section_id", pupil.sectionId ? Json(ss(*pupil.sectionId)) : Json()},
                                                            {"date", ss(day)}, {"status", "present"}}})}}));
  ASSERT_TRUE(waitFor([&] { return !correction->busy(); }));
  // The log's length before the attempt, compared with its length afterwards.
  const qsizetype logged = qsizetype(correction->logRows().size());
  // Deleted behind the screen's back: its list was loaded earlier and still offers her, which is
  // the case being tested.
  test::run(client->del(u"/api/erp/students/"_s + pupil.id));

  correction->choosePerson(pupil.id);
  ASSERT_TRUE(waitFor([&] { return correction->markRead() == MarkRead::read; }));
  // Her earlier mark is still read after she left, so absent is a real change to ask for.
  ASSERT_EQ(correction->current(), u"present"_s);
  correction->chooseStatus(u"absent"_s);
  correction->reasonField()->setText(u"Was at the doctor's"_s);
  test::run(correction->submit());
  const QString nothing = u"Nothing was changed: "_s + pupil.name() + u" has left the school, so the mark for "_s + day + u" was not saved."_s;
  EXPECT_EQ(lastSnack(), nothing);
  // The log is read again explicitly, so the count compared is the server's and not one left from
  // before.
  test::run(correction->loadLog());
  EXPECT_EQ(qsizetype(correction->logRows().size()), logged) << "a change that was not made was logged";
  // Starts false, so a mark that vanished fails the check just as a changed one does.
  bool stillPresent = false;
  for (const Json &r : ApiClient::items(test::run(client->get(u"/api/erp/attendance?date="_s + day + u"&person_type=student&limit=5000"_s))))
    if (fieldText(r, "person_id") == pupil.id) stillPresent = fieldText(r, "status") == u"present";
  EXPECT_TRUE(stillPresent);

  // her card finds her and says she left, marking nothing
  auto *cards = desk.show(new SmartCardAttendanceScreen);
  cards->setScanner(true);
  const QString card = pupil.prof("smartCard");
  ASSERT_FALSE(card.isEmpty());
  QTest::keyClicks(cards->field(), card);
  QTest::keyClick(cards->field(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return cards->idle() && cards->shown(); }));
  // The card still finds her by number, but the result is left and not marked.
  EXPECT_EQ(cards->shown()->result, CardScan::Result::left);
  const QString left = pupil.name() + u" ("_s + pupil.admissionNo + u") has left the school — not marked"_s;
  // Only the beginning is compared, so the screen may add more after it.
  EXPECT_TRUE(cards->resultText()->text().startsWith(left))
      << cards->resultText()->text().toStdString();
}
