// Schedule publication: its paper lines, and the state card that follows the exam's switches.
#include "features/common/common_fixture.h"
#include "features/exams/publish_schedule_screen.h"
#include "support/json_literal.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Checks how a paper is put into words and how the publication card follows the chosen exam. The
// line functions are tested alone on small JSON objects, where a missing, null or empty field must
// leave no stray separator. The screen test then picks class, section and exam in that order, as
// each choice depends on the one before, and looks at the papers, the state label and the button.
// Moving on to a second exam shows that the card is built anew.
TEST(ScheduleLines, PartsThatAreThere) {
  struct Case {
    const char *paper, *detail, *marks;
  };
  // An end time without a start stands alone, with no dash before it: "12:00". In the marks, the
  // slash appears only when there are pass marks, so 25 and 9 give "25 / 9" and 80 alone gives
  // "80".
  const Case cases[] = {
      {R"({"paper_date": "2027-01-18", "start_time": "09:30", "end_time": "10:30", "room": "105", "max_marks": 25,
           "pass_marks": 9})",
       "2027-01-18 · 09:30–10:30 · Room 105", "25 / 9"},
      {R"({"paper_date": "2027-01-18", "start_time": "09:30", "max_marks": 80})", "2027-01-18 · 09:30", "80"},
      {R"({"room": "", "end_time": "12:00", "pass_marks": null})", "12:00", ""},
      {R"({})", "", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(schedulePaperDetail(J(c.paper)), QString::fromUtf8(c.detail)) << c.paper;
    EXPECT_EQ(schedulePaperMarks(J(c.paper)), QString::fromUtf8(c.marks)) << c.paper;
  }
}

TEST(ScheduleState, ResultsOutKeepTheSchedulePublic) {
  ScopedWindow sw;
  sw.signIn(1);
  auto base = sw.fake->handler;
  sw.fake->handler = [base](const HttpRequest &r) -> test::Scripted {
    const QString path = test::FakeTransport::pathOf(r);
    if (path.startsWith(u"/api/erp/classes"_s)) return {200, R"({"items": [{"id": "c1", "name": "Class 1"}]})"};
    if (path.startsWith(u"/api/erp/sections"_s)) return {200, R"({"items": [{"id": "sA", "class_id": "c1", "name": "A"}]})"};
    // The question mark keeps this to the exam list; without it the prefix would also catch the
    // papers of e1 and e2 below.
    if (path.startsWith(u"/api/erp/exams?"_s))
      return {200, R"({"items": [{"id": "e1", "name": "Final", "schedule_published_at": "2027-01-02T03:00:00Z",
                                  "result_status": "published"},
                                 {"id": "e2", "name": "Draft one", "schedule_published_at": ""}]})"};
    // Sent as B, C, A. A and B share a day, so the start time puts 09:00 before 11:00, and C,
    // which has no date, goes last.
    if (path == u"/api/erp/exams/e1/papers"_s)
      return {200, R"({"items": [{"subject_name": "B", "paper_date": "2027-01-03", "start_time": "11:00"},
                                 {"subject_name": "C"},
                                 {"subject_name": "A", "paper_date": "2027-01-03", "start_time": "09:00"}]})"};
    if (path == u"/api/erp/exams/e2/papers"_s) return {200, R"({"items": []})"};
    return base(r);
  };
  auto *screen = new PublishScheduleScreen;
  screen->setParent(&sw.window);
  sw.window.show();
  screen->show();
  settle(40);
  screen->pickClass(u"c1"_s);
  screen->pickSection(u"sA"_s);
  settle(40);
  screen->pickExam(u"e1"_s);
  settle(40);
  // Carries out deletions that are still waiting from deleteLater, so findChild cannot return a
  // widget of the card that was replaced.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QStringList order;
  for (const Json &p : screen->papers()) order << QString::fromStdString(p["subject_name"].get<std::string>());
  EXPECT_EQ(order, (QStringList{u"A"_s, u"B"_s, u"C"_s}));
  auto *button = screen->findChild<QPushButton *>(u"unpublishSchedule"_s);
  ASSERT_TRUE(button);
  // The button keeps the name it has for withdrawing a schedule, but is disabled and gives the
  // reason as its text: published results hold the schedule public.
  EXPECT_EQ(button->text(), u"Results are out — the schedule stays public"_s);
  EXPECT_FALSE(button->isEnabled());
  // The stored time is cut to its day.
  EXPECT_EQ(screen->findChild<QLabel *>(u"scheduleState"_s)->text(), u"Published · 2027-01-02"_s);

  screen->pickExam(u"e2"_s); // an empty publication time is a draft; no papers, nothing to publish
  settle(40);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A draft has a button with another name, so finding it shows that the state has changed. It
  // stays disabled because e2 has no papers.
  auto *publish = screen->findChild<QPushButton *>(u"publishSchedule"_s);
  ASSERT_TRUE(publish);
  EXPECT_FALSE(publish->isEnabled());
}

} // namespace
} // namespace kavrel::exams
