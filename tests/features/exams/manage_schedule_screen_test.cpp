// The section exam schedule: the bodies it sends per section, its cards' detail line, and the
// section date-sheet editor, which leaves rows without a subject out and never saves over
// papers it could not read.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/exams/exam_sheet.h"
#include "features/exams/manage_schedule_screen.h"
#include "core/academic/datesheet_rows.h"
#include "features/exams/section_datesheet_screen.h"
#include "support/json_literal.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Checks the section schedule from its plain functions up to the live editor. The first tests call
// the functions that build request bodies, detail lines and marks, with no window or transport.
// The SectionSheet tests then open a SectionDatesheetScreen on a scripted service and follow one
// path: papers are read into rows, save() checks the marks, a dialog asks for consent, and a PUT
// replaces the list. Where a save is refused, they check both that no dialog came up and that no
// PUT was recorded.
TEST(SectionSchedule, BodiesDetailAndDatesheetBody) {
  const auto bodies = examCreateBodies(u"Unit Test 1"_s, u"unit_test"_s, u"Term 1"_s, QString(), QString(), u"2027-01-20"_s,
                                       {u"s1"_s, u"s2"_s}, {{u"s1"_s, 31}});
  ASSERT_EQ(bodies.size(), 2u);
  // Compared as text, so the form of a number counts as well as its value: 31.0 in place of 31
  // would fail. The empty subject has become "All Subjects".
  EXPECT_EQ(bodies[0].dump(), J(R"({"name": "Unit Test 1", "exam_type": "unit_test", "exam_term": "Term 1",
    "subject_scope": "All Subjects", "end_date": "2027-01-20", "section_id": "s1", "total_students": 31})").dump());
  // Only s1 has an entry in the student counts, so s2 is sent with 0.
  EXPECT_EQ(bodies[1]["total_students"], Json(0));
  // An empty start date is left out of the body, not sent as an empty string.
  EXPECT_FALSE(bodies[1].contains("start_date"));
  // There is one body for each section, so no sections means nothing to create.
  EXPECT_TRUE(examCreateBodies(u"X"_s, u"other"_s, u"Annual"_s, u"Maths"_s, {}, {}, {}, {}).empty());

  EXPECT_EQ(scheduleExamDetail(J(R"({"exam_type": "mid_term", "start_date": "2027-01-18", "end_date": "2027-01-23",
    "paper_count": 1})")), u"Mid Term  ·  2027-01-18 → 2027-01-23  ·  1 paper"_s);
  // A type without a label of its own is shown as stored, and a missing last day leaves the arrow
  // with nothing after it.
  EXPECT_EQ(scheduleExamDetail(J(R"({"exam_type": "weekly", "start_date": "2027-01-18", "paper_count": 0})")),
            u"weekly  ·  2027-01-18 →   ·  0 papers"_s);
  // The name is no part of the detail line; with no type, dates or paper count the line is empty.
  EXPECT_EQ(scheduleExamDetail(J(R"({"name": "x"})")), QString());

  // A new row starts with 100 max marks, which is where the 100 in the expected body comes from.
  // The empty room is dropped from that body.
  Json withSubject = newSectionPaperRow();
  withSubject["subject_id"] = "m1";
  withSubject["room"] = "";
  // The row takes over the stored paper without its id, and the numeric subject id 3 goes out as
  // the text "3".
  Json typed = sectionPaperRow(J(R"({"id": 7, "subject_id": 3, "subject": "Hindi", "paper_date": "2027-01-18T00:00:00",
    "start_time": "9:30", "max_marks": "80", "pass_marks": 27})"));
  EXPECT_EQ(typed["subject"], Json("Hindi"));
  EXPECT_FALSE(typed.contains("id"));
  // Stands for text typed into the field: the spaces go and 80.5 is sent as a number.
  typed["max_marks"] = " 80.5 ";
  // Three rows go in and two come out, because the middle one has no subject.
  EXPECT_EQ(sectionDatesheetBody({withSubject, newSectionPaperRow(), typed}),
            J(R"([{"subject_id": "m1", "max_marks": 100},
                  {"subject_id": "3", "paper_date": "2027-01-18T00:00:00", "start_time": "9:30", "max_marks": 80.5,
                   "pass_marks": 27}])"));
}

// The marks both date-sheet editors send, read through the bounded reader.
TEST(PaperMarks, ReadsTypedMarksAndNamesWhatIsNoMark) {
  // Max and pass marks go in as typed text or as stored numbers. An empty max becomes 100 and an
  // empty pass stays unset. The subject only serves to name the paper in the sentence: " Maths "
  // is trimmed and an empty one reads "A paper".
  struct Case {
    Json max, pass;
    const char *subject;
    std::optional<QString> problem;
    Json sentMax;
    std::optional<Json> sentPass;
  } cases[] = {
      {"", "", "Maths", std::nullopt, 100, std::nullopt},
      {"80", " 27 ", "Maths", std::nullopt, 80, Json(27)},
      {50, 17.5, "Maths", std::nullopt, 50, Json(17.5)},
      {"abc", "", " Maths ", u"Maths: max marks must be a number"_s, 100, std::nullopt},
      {"100", "abc", "", u"A paper: pass marks must be a number"_s, 100, std::nullopt},
      {"-5", "", "Hindi", u"Hindi: max marks cannot be negative"_s, 100, std::nullopt},
      {"80.555", "", "Hindi", u"Hindi: max marks can have at most two decimals"_s, 100, std::nullopt},
  };
  for (const Case &c : cases) {
    const academic::PaperMarks m = academic::paperMarks(c.max, c.pass, QString::fromUtf8(c.subject));
    EXPECT_EQ(m.problem, c.problem) << c.max.dump();
    // When a problem is expected the marks are not compared, so the 100 in those cases is only a
    // filler.
    if (c.problem) continue;
    EXPECT_EQ(m.max, c.sentMax) << c.max.dump();
    EXPECT_EQ(m.pass, c.sentPass) << c.pass.dump();
  }
}

// A signed-in window over one exam, e1, with a single Maths paper out of 50. `papersFail` is read
// at each request, so a test can turn the failure on or off while the screen is open.
struct SectionSheet : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  bool papersFail = false;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    base = sw.fake->handler;
    // The papers are matched by their exact path and the other lists by prefix, which lets a query
    // follow. Any PUT is accepted, but the papers answer never changes, so a read after a save
    // gives the one Maths paper again.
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
  // Opens the editor and waits for its reads, so `papersFail` has to be set before the call. The
  // window owns the screen that is returned.
  SectionDatesheetScreen *open() {
    auto *screen = new SectionDatesheetScreen(J(R"({"id": "e1", "name": "Unit Test", "class_id": "c1"})"));
    screen->setParent(&sw.window);
    sw.window.show();
    screen->show();
    settle(60);
    return screen;
  }
  // Counts every PUT recorded so far, whatever its path; 0 shows that no save got through.
  int puts() const {
    int n = 0;
    for (const auto &r : sw.fake->requests) n += r.method == "PUT" ? 1 : 0;
    return n;
  }
  // The confirmation is a window of its own, so it is looked for among the application's top-level
  // widgets and not under the screen. Hidden ones are skipped; null means that nothing is being
  // asked.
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
  // Called directly, past the disabled button: save() itself must refuse, or an empty list could
  // replace papers that were never read.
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
  // The stored number 50 is held as text for editing and becomes a number again in the body sent.
  EXPECT_EQ(screen->rows()[0]->data["max_marks"], Json("50"));
  screen->addPaper(); // no subject: left out of the body
  settle();
  screen->save();
  settle(20);
  QDialog *ask = dialog();
  ASSERT_TRUE(ask);
  EXPECT_TRUE(ask->findChildren<QLabel *>().size() > 0);
  bool said = false;
  // Two rows are on the screen but the sentence counts 1, the same rows that will be sent.
  for (QLabel *l : ask->findChildren<QLabel *>())
    said = said || l->text() == u"The exam will have exactly these 1 papers. Anything not on this list is removed."_s;
  EXPECT_TRUE(said);
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  settle(60);
  ASSERT_EQ(puts(), 1);
  // The body carries neither the paper's id nor its subject name.
  for (const auto &r : sw.fake->requests)
    if (r.method == "PUT")
      EXPECT_EQ(test::FakeTransport::bodyOf(r),
                J(R"([{"subject_id": "m1", "paper_date": "2030-01-10", "max_marks": 50}])"));
  EXPECT_EQ(lastSnack(), u"Datesheet saved"_s);
  EXPECT_EQ(screen->rows().size(), 1u); // read again from the server
}

TEST_F(SectionSheet, MarksThatAreNoNumbersAreRefusedAndNothingIsSent) {
  auto *screen = open();
  ASSERT_EQ(screen->rows().size(), 1u);
  auto *max = screen->findChild<QLineEdit *>(u"sectionPaper_max_marks"_s);
  auto *pass = screen->findChild<QLineEdit *>(u"sectionPaper_pass_marks"_s);
  ASSERT_TRUE(max && pass);
  // The field holds the loaded 50, which would otherwise stay in front of the typed letters.
  max->clear();
  QTest::keyClicks(max, u"abc"_s);
  screen->save();
  settle(20);
  EXPECT_EQ(lastSnack(), u"Maths: max marks must be a number"_s);
  EXPECT_FALSE(dialog());
  // The maximum is made good first, so the second refusal can come only from the pass marks.
  max->clear();
  QTest::keyClicks(max, u"50"_s);
  QTest::keyClicks(pass, u"abc"_s);
  screen->save();
  settle(20);
  EXPECT_EQ(lastSnack(), u"Maths: pass marks must be a number"_s);
  EXPECT_FALSE(dialog());
  EXPECT_EQ(puts(), 0);
}

TEST_F(SectionSheet, RefusesPassMarksAboveTheMaximumAsTheFullEditorDoes) {
  auto *screen = open();
  ASSERT_EQ(screen->rows().size(), 1u);
  auto *pass = screen->findChild<QLineEdit *>(u"sectionPaper_pass_marks"_s);
  ASSERT_TRUE(pass);
  // typed above the loaded maximum of 50
  QTest::keyClicks(pass, u"60"_s);
  screen->save();
  settle(20);
  EXPECT_EQ(lastSnack(), u"Maths: pass marks can't exceed max marks."_s);
  EXPECT_FALSE(dialog());
  EXPECT_EQ(puts(), 0);
  // at the maximum it is accepted
  pass->clear();
  QTest::keyClicks(pass, u"50"_s);
  screen->save();
  settle(20);
  // The dialog is the sign of acceptance: 50 out of 50 passes the check that stopped 60.
  ASSERT_TRUE(dialog());
  // Dismissed before the test ends, because dialog() searches the whole application and could find
  // one left open.
  dialog()->reject();
  settle();
}

} // namespace
} // namespace kavrel::exams
