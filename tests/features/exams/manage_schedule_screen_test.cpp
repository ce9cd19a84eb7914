// The section exam schedule: the bodies it sends per section, its cards' detail line, and the
// section date-sheet editor, which leaves rows without a subject out and never saves over
// papers it could not read.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/exams/exam_sheet.h"
#include "features/exams/manage_schedule_screen.h"
#include "features/exams/section_datesheet_screen.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

Json J(const char *text) { return Json::parse(text); }

TEST(SectionSchedule, BodiesDetailAndDatesheetBody) {
  const auto bodies = examCreateBodies(u"Unit Test 1"_s, u"unit_test"_s, u"Term 1"_s, QString(), QString(), u"2027-01-20"_s,
                                       {u"s1"_s, u"s2"_s}, {{u"s1"_s, 31}});
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0].dump(), J(R"({"name": "Unit Test 1", "exam_type": "unit_test", "exam_term": "Term 1",
    "subject_scope": "All Subjects", "end_date": "2027-01-20", "section_id": "s1", "total_students": 31})").dump());
  EXPECT_EQ(bodies[1]["total_students"], Json(0));
  EXPECT_FALSE(bodies[1].contains("start_date"));
  EXPECT_TRUE(examCreateBodies(u"X"_s, u"other"_s, u"Annual"_s, u"Maths"_s, {}, {}, {}, {}).empty());

  EXPECT_EQ(scheduleExamDetail(J(R"({"exam_type": "mid_term", "start_date": "2027-01-18", "end_date": "2027-01-23",
    "paper_count": 1})")), u"Mid Term  ·  2027-01-18 → 2027-01-23  ·  1 paper"_s);
  EXPECT_EQ(scheduleExamDetail(J(R"({"exam_type": "weekly", "start_date": "2027-01-18", "paper_count": 0})")),
            u"weekly  ·  2027-01-18 →   ·  0 papers"_s);
  EXPECT_EQ(scheduleExamDetail(J(R"({"name": "x"})")), QString());

  Json withSubject = newSectionPaperRow();
  withSubject["subject_id"] = "m1";
  withSubject["pass_marks"] = "abc";
  withSubject["room"] = "";
  Json typed = sectionPaperRow(J(R"({"id": 7, "subject_id": 3, "subject": "Hindi", "paper_date": "2027-01-18T00:00:00",
    "start_time": "9:30", "max_marks": "80", "pass_marks": 27})"));
  EXPECT_EQ(typed["subject"], Json("Hindi"));
  EXPECT_FALSE(typed.contains("id"));
  typed["max_marks"] = "eighty";
  EXPECT_EQ(sectionDatesheetBody({withSubject, newSectionPaperRow(), typed}),
            J(R"([{"subject_id": "m1", "max_marks": 100, "pass_marks": null},
                  {"subject_id": "3", "paper_date": "2027-01-18T00:00:00", "start_time": "9:30", "max_marks": 100,
                   "pass_marks": 27}])"));
}

struct SectionSheet : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  bool papersFail = false;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      if (r.method == "GET" && path == u"/api/erp/exams/e1/papers"_s)
        return papersFail ? test::Scripted{500, R"({"detail": "down"})"}
                          : test::Scripted{200, R"({"items": [{"id": "p1", "subject_id": "m1", "subject_name": "Maths",
                                                  "paper_date": "2030-01-10", "max_marks": 50}]})"};
      if (path.startsWith(u"/api/erp/subjects"_s))
        return {200, R"({"items": [{"id": "m1", "name": "Maths", "class_id": "c1"}, {"id": "h1", "name": "Hindi", "class_id": "c1"}]})"};
      if (path.startsWith(u"/api/erp/academic-years"_s)) return {200, R"({"items": []})"};
      if (path.startsWith(u"/api/erp/school-hours"_s)) return {200, R"({})"};
      if (r.method == "PUT") return {200, R"({"items": []})"};
      return base(r);
    };
  }
  SectionDatesheetScreen *open() {
    auto *screen = new SectionDatesheetScreen(J(R"({"id": "e1", "name": "Unit Test", "class_id": "c1"})"));
    screen->setParent(&sw.window);
    sw.window.show();
    screen->show();
    settle(60);
    return screen;
  }
  int puts() const {
    int n = 0;
    for (const auto &r : sw.fake->requests) n += r.method == "PUT" ? 1 : 0;
    return n;
  }
  static QDialog *dialog() {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == u"confirmDialog"_s) return d;
    return nullptr;
  }
};

TEST_F(SectionSheet, AFailedReadKeepsSaveOff) {
  papersFail = true;
  auto *screen = open();
  EXPECT_FALSE(screen->loaded());
  EXPECT_FALSE(screen->saveButton()->isEnabled());
  screen->save();
  settle(20);
  EXPECT_FALSE(dialog());
  EXPECT_EQ(puts(), 0);
  // once the papers are read, Save comes on
  papersFail = false;
  screen->load();
  settle(60);
  EXPECT_TRUE(screen->loaded());
  EXPECT_TRUE(screen->saveButton()->isEnabled());
}

TEST_F(SectionSheet, ConfirmsWithTheSubjectRowsAndSendsThem) {
  auto *screen = open();
  ASSERT_EQ(screen->rows().size(), 1u);
  EXPECT_EQ(screen->rows()[0]->data["max_marks"], Json("50"));
  screen->addPaper(); // no subject: left out of the body
  settle();
  screen->save();
  settle(20);
  QDialog *ask = dialog();
  ASSERT_TRUE(ask);
  EXPECT_TRUE(ask->findChildren<QLabel *>().size() > 0);
  bool said = false;
  for (QLabel *l : ask->findChildren<QLabel *>())
    said = said || l->text() == u"The exam will have exactly these 1 papers. Anything not on this list is removed."_s;
  EXPECT_TRUE(said);
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  settle(60);
  ASSERT_EQ(puts(), 1);
  for (const auto &r : sw.fake->requests)
    if (r.method == "PUT")
      EXPECT_EQ(test::FakeTransport::bodyOf(r),
                J(R"([{"subject_id": "m1", "paper_date": "2030-01-10", "max_marks": 50}])"));
  EXPECT_EQ(lastSnack(), u"Datesheet saved"_s);
  EXPECT_EQ(screen->rows().size(), 1u); // read again from the server
}

} // namespace
} // namespace kavrel::exams
