// The teacher's exam marks entry on a scripted service: only changed rows are sent, marks that
// are not numbers or above the maximum block the save naming the student, locked sheets stay
// read-only.
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/teacher/scripted_teacher.h"
#include "features/teacher/teacher_mark_model.h"
#include "features/teacher/teacher_marks_screen.h"
#include "support/cell_editor.h"

#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QValidator>
#include <gtest/gtest.h>

namespace kavrel::teacher {
namespace {

using test::settle;

// The id doubles as the roll number, and a grade letter is present just when there is a mark.
// Passing nullptr as the mark makes a student who is not marked yet.
Json sheetRow(const char *id, const char *name, Json mark, bool absent = false) {
  return Json{{"student_id", id}, {"student_name", name}, {"roll_no", id}, {"marks_obtained", mark},
              {"is_absent", absent}, {"remarks", nullptr}, {"grade_letter", mark.is_null() ? Json() : Json("B1")}};
}

// The handler reads putStatus at each PUT, so a test can load a sheet normally and only then make
// the saves fail.
struct TeacherMarks : ScriptedTeacher {
  std::vector<Json> puts;
  int putStatus = 200;

  void SetUp() override {
    // Staff member 7 leads section 11 as its class teacher and meets section 21 through the
    // timetable; nothing ties them to 22. The exams cover an open one (e1), a locked one (e2) and
    // a disabled one (e3). Ids are numbers in some replies and text in others ("7" against 7), so
    // matching them has to work across both.
    replies = {
        {u"/api/erp/classes"_s, Json{{"items", Json::array({Json{{"id", 1}, {"name", "Class 8"}}, Json{{"id", 2}, {"name", "Class 9"}}})}}},
        {u"/api/erp/sections"_s,
         Json{{"items", Json::array({Json{{"id", 11}, {"class_id", 1}, {"name", "A"}, {"class_teacher_id", 7}},
                                     Json{{"id", 21}, {"class_id", 2}, {"name", "B"}}, Json{{"id", 22}, {"class_id", 2}, {"name", "C"}}})}}},
        {u"/api/erp/staff/me"_s, Json{{"id", "7"}, {"first_name", "Arjun"}, {"status", "active"}}},
        {u"/api/erp/timetable"_s, Json{{"items", Json::array({Json{{"day_of_week", 0}, {"section_id", 21}}})}}},
        {u"/api/erp/teaching-assignments/mine"_s, Json{{"items", Json::array()}}},
        {u"/api/erp/exams"_s,
         Json{{"items", Json::array({Json{{"id", "e1"}, {"name", "Half Yearly"}, {"start_date", "2026-09-21"}},
                                     Json{{"id", "e2"}, {"name", "Unit Test"}, {"start_date", "2027-01-18"}, {"marks_locked_at", "2027-01-30"}},
                                     Json{{"id", "e3"}, {"name", "Hidden"}, {"is_enabled", false}}})}}},
        {u"/api/erp/exams/e1/papers"_s, Json{{"items", Json::array({Json{{"id", "p1"}, {"subject_name", "Maths"}, {"max_marks", 50}},
                                                                    Json{{"id", "p2"}, {"subject_name", "Art"}, {"max_marks", 7.5}}})}}},
        {u"/api/erp/exams/e2/papers"_s, Json{{"items", Json::array({Json{{"id", "p3"}, {"subject_name", "Maths"}, {"max_marks", 25}}})}}},
        {u"/api/erp/exams/papers/p1/marks"_s,
         Json{{"paper", Json{{"max_marks", 50}}},
              {"rows", Json::array({sheetRow("s1", "Diya", 45), sheetRow("s2", "Kabir", nullptr), sheetRow("s3", "Meera", 30)})}}},
        {u"/api/erp/exams/papers/p2/marks"_s, Json{{"paper", Json{{"max_marks", 7.5}}}, {"rows", Json::array()}}},
        {u"/api/erp/exams/papers/p3/marks"_s, Json{{"rows", Json::array({sheetRow("s1", "Diya", 20)})}}},
    };
    ScriptedTeacher::SetUp();
    write = [this](const HttpRequest &r) -> std::optional<test::Scripted> {
      if (r.method != "PUT" || !pathOnly(r).endsWith(u"/marks"_s)) return std::nullopt;
      // Recorded before the status is looked at, so a refused save is counted in puts as well.
      puts.push_back(Json::parse(r.body.toStdString()));
      if (putStatus != 200) return test::Scripted{putStatus, R"({"detail":"The marks of this exam are locked."})"};
      return test::Scripted{200, R"({"ok":true})"};
    };
  }

  TeacherMarksScreen *open() { return shown(new TeacherMarksScreen); }
  // The order matters: the exam is picked first and given time to load its papers, and then the
  // sheet is asked for by paper id. Each step settles because the replies arrive through the event
  // loop.
  TeacherMarksScreen *openPaper(const char *exam, const char *paper) {
    auto *w = open();
    w->pickExam(QString::fromLatin1(exam));
    settle(40);
    w->loadSheet(QString::fromLatin1(paper));
    settle(40);
    return w;
  }
  // The paper's sheet under the app's own style, at the desk's width and at the phone's.
  template <typename Check> void atDeskAndPhone(Check check) {
    // The style sheet belongs to the application, which all tests in the process share, so the old
    // one is put back at the end. A failed ASSERT inside check returns from that callable alone,
    // and the restore below still runs.
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(kvStyleSheet());
    for (int width : {1280, 390}) {
      SCOPED_TRACE(width);
      auto *w = openPaper("e1", "p1");
      w->resize(width, 800);
      settle(10);
      check(w);
      // Deleted at once instead of waiting for the parent window to do it, so the second width
      // starts with no screen left from the first.
      delete w;
    }
    qApp->setStyleSheet(before);
  }
  int sent(const QString &prefix) const {
    int n = 0;
    // The query is part of the compared path, which lets a caller count the calls by section_id
    // apart from those by class_id. The count runs from the start of the test, so take a reading
    // beforehand to measure one action.
    for (const HttpRequest &r : sw.fake->requests)
      if (test::FakeTransport::pathOf(r).startsWith(prefix)) ++n;
    return n;
  }
  // Writes straight to the model and passes by the cell editor, so what a test sees afterwards is
  // the model's own filtering and checking. The row is found by student id, not by position.
  static void type(TeacherMarksScreen *w, const char *id, const QString &marks) {
    TeacherMarkModel *m = w->model();
    m->setData(m->index(m->rowOf(QString::fromLatin1(id)), TeacherMarkModel::Marks), marks, Qt::EditRole);
  }
};

// Under the app's field style a cell being typed in keeps room for its text: "62" reads whole
// while it is typed, at the desk's width and the phone's.
TEST_F(TeacherMarks, ACellBeingTypedInShowsItsTextWhole) {
  atDeskAndPhone([&](TeacherMarksScreen *w) {
    QTableView *table = w->table();
    for (int column : {int(TeacherMarkModel::Marks), int(TeacherMarkModel::Remarks)}) {
      QLineEdit *editor = test::openCellEditor(table, w->model()->index(1, column));
      ASSERT_TRUE(editor);
      QTest::keyClicks(editor, u"62"_s);
      // The measure is the height left for text inside the editor, after the style's padding and
      // borders, against one line of its font. An editor can be tall enough as a whole and still
      // cut the digits.
      EXPECT_GE(test::editorTextBand(editor), editor->fontMetrics().height())
          << "column " << column << ": the text's band is " << test::editorTextBand(editor) << " px of the editor's " << editor->height();
      // Escape closes the editor without committing the "62", so the next column opens on an
      // unchanged sheet.
      QTest::keyClick(editor, Qt::Key_Escape);
      settle(5);
    }
  });
}

// Every column's heading reads whole, at the desk's width and the phone's: a narrow window
// scrolls the grid sideways rather than cutting "Student" or "Remarks".
TEST_F(TeacherMarks, EveryHeadingReadsWhole) {
  atDeskAndPhone([](TeacherMarksScreen *w) {
    // The size hint is the width a heading needs for its content, so a section at least that wide
    // does not cut it.
    QHeaderView *h = w->table()->horizontalHeader();
    for (int c = 0; c < w->model()->columnCount(); ++c)
      EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c)) << w->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
  });
}

TEST_F(TeacherMarks, ExamsOfTaughtSectionsAndTheirClassesOnceEachLatestFirst) {
  auto *w = open();
  // section 11 (led) and 21 (timetable): one call per section and one per class
  EXPECT_EQ(sent(u"/api/erp/exams?limit=100&section_id="_s), 2);
  // Sections 11 and 21 belong to classes 1 and 2, hence two calls of this kind too. The script
  // ignores the query, so each of the four calls returns the same three exams: twelve entries
  // shrink to two once repeats are merged by id and the disabled e3 is dropped. The start in
  // January 2027 puts e2 ahead of e1.
  EXPECT_EQ(sent(u"/api/erp/exams?limit=100&class_id="_s), 2);
  ASSERT_EQ(w->exams().size(), 2u);
  EXPECT_EQ(w->exams()[0]["id"], "e2");
  EXPECT_EQ(w->exams()[1]["id"], "e1");
}

TEST_F(TeacherMarks, SavesOnlyTheChangedRowsAndReloads) {
  auto *w = openPaper("e1", "p1");
  ASSERT_TRUE(w->sheetLoaded());
  ASSERT_EQ(w->model()->rowCount(), 3);
  EXPECT_FALSE(w->saveButton()->isEnabled()); // nothing changed
  type(w, "s2", u"4a0"_s);                    // only digits and the point are kept
  EXPECT_EQ(w->model()->entries().value(u"s2"_s).marks, u"40");
  TeacherMarkModel *m = w->model();
  // Meera has a stored 30. Ticking absent makes the row a change, and the payload below must carry
  // null for her mark instead of the 30.
  m->setData(m->index(m->rowOf(u"s3"_s), TeacherMarkModel::Absent), Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(w->saveButton()->text(), u"Save 2 changes");
  ASSERT_TRUE(w->saveButton()->isEnabled());
  const int reloadsBefore = sent(u"/api/erp/exams/papers/p1/marks"_s);
  w->saveButton()->click();
  settle(40);
  ASSERT_EQ(puts.size(), 1u);
  // Diya is untouched and does not appear. The typed "40" has no point and goes out as the integer
  // 40; a 40.0 would fail this text comparison.
  EXPECT_EQ(puts[0].dump(), R"({"marks":[{"student_id":"s2","is_absent":false,"marks_obtained":40,"remarks":null},)"
                            R"({"student_id":"s3","is_absent":true,"marks_obtained":null,"remarks":null}]})");
  EXPECT_EQ(lastSnack(), u"Saved 2 marks");
  EXPECT_GT(sent(u"/api/erp/exams/papers/p1/marks"_s), reloadsBefore);
}

TEST_F(TeacherMarks, BadMarksBlockTheSaveNamingTheStudent) {
  auto *w = openPaper("e1", "p1");
  // The first is a number above 50. The other two are made of digits and points alone, so they get
  // through the typing filter, and the check for a valid number has to stop them.
  for (const QString &text : {u"50.5"_s, u"4.5.1"_s, u"."_s}) {
    type(w, "s2", text);
    EXPECT_FALSE(w->saveButton()->isEnabled()) << text.toStdString();
    EXPECT_EQ(w->barMessage()->text(), u"Kabir: marks must be between 0 and 50.") << text.toStdString();
    const QModelIndex cell = w->model()->index(1, TeacherMarkModel::Marks);
    EXPECT_EQ(w->model()->data(cell, Qt::ToolTipRole).toString(), u"0–50");
    w->save(); // even when asked directly nothing goes out: no null over a stored mark
    settle(10);
  }
  EXPECT_TRUE(puts.empty());
  // The maximum itself is allowed. With the bad mark gone the bar returns to its usual hint, so
  // the refusal does not linger after a correction.
  type(w, "s2", u"50"_s);
  EXPECT_TRUE(w->saveButton()->isEnabled());
  EXPECT_EQ(w->barMessage()->text(), u"A blank mark is “not marked yet”, not zero.");
}

TEST_F(TeacherMarks, LockedSheetsCannotBeEditedAndFailuresKeepWhatWasTyped) {
  auto *w = openPaper("e2", "p3");
  ASSERT_TRUE(w->locked());
  EXPECT_EQ(w->bannerText(), u"The principal has locked these marks. Ask the principal to unlock them for a correction.");
  TeacherMarkModel *m = w->model();
  const QModelIndex cell = m->index(0, TeacherMarkModel::Marks);
  // The lock is held by the model and not just by the disabled button: the cell offers no editing,
  // and a direct setData returns false.
  EXPECT_FALSE(m->flags(cell) & Qt::ItemIsEditable);
  EXPECT_FALSE(m->setData(cell, u"10"_s, Qt::EditRole));
  EXPECT_FALSE(w->saveButton()->isEnabled());
  w->save();
  settle(10);
  EXPECT_TRUE(puts.empty());

  // a refused save shows the server's sentence and keeps the typing
  auto *open1 = openPaper("e1", "p1");
  // Changed after the sheet has loaded; it affects nothing but the PUT that follows.
  putStatus = 409;
  type(open1, "s1", u"44"_s);
  open1->saveButton()->click();
  settle(40);
  EXPECT_EQ(lastSnack(), u"The marks of this exam are locked.");
  // The entry still holds 44 and not the stored 45, so a refused save must not reload the sheet
  // over the typing.
  EXPECT_EQ(open1->model()->entries().value(u"s1"_s).marks, u"44");
}

TEST_F(TeacherMarks, EmptySheetsFailedSheetsAndAnotherPaperWhileLoading) {
  auto *w = openPaper("e1", "p2");
  auto notes = w->findChildren<QLabel *>();
  bool named = false;
  // The labels are searched by their text, and one match among them is enough.
  for (QLabel *l : notes) named |= l->text() == u"You don't mark Art for any section sitting this exam.";
  EXPECT_TRUE(named);
  // The reply has status 200 but its rows are a word instead of a list. That must count as a
  // failed load and not as an empty sheet, which would show the note checked above.
  replies[u"/api/erp/exams/papers/p4/marks"_s] = Json{{"rows", "oops"}};
  w->loadSheet(u"p4"_s);
  settle(40);
  EXPECT_EQ(w->loadError().value_or(QString()), u"Couldn't load the mark sheet.");

  // typed on one paper, then another picked: the typing goes and nothing is saved
  w->loadSheet(u"p1"_s);
  settle(40);
  type(w, "s2", u"12"_s);
  w->loadSheet(u"p2"_s);
  // Checked before settling, while the reply for p2 is still awaited: Save must go off as soon as
  // another paper is picked, or the 12 typed for p1 could be sent. The settle afterwards gives a
  // stray PUT time to show up.
  EXPECT_FALSE(w->saveButton()->isEnabled());
  settle(40);
  EXPECT_TRUE(puts.empty());
}

TEST_F(TeacherMarks, EveryExamAndSheetNamesTheClassAndSectionItIsFor) {
  // one exam name set for two sections and for a whole class
  replies[u"/api/erp/exams"_s] =
      Json{{"items", Json::array({Json{{"id", "u11"}, {"name", "Unit Test 3"}, {"section_id", 11}, {"class_id", 1}, {"start_date", "2027-01-18"}},
                                  Json{{"id", "u21"}, {"name", "Unit Test 3"}, {"section_id", "21"}, {"class_id", 2}, {"start_date", "2027-01-18"}},
                                  Json{{"id", "c2"}, {"name", "Unit Test 3"}, {"class_id", 2}, {"start_date", "2027-01-18"}},
                                  Json{{"id", "e1"}, {"name", "Half Yearly"}, {"start_date", "2026-09-21"}}})}};
  replies[u"/api/erp/exams/u21/papers"_s] = replies.value(u"/api/erp/exams/e1/papers"_s);
  auto *w = open();
  QStringList labels;
  for (const Json &e : w->exams()) labels << w->examLabel(e);
  // Three of these exams start on the same day, so the labels are sorted to keep the comparison
  // free of how such ties are ordered.
  labels.sort();
  EXPECT_EQ(labels, (QStringList{u"Half Yearly"_s, u"Unit Test 3 · 8-A"_s, u"Unit Test 3 · 9-B"_s, u"Unit Test 3 · Class 9"_s}));

  w->pickExam(u"u21"_s);
  settle(40);
  w->loadSheet(u"p1"_s);
  settle(40);
  auto *heading = w->findChild<QLabel *>(u"markSheetHeading"_s);
  ASSERT_TRUE(heading);
  EXPECT_TRUE(heading->isVisibleTo(w));
  EXPECT_EQ(heading->text(), u"9-B · Unit Test 3 · Maths");
}

TEST_F(TeacherMarks, PapersAreTheSubjectsTheTeacherTakesInThatSection) {
  // The subjects are tied to sections: maths in 21, art in 11. Matching on the subject alone would
  // offer Art for the exam of section 21 as well.
  replies[u"/api/erp/teaching-assignments/mine"_s] =
      Json{{"items", Json::array({Json{{"section_id", 21}, {"subject_id", "maths"}}, Json{{"section_id", 11}, {"subject_id", "art"}}})}};
  replies[u"/api/erp/exams"_s] = Json{{"items", Json::array({Json{{"id", "u21"}, {"name", "Unit Test 3"}, {"section_id", 21}},
                                                             Json{{"id", "u22"}, {"name", "Unit Test 3"}, {"section_id", 22}}})}};
  const Json papers{{"items", Json::array({Json{{"id", "p1"}, {"subject_id", "maths"}, {"subject_name", "Maths"}, {"max_marks", 50}},
                                           Json{{"id", "p2"}, {"subject_id", "art"}, {"subject_name", "Art"}, {"max_marks", 20}}})}};
  replies[u"/api/erp/exams/u21/papers"_s] = papers;
  replies[u"/api/erp/exams/u22/papers"_s] = papers;
  auto *w = open();
  w->pickExam(u"u21"_s);
  settle(40);
  ASSERT_EQ(w->papers().size(), 1u); // Art is taught in 8-A, not here
  EXPECT_EQ(w->papers()[0]["id"], "p1");
  w->pickExam(u"u22"_s); // nothing says what the teacher takes in 9-C: every paper
  settle(40);
  EXPECT_EQ(w->papers().size(), 2u);
}

TEST_F(TeacherMarks, AMarkPastTheMaximumIsKeptAsTypedAndRefusedWithItsSentence) {
  auto *w = openPaper("e1", "p1");
  const QModelIndex cell = w->model()->index(1, TeacherMarkModel::Marks);
  w->table()->setCurrentIndex(cell); // the grid opens the editor on the current cell
  auto *field = w->table()->findChild<QLineEdit *>(u"markField"_s);
  ASSERT_TRUE(field);
  QTest::keyClicks(field, u"5a7"_s); // 57 is past 50: kept whole, the letter dropped
  EXPECT_EQ(field->text(), u"57");
  // The refusal is already on the field while the teacher types, before anything has reached the
  // model.
  EXPECT_EQ(field->property("refusal").toString(), u"0–50");
  QTest::keyClick(field, Qt::Key_Return);
  settle(10); // the grid commits on its next turn
  // The model stores 57 as typed instead of cutting it to 50 or dropping it. Tooltip, message and
  // Save then all follow from that stored text.
  EXPECT_EQ(w->model()->entries().value(u"s2"_s).marks, u"57");
  EXPECT_EQ(w->model()->data(cell, Qt::ToolTipRole).toString(), u"0–50");
  const QString name = w->model()->data(w->model()->index(1, TeacherMarkModel::Student), Qt::DisplayRole).toString();
  EXPECT_EQ(w->findChild<QLabel *>(u"teacherMarkMessage"_s)->text(), name + u": marks must be between 0 and 50.");
  EXPECT_FALSE(w->saveButton()->isEnabled());

  // within the maximum again, the sheet may be saved
  type(w, "s2", u"25"_s);
  EXPECT_TRUE(w->saveButton()->isEnabled());
}

// A remark past its limit is kept whole; the sheet says whose it is and Save waits.
TEST_F(TeacherMarks, ARemarkPastItsLimitIsKeptAndRefusedWithItsSentence) {
  auto *w = openPaper("e1", "p1");
  type(w, "s2", u"25"_s);
  TeacherMarkModel *m = w->model();
  const QString remark(300, u'r');
  m->setData(m->index(m->rowOf(u"s2"_s), TeacherMarkModel::Remarks), remark, Qt::EditRole);
  EXPECT_EQ(m->entries().value(u"s2"_s).remarks, remark);
  const QString name = m->data(m->index(1, TeacherMarkModel::Student), Qt::DisplayRole).toString();
  const QString sentence = name + u": remarks can be at most 255 characters (300 typed)"_s;
  EXPECT_EQ(w->findChild<QLabel *>(u"teacherMarkMessage"_s)->text(), sentence);
  EXPECT_FALSE(w->saveButton()->isEnabled());
  // Cleared first, so the sentence found below can only come from this save. Asking for the save
  // directly passes by the disabled button, and the refusal has to hold there too.
  clearLastSnack();
  kavrel::test::run(w->save());
  EXPECT_EQ(lastSnack(), sentence);

  // Exactly 255 characters are accepted; the limit is inclusive.
  m->setData(m->index(m->rowOf(u"s2"_s), TeacherMarkModel::Remarks), QString(255, u'r'), Qt::EditRole);
  EXPECT_TRUE(w->saveButton()->isEnabled());
}

} // namespace
} // namespace kavrel::teacher
