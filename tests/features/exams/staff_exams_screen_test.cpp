// The teacher's exam desk, its schedule form and the class teacher's report cards on a
// scripted service.
#include "core/values/clock.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/exams/schedule_exam_form.h"
#include "features/exams/staff_exams_screen.h"
#include "features/exams/teacher_report_cards_screen.h"
#include "support/json_literal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// The service is a table from method and path to a status and a body. SetUp fills it for teacher
// t1, and a test replaces entries before it shows a widget, or between two tries.
struct Desk : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  QHash<QString, std::pair<int, Json>> answers;

  void SetUp() override {
    clearLastSnack();
    // The day is fixed at 10 March 2026, which puts e1 (2 to 4 March) in the past and e2 (20
    // March) ahead. The clock is shared by the whole program, so TearDown has to reset it.
    Clock::setForTest(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    sw.signIn(1, "teacher");
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      // Since the query is not part of the key, a filtered read gets the full list too. The exam
      // called Not mine therefore reaches the screen, which has to leave it out itself.
      const QString key = QString::fromLatin1(r.method) + u' ' + r.url.path(); // queries aside
      // The table is looked up when a request arrives, so an entry changed after the widget is
      // shown counts from the next request on.
      if (answers.contains(key)) return {answers[key].first, QByteArray::fromStdString(answers[key].second.dump())};
      return base(r);
    };
    answers[u"GET /api/erp/classes"_s] = {200, J(R"({"items": [{"id": "c5", "name": "Class 5"}, {"id": "c6", "name": "Class 6"}]})")};
    // Section 6B names t1 as its class teacher. 5A has no class teacher here and becomes the
    // teacher's own only through the timetable, and 5B through neither.
    answers[u"GET /api/erp/sections"_s] = {200, J(R"({"items": [{"id": "5A", "class_id": "c5", "name": "A"},
        {"id": "5B", "class_id": "c5", "name": "B"}, {"id": "6B", "class_id": "c6", "name": "B", "class_teacher_id": "t1"}]})")};
    answers[u"GET /api/erp/staff/me"_s] = {200, J(R"({"id": "t1", "first_name": "Meera", "employee_no": "E1"})")};
    answers[u"GET /api/erp/timetable"_s] = {200, J(R"({"items": [{"section_id": "5A"}]})")};
    answers[u"GET /api/erp/exams"_s] = {200, J(R"({"items": [
        {"id": "e1", "name": "Unit Test 1", "section_id": "5A", "start_date": "2026-03-02", "end_date": "2026-03-04",
         "exam_type": "unit_test", "result_status": "published", "coordinator_id": "t1"},
        {"id": "e2", "name": "Science Fair", "class_id": "c6", "start_date": "2026-03-20", "exam_type": "other"},
        {"id": "e3", "name": "Not mine", "section_id": "5B", "start_date": "2026-03-12"}]})")};
    answers[u"GET /api/lms/exams"_s] = {200, J(R"({"items": []})")};
    answers[u"GET /api/erp/subjects"_s] = {200, J(R"({"items": []})")};
  }
  void TearDown() override { Clock::setForTest({}); }
  // setParent hides a widget, so show has to come after it. The window then owns the widget, and
  // the tests do not delete what they get back.
  template <typename W> W *show(W *w) {
    w->setParent(&sw.window);
    w->resize(1280, 800);
    sw.window.show();
    w->show();
    settle(60);
    return w;
  }
};

TEST_F(Desk, ShowsTheExamsOfOwnSectionsWithTheirStatus) {
  auto *desk = show(new StaffExamsScreen);
  ASSERT_FALSE(desk->busy());
  ASSERT_FALSE(desk->error());
  ASSERT_EQ(desk->ownSections().size(), 2u); // 5A by the timetable, 6B as class teacher
  QStringList titles, chips;
  for (auto *row : desk->findChildren<PlatformRow *>(u"staffExamRow"_s)) titles << row->titleLabel()->text();
  // e2 has a class but no section, so it is listed under the class name. It belongs here because
  // 6B is a section of c6.
  EXPECT_EQ(titles, (QStringList{u"Unit Test 1 · 5-A"_s, u"Science Fair · Class 6"_s}));
  desk->setTile(academic::ExamTile::upcoming);
  EXPECT_EQ(desk->shown().size(), 1u);
  // The type is applied on top of the tile. The one upcoming exam has the type other, so nothing
  // is left and a single placeholder row takes its place.
  desk->setType(u"final"_s);
  ASSERT_EQ(desk->findChildren<PlatformRow *>(u"staffExamEmpty"_s).size(), 1);
  EXPECT_EQ(desk->findChildren<PlatformRow *>(u"staffExamEmpty"_s)[0]->titleLabel()->text(), u"Nothing matches"_s);
}

TEST_F(Desk, AFailedReadShowsTheSentenceAndKeepsTheAddButton) {
  // One failed read is enough to fail the desk, although the other answers are still good.
  answers[u"GET /api/erp/sections"_s] = {500, J(R"({"detail": "down"})")};
  auto *desk = show(new StaffExamsScreen);
  EXPECT_EQ(desk->error(), u"Could not load the exams."_s);
  // The placeholder is a PlatformRow as well, so a failed desk shows neither exams nor the line
  // for an empty result.
  EXPECT_TRUE(desk->findChildren<PlatformRow *>().isEmpty());
  EXPECT_NE(desk->scaffold()->addButton(), nullptr);
}

TEST_F(Desk, ScheduleFormSendsTheTeachersExamForTheFirstSection) {
  answers[u"POST /api/erp/exams"_s] = {201, J(R"({"id": "new1", "name": "Unit Test 2"})")};
  answers[u"GET /api/erp/grading-schemes"_s] = {200, J(R"({"items": []})")};
  // The arguments are the sections, their labels by id and the id that is sent as coordinator. The
  // first section is chosen from the start.
  auto *form = show(new ScheduleExamForm({J(R"({"id": "5A", "name": "A"})"), J(R"({"id": "6B", "name": "B"})")},
                                         {{u"5A"_s, u"5-A"_s}}, u"t1"_s));
  EXPECT_EQ(form->sectionId(), u"5A"_s);
  form->save();
  settle(20);
  EXPECT_EQ(lastSnack(), u"Give the exam a name."_s);
  form->nameField()->setText(u"  Unit Test 2 "_s);
  // The end lies one day before the start, so the save is refused. endEarliest then gives the
  // chosen start as the earliest end.
  form->start = u"2026-03-12"_s;
  form->end = u"2026-03-11"_s;
  form->save();
  settle(20);
  EXPECT_EQ(lastSnack(), u"The end date can't be before the start date."_s);
  EXPECT_EQ(form->endEarliest(), u"2026-03-12"_s);
  // Dates are optional: with both cleared the save goes through, and the body below has no date
  // keys.
  form->start.clear();
  form->end.clear();
  std::optional<Json> created;
  QObject::connect(form, &ScheduleExamForm::created, [&](Json e) { created = e; });
  form->save();
  settle(60);
  EXPECT_EQ(lastSnack(), u"Exam scheduled — add its papers, then publish the datesheet to tell the class"_s);
  Json sent;
  // The whole body is compared, so an extra key would fail as well. The name is trimmed, the type
  // and the term are the form's starting values, and t1 comes from the constructor.
  for (const auto &r : sw.fake->requests)
    if (r.method == "POST" && r.url.path() == u"/api/erp/exams") sent = test::FakeTransport::bodyOf(r);
  EXPECT_EQ(sent, J(R"({"section_id": "5A", "name": "Unit Test 2", "exam_type": "unit_test", "exam_term": "Term 1",
                       "description": "", "coordinator_id": "t1"})"));
  ASSERT_TRUE(created);
  EXPECT_EQ((*created)["id"], Json("new1"));
}

TEST_F(Desk, ScheduleFormWithoutSectionsAsksForOne) {
  auto *form = show(new ScheduleExamForm({}, {}, std::nullopt));
  // The name is checked too, as the test above shows. Filling it in leaves the missing section as
  // the reason for the refusal.
  form->nameField()->setText(u"Quiz"_s);
  form->save();
  settle(20);
  EXPECT_EQ(lastSnack(), u"Pick a class & section."_s);
}

TEST_F(Desk, ReportCardsOfTheOnlySectionLoadAtOnceAndRetryAfterAFailure) {
  // The failure has to be in place before the screen is shown, because with one section the read
  // starts without a choice.
  answers[u"GET /api/erp/report-cards/section/5A"_s] = {500, J(R"({"detail": "Cards are being worked out"})")};
  auto *cards = show(new TeacherReportCardsScreen({{u"5A"_s, u"5-A"_s}}));
  // The service's own detail is shown here, unlike the exam desk, which puts a fixed sentence in
  // its place.
  EXPECT_EQ(cards->error(), u"Cards are being worked out"_s);
  // the load screen's failure, with the screen's own retry line
  EXPECT_EQ(cards->state(), LoadingScreen::State::error);
  auto *retry = cards->findChild<QPushButton *>(u"retry"_s);
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->text(), u"Try again"_s);
  EXPECT_TRUE(retry->isVisibleTo(cards));
  answers[u"GET /api/erp/report-cards/section/5A"_s] = {
      200, J(R"({"section_id": "5A", "class_label": "Class 5 · A", "term": "Term 1", "published_at": "not a time",
                 "exams": ["Unit Test 1"], "held_back": ["Half Yearly"], "cards": [{"student_id": "s1", "student_name": "Asha"}]})")};
  retry->click();
  settle(60);
  ASSERT_TRUE(cards->ready());
  // The release time cannot be read, so no day follows the words, but the cards still count as
  // released.
  EXPECT_EQ(cards->findChild<KvChip *>(u"teacherCardsRelease"_s)->label(), u"Released to families "_s);
  auto *print = cards->findChild<QPushButton *>(u"printTeacherCards"_s);
  ASSERT_NE(print, nullptr);
  // The only card has no subjects, so the button is disabled and its own text gives the reason.
  EXPECT_EQ(print->text(), u"No released results on these cards yet"_s);
  EXPECT_FALSE(print->isEnabled());
  // Only the month and year are compared. 04:30 UTC on 5 March can still be 4 March in zones west
  // of Greenwich, but the month is March everywhere.
  EXPECT_EQ(TeacherReportCardsScreen::releaseDay(u"2026-03-05T04:30:00Z"_s).right(8), u"Mar 2026"_s);
}

TEST_F(Desk, ReportCardsWithoutSectionsShowOnlyTheNote) {
  auto *cards = show(new TeacherReportCardsScreen({}));
  EXPECT_EQ(cards->findChild<KvPicker *>(), nullptr);
  EXPECT_EQ(cards->state(), LoadingScreen::State::empty);
  EXPECT_EQ(cards->findChild<QLabel *>(u"loadEmptyText"_s)->text(),
            u"No classes assigned yet. Report cards show here for the sections you teach."_s);
  // An empty list must not lead to a read without a section, so the recorded requests are checked
  // as well as the note.
  for (const auto &r : sw.fake->requests) EXPECT_FALSE(r.url.path().startsWith(u"/api/erp/report-cards"_s));
}

} // namespace
} // namespace kavrel::exams
