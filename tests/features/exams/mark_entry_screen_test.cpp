// Paper mark entry on a scripted service: what is sent, what is refused, and that nothing
// typed is lost when a save fails.
#include "features/common/common_fixture.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/snack.h"
#include "features/exams/mark_entry_screen.h"
#include "features/exams/mark_sheet_model.h"
#include "support/cell_editor.h"
#include "support/json_literal.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Types marks into a MarkEntryScreen over scripted replies and looks at the PUTs that result. The
// fixture opens the screen and chooses exam e1; each test then chooses a paper, whose sheet fills
// a MarkSheetModel, edits through that model and calls save(). The tests lean on the screen
// keeping model and chosen paper in step: a sheet that is late, failed or cleared must leave no
// rows that could be sent for another paper. Two sheets of different size and maximum show which
// one is loaded.
const char *kSheetA = R"({"paper": {"max_marks": 80},
  "rows": [{"student_id": "s1", "student_name": "Asha Rao", "roll_no": "1", "marks_obtained": 45.0},
           {"student_id": "s2", "student_name": "Bilal Khan", "roll_no": "2", "is_absent": true, "marks_obtained": null}]})";
// The row has `id` where the first sheet has `student_id`, so its key, s9, has to come from there.
// One row out of 50 cannot be mistaken for two rows out of 80.
const char *kSheetB = R"({"paper": {"max_marks": 50}, "rows": [{"id": "s9", "student_name": "Chitra Iyer"}]})";

struct MarkEntry : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  QHash<QString, std::pair<int, Json>> answers;
  MarkEntryScreen *screen = nullptr;

  void SetUp() override {
    // The last snack is kept outside the fixture, so a sentence left by an earlier test could pass
    // for this one's.
    clearLastSnack();
    sw.signIn(1);
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString key = QString::fromLatin1(r.method) + u' ' + test::FakeTransport::pathOf(r);
      if (answers.contains(key)) return {answers[key].first, QByteArray::fromStdString(answers[key].second.dump())};
      return base(r);
    };
    // One paper names its subject in `subject_name`, the other in `subject`. "Science" comes back
    // in the sentences that refuse a mark.
    answers[u"GET /api/erp/exams/e1/papers"_s] = {
        200, J(R"({"items": [{"id": "pA", "subject_name": "Science"}, {"id": "pB", "subject": "Hindi"}]})")};
    answers[u"GET /api/erp/exams/papers/pA/marks"_s] = {200, J(kSheetA)};
    answers[u"GET /api/erp/exams/papers/pB/marks"_s] = {200, J(kSheetB)};
    screen = new MarkEntryScreen;
    screen->setParent(&sw.window);
    screen->resize(1280, 800);
    sw.window.show();
    screen->show();
    settle(40);
    // Only the exam is chosen here. No paper is open yet, so each test decides which sheet is read
    // and when.
    screen->chooseExam(academic::ExamChoice{J(R"({"id": "e1", "name": "Half Yearly"})"), u"e1"_s, u"Half Yearly"_s});
    settle(40);
  }
  // Each PUT as its path, a space and its body. Splitting at the first space gives the body back,
  // since the paths hold none.
  QStringList puts() const {
    QStringList out;
    for (const auto &r : sw.fake->requests)
      if (r.method == "PUT") out << test::FakeTransport::pathOf(r) + u' ' + qs(test::FakeTransport::bodyOf(r).dump());
    return out;
  }
  // Writes through the model's edit role without opening a cell editor, so `text` reaches the
  // model exactly as given, spaces included.
  void type(int row, const QString &text) {
    screen->model()->setData(screen->model()->index(row, MarkSheetModel::Marks), text, Qt::EditRole);
  }
};

TEST_F(MarkEntry, SheetLoadsAndSavesEveryRow) {
  ASSERT_EQ(screen->papers().size(), 2u);
  screen->choosePaper(u"pA"_s);
  settle(40);
  ASSERT_TRUE(screen->sheetLoaded());
  MarkSheetModel *m = screen->model();
  ASSERT_EQ(m->rowCount(), 2);
  // The stored 45.0 is shown without its empty decimal.
  EXPECT_EQ(m->data(m->index(0, MarkSheetModel::Marks), Qt::DisplayRole).toString(), u"45"_s);
  EXPECT_FALSE(m->flags(m->index(1, MarkSheetModel::Marks)) & Qt::ItemIsEditable); // absent
  // An absent student counts as marked: one mark and one absence make 2.
  EXPECT_EQ(m->marked(), 2);
  type(0, u" 61 "_s);
  answers[u"PUT /api/erp/exams/papers/pA/marks"_s] = {200, J(R"({"ok": true})")};
  screen->save();
  settle(60);
  ASSERT_EQ(puts().size(), 1);
  const Json body = Json::parse(puts()[0].section(u' ', 1).toStdString());
  // The typed " 61 " is sent as a number without its spaces, and a row without remarks sends null.
  EXPECT_EQ(body["marks"][0], J(R"({"student_id": "s1", "is_absent": false, "marks_obtained": 61, "remarks": null})"));
  // The second row was not touched and is sent all the same; the body is the whole sheet, not just
  // the changes.
  EXPECT_EQ(body["marks"][1]["is_absent"], Json(true));
  EXPECT_EQ(lastSnack(), u"Marks saved"_s);
}

// The paper's grid shares the field style: a mark being typed reads whole, at both widths.
TEST_F(MarkEntry, AMarkBeingTypedShowsWhole) {
  // The style sheet belongs to the whole application, so the old one is kept and put back at the
  // end.
  const QString before = qApp->styleSheet();
  qApp->setStyleSheet(kvStyleSheet());
  screen->choosePaper(u"pA"_s);
  settle(40);
  for (int width : {1280, 390}) {
    screen->resize(width, 800);
    settle(5);
    QLineEdit *editor = test::openCellEditor(screen->table(), screen->model()->index(0, MarkSheetModel::Marks));
    ASSERT_TRUE(editor) << width;
    // The room left for text inside the editor must be at least one line of its font, or the
    // digits would be cut off.
    EXPECT_GE(test::editorTextBand(editor), editor->fontMetrics().height()) << width << " wide: the editor is " << editor->height() << " px";
    // Escape closes the editor without taking a value, so the next width opens a fresh one on the
    // same mark.
    QTest::keyClick(editor, Qt::Key_Escape);
    settle(5);
  }
  qApp->setStyleSheet(before);
}

TEST_F(MarkEntry, RefusedMarksAreNeverSent) {
  screen->choosePaper(u"pA"_s);
  settle(40);
  for (const auto &[typed, sentence] :
       {std::pair{u"abc"_s, u"Asha Rao: “abc” is not a mark in Science. Type a number, or tick Absent."_s},
        std::pair{u"81"_s, u"Asha Rao: 81 is more than the 80 marks of Science."_s}}) {
    // The model takes any text; it is save() that judges it. 81 fails by one against the sheet's
    // maximum of 80.
    type(0, typed);
    screen->save();
    settle(20);
    EXPECT_EQ(lastSnack(), sentence);
  }
  EXPECT_TRUE(puts().isEmpty());
  // A refused mark stays in its row for the user to correct.
  EXPECT_EQ(screen->model()->lines()[0].mark, u"81"_s);
}

TEST_F(MarkEntry, FailedSaveKeepsWhatWasTyped) {
  screen->choosePaper(u"pA"_s);
  settle(40);
  type(0, u"70"_s);
  // The second student is absent, which locks the mark but not the remark.
  screen->model()->setData(screen->model()->index(1, MarkSheetModel::Remarks), u"Unwell"_s, Qt::EditRole);
  answers[u"PUT /api/erp/exams/papers/pA/marks"_s] = {500, J(R"({"error": {"message": "The store is down."}})")};
  screen->save();
  settle(60);
  EXPECT_TRUE(lastSnack().startsWith(u"Could not save: "_s)) << lastSnack().toStdString();
  EXPECT_EQ(screen->model()->lines()[0].mark, u"70"_s);
  EXPECT_EQ(screen->model()->lines()[1].remarks, u"Unwell"_s);
  // The saving state must end on failure too, or the screen would stay busy after a save that is
  // over.
  EXPECT_FALSE(screen->saving());
}

TEST_F(MarkEntry, ALateSheetIsNotFiledUnderTheLaterPaper) {
  screen->choosePaper(u"pA"_s);
  screen->choosePaper(u"pB"_s); // before pA's sheet arrives
  settle(60);
  // Both sheets have been answered by now. Two rows would mean that the first paper's sheet was
  // put under the second.
  ASSERT_EQ(screen->model()->rowCount(), 1);
  EXPECT_EQ(screen->model()->lines()[0].key, u"s9"_s);
  EXPECT_EQ(screen->model()->maximum(), 50.0);
  // a new exam clears the sheet; nothing of the old paper is left to send
  screen->chooseExam(std::nullopt);
  settle(20);
  EXPECT_FALSE(screen->sheetLoaded());
  // With the sheet gone, save() has no paper and no rows to send.
  screen->save();
  settle(20);
  EXPECT_TRUE(puts().isEmpty());
}

// A sheet that fails to load leaves nothing of the paper before it to type into or send; its
// Retry reads the chosen paper again.
TEST_F(MarkEntry, AFailedSheetLeavesNoEarlierSheetEditable) {
  // The first paper is loaded in full, so that there are rows which could wrongly remain when the
  // second one fails.
  screen->choosePaper(u"pA"_s);
  settle(40);
  ASSERT_TRUE(screen->sheetLoaded());
  answers[u"GET /api/erp/exams/papers/pB/marks"_s] = {500, J(R"({"error": {"message": "The store is down."}})")};
  screen->choosePaper(u"pB"_s);
  settle(40);
  auto *panel = screen->findChild<LoadingPanel *>(u"markSheetPanel"_s);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->state(), LoadingScreen::State::error);
  // The sentence is the one in the service's error body.
  EXPECT_EQ(panel->findChild<QLabel *>(u"loadError"_s)->text(), u"The store is down."_s);
  EXPECT_FALSE(screen->sheetLoaded());
  EXPECT_EQ(screen->model()->rowCount(), 0);
  EXPECT_FALSE(screen->table()->isVisible());
  EXPECT_FALSE(screen->findChild<QWidget *>(u"markBar"_s)->isVisible());
  // The bar is hidden, but save() is called directly and must still send nothing.
  screen->save();
  settle(20);
  EXPECT_TRUE(puts().isEmpty());

  answers[u"GET /api/erp/exams/papers/pB/marks"_s] = {200, J(kSheetB)};
  // Retry must ask for the paper that failed, not the one loaded before it; key s9 below proves
  // it.
  panel->findChild<QPushButton *>(u"retry"_s)->click();
  settle(40);
  ASSERT_TRUE(screen->sheetLoaded());
  EXPECT_EQ(screen->model()->lines()[0].key, u"s9"_s);
  EXPECT_TRUE(screen->table()->isVisible());
}

} // namespace
} // namespace kavrel::exams
