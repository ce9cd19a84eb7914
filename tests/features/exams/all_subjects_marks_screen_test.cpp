// The all-subjects grid on a scripted service: only touched cells go out, one request per paper
// in the order first touched; a refused cell sends nothing; a failed save keeps every change.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/exams/all_subjects_marks_screen.h"
#include "support/json_literal.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// The four cells cover the states a cell can load in: s1 has 45.0 in pA and is absent in pB, s2
// has no mark in pA and 30 in pB. Each paper appears under both students, which lets a test put
// two cells into one request.
const char *kGrid = R"({"items": [
  {"student_id": "s1", "student_name": "Asha Rao", "roll_no": 1, "subjects": [
     {"paper_id": "pA", "subject": "Science", "max_marks": 80.0, "marks_obtained": 45.0},
     {"paper_id": "pB", "subject": "Hindi", "max_marks": 50, "is_absent": true}]},
  {"student_id": "s2", "student_name": "Bilal Khan", "subjects": [
     {"paper_id": "pA", "subject": "Science", "max_marks": 80.0},
     {"paper_id": "pB", "subject": "Hindi", "max_marks": 50, "marks_obtained": 30}]}]})";

// Every test starts with the grid of exam e1 already loaded. Replies are kept by method and path
// as a status and a body, and a test can replace one later to make a save fail.
struct AllSubjects : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  QHash<QString, std::pair<int, Json>> answers;
  AllSubjectsMarksScreen *screen = nullptr;

  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString key = QString::fromLatin1(r.method) + u' ' + r.url.path(); // queries aside
      if (answers.contains(key)) return {answers[key].first, QByteArray::fromStdString(answers[key].second.dump())};
      return base(r);
    };
    answers[u"GET /api/erp/classes"_s] = {200, J(R"({"items": [{"id": "c5", "name": "Class 5"}]})")};
    answers[u"GET /api/erp/sections"_s] = {200, J(R"({"items": [{"id": "x", "class_id": "c5", "name": "B"},
                                                               {"id": "y", "class_id": "c5", "name": "A"}]})")};
    answers[u"GET /api/erp/exams/e1/results"_s] = {200, J(kGrid)};
    answers[u"PUT /api/erp/exams/papers/pA/marks"_s] = {200, J(R"({"ok": true})")};
    answers[u"PUT /api/erp/exams/papers/pB/marks"_s] = {200, J(R"({"ok": true})")};
    // Built without a parent and then given to the window, which as its Qt parent deletes it; the
    // fixture must not delete it as well.
    screen = new AllSubjectsMarksScreen;
    screen->setParent(&sw.window);
    screen->resize(1280, 800);
    sw.window.show();
    screen->show();
    settle(40);
    screen->pickExam(u"e1"_s);
    settle(40);
  }
  // One line per PUT, path and body together, in the order sent, so a single comparison checks the
  // paper, the marks and the sequence. The GET requests of a reload are left out.
  QStringList puts() const {
    QStringList out;
    for (const auto &r : sw.fake->requests)
      if (r.method == "PUT") out << test::FakeTransport::pathOf(r) + u' ' + qs(test::FakeTransport::bodyOf(r).dump());
    return out;
  }
  // The key is student and paper, as in "s1|pA". The text goes in as key presses because QLineEdit
  // does not report setText as an edit by the user. The ASSERT leaves only this helper, not the
  // test that called it.
  void type(const QString &key, const QString &text) {
    QLineEdit *f = screen->cell(key);
    ASSERT_NE(f, nullptr) << qPrintable(key);
    f->selectAll();
    QTest::keyClick(f, Qt::Key_Delete);
    if (!text.isEmpty()) QTest::keyClicks(f, text);
  }
};

TEST_F(AllSubjects, GridShowsTheStoredMarksAndSavesOnlyTouchedCellsPaperByPaper) {
  ASSERT_EQ(screen->rows().size(), 2u);
  // The stored mark, an absence and a missing mark show as "45.0", "AB" and an empty cell.
  EXPECT_EQ(screen->cell(u"s1|pA"_s)->text(), u"45.0"_s);
  EXPECT_EQ(screen->cell(u"s1|pB"_s)->text(), u"AB"_s);
  EXPECT_EQ(screen->cell(u"s2|pA"_s)->text(), QString());
  EXPECT_EQ(screen->saveButton()->text(), u"Save 0 change(s)"_s);
  EXPECT_FALSE(screen->saveButton()->isEnabled());
  // This cell is touched first, so pB must be the first request even though pA comes first in the
  // grid. The blanks around 41 are dropped before it is sent.
  type(u"s2|pB"_s, u" 41 "_s);
  type(u"s1|pA"_s, u"7.5"_s);
  // Small letters count as absent too. That makes three touched cells in two papers, hence "3
  // change(s)" but two requests.
  type(u"s2|pA"_s, u"ab"_s);
  EXPECT_EQ(screen->saveButton()->text(), u"Save 3 change(s)"_s);
  QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
  settle(80);
  const QStringList sent = puts();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0], uR"(/api/erp/exams/papers/pB/marks {"marks":[{"student_id":"s2","marks_obtained":41,"is_absent":false}]})"_s);
  // Both pA cells share one request. An absence goes out as a null mark with is_absent true, not
  // as a zero.
  EXPECT_EQ(sent[1], uR"(/api/erp/exams/papers/pA/marks {"marks":[{"student_id":"s1","marks_obtained":7.5,"is_absent":false},{"student_id":"s2","marks_obtained":null,"is_absent":true}]})"_s);
  EXPECT_EQ(lastSnack(), u"Saved marks for 2 paper(s)"_s);
  EXPECT_TRUE(screen->changed().isEmpty()); // reloaded from the server
}

TEST_F(AllSubjects, ACellTheMarkRulesRefuseSendsNothingAndKeepsWhatWasTyped) {
  // The second round types over the text refused in the first. "4S" is not a number, and 81 is one
  // above the paper's maximum of 80.
  for (const auto &[typed, sentence] :
       {std::pair{u"4S"_s, u"Asha Rao: “4S” is not a mark in Science. Type a number, or type AB for absent."_s},
        std::pair{u"81"_s, u"Asha Rao: 81 is more than the 80 marks of Science."_s}}) {
    type(u"s1|pA"_s, typed);
    screen->save();
    settle(40);
    EXPECT_EQ(lastSnack(), sentence);
    // Covers both rounds, since the list of requests is never cleared.
    EXPECT_TRUE(puts().isEmpty());
    EXPECT_EQ(screen->cell(u"s1|pA"_s)->text(), typed);
  }
}

TEST_F(AllSubjects, AFailedSaveStopsAtThePaperAndKeepsEveryChange) {
  answers[u"PUT /api/erp/exams/papers/pB/marks"_s] = {422, J(R"({"detail": "Marks are locked for Hindi."})")};
  // pA is touched first and its request is accepted; pB comes second and is refused, so the save
  // fails halfway.
  type(u"s1|pA"_s, u"50"_s);
  type(u"s2|pB"_s, u"20"_s);
  type(u"s1|pA"_s, u"51"_s); // the same cell again is still one change
  EXPECT_EQ(screen->changed().size(), 2);
  screen->save();
  settle(80);
  EXPECT_EQ(puts().size(), 2);
  EXPECT_EQ(lastSnack(), u"Marks are locked for Hindi."_s);
  // Both changes are still held, the one in pA too, although its request had already been
  // accepted.
  EXPECT_EQ(screen->changed().size(), 2);
  EXPECT_EQ(screen->cell(u"s2|pB"_s)->text(), u"20"_s);
  EXPECT_TRUE(screen->saveButton()->isEnabled());
}

TEST_F(AllSubjects, PickingAnotherClassEmptiesTheGrid) {
  ASSERT_FALSE(screen->rows().empty());
  screen->pickClass(u"c5"_s);
  settle(20);
  EXPECT_TRUE(screen->rows().empty());
  // The button still exists after the class changes and is merely hidden, so the pointer may be
  // used here.
  EXPECT_FALSE(screen->saveButton()->isVisible());
}

} // namespace
} // namespace kavrel::exams
