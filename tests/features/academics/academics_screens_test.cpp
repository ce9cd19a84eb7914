// The academic structure screens on a scripted service: what the principal sees and what is sent.
#include "core/net/outbox.h"
#include "features/academics/academic_list_screen.h"
#include "features/academics/academic_list_sheet.h"
#include "features/academics/class_details_screen.h"
#include "features/academics/subjects_teachers_screen.h"
#include "features/academics/teacher_sheet.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "support/json_literal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::academics {
namespace {

using test::ScopedWindow;
using test::run;
using test::settle;
using test::pickDay;

using kavrel::test::J;

// Fixture with one signed-in window, a real outbox in a temporary directory and a scripted
// transport. Members are destroyed in reverse order, so the outbox goes before the directory and
// the client it was built with; keep it declared after them.
struct AcademicsScreens : ::testing::Test {
  ScopedWindow sw;
  QTemporaryDir dir;
  std::unique_ptr<Outbox> outbox;
  // The handler the window came with. Requests that no script matches still go to it, so a test
  // scripts just the paths it cares about.
  std::function<test::Scripted(const HttpRequest &)> base;
  // The int is the HTTP status and the Json the body. The map is read again on each request, so a
  // test can change an answer halfway, for example from 500 to 200, and repeat the action.
  QHash<QString, std::pair<int, Json>> answers; // "METHOD path" → reply; a trailing * matches a prefix
  QSet<QString> silent;                         // "METHOD path": no answer at all

  // The last snack outlives a test, so it is cleared first; otherwise a message left by the
  // previous test could satisfy a check here.
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    outbox = std::make_unique<Outbox>(sw.client, dir.path(), [] { return OutboxScope{u"u1"_s, u"s1"_s, u"principal"_s}; });
    sw.scope->outbox = outbox.get();
    // Copied before the handler is replaced below. Reading it from the fake inside the lambda
    // would make the lambda call itself.
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      // The key holds the query string too, so "GET /api/erp/classes?limit=100" and the same path
      // without the query are different entries.
      const QString key = QString::fromLatin1(r.method) + u' ' + test::FakeTransport::pathOf(r);
      // Checked before the answers, so a key found in both places fails without any status.
      if (silent.contains(key)) return {.fail = true};
      if (answers.contains(key)) return {answers[key].first, QByteArray::fromStdString(answers[key].second.dump())};
      // An exact key has already won by now. QHash has no fixed order, so two starred keys that
      // match the same request could answer differently from run to run; keep the prefixes apart.
      // "GET /api/erp/subjects*" matches the list path with whatever scopes are added to it.
      for (auto it = answers.begin(); it != answers.end(); ++it)
        if (it.key().endsWith(u'*') && key.startsWith(it.key().chopped(1)))
          return {it->first, QByteArray::fromStdString(it->second.dump())};
      return base(r);
    };
  }
  // The hook is shared by the whole program and the lambda a test puts there refers to that test's
  // locals, so it must not survive the test.
  void TearDown() override { teacherPickHookForTest() = {}; }
  // Hands the widget to the window, which then deletes it, so tests never delete a screen.
  // setParent hides a widget, hence the show after it. The pause lets the first reads be answered
  // before the test looks at the screen.
  template <typename W> W *show(W *w) {
    w->setParent(&sw.window);
    w->resize(1280, 800);
    sw.window.show();
    w->show();
    settle(60);
    return w;
  }
  // The requests of one method under /api/erp/, in the order sent, each as "path body", or as the
  // path alone when the body is null. The body keeps its key order, and the tests that compare the
  // whole text depend on that.
  QStringList sent(const QByteArray &method) const {
    QStringList out;
    for (const auto &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r).startsWith(u"/api/erp/"_s)) {
        const Json body = test::FakeTransport::bodyOf(r);
        out << test::FakeTransport::pathOf(r) + (body.is_null() ? QString() : u' ' + qs(body.dump()));
      }
    return out;
  }
  // After this, sent() reports just what the following steps cause.
  void clearRequests() { sw.fake->requests.clear(); }
};

AcademicListConfig subjectsConfig() { return *academicListFor(u"/academics/subject"_s); }

// Scripts one subject, one current session and two classes. The class year of c5 has a name while
// that of c6 has just a number, so both ways of labelling a year are covered. The subjects key is
// starred and gives the same row under any scope, so narrowing has to be checked on listPath(),
// not on the rows.
void scriptSubjects(AcademicsScreens &t) {
  t.answers[u"GET /api/erp/subjects*"_s] = {200, J(R"({"items":[{"id":"m1","name":"Mathematics","code":"MATH","total_marks":100,"is_enabled":true}]})")};
  t.answers[u"GET /api/erp/academic-years?limit=100"_s] = {200, J(R"({"items":[{"id":"y1","name":"2026-27","is_current":true}]})")};
  t.answers[u"GET /api/erp/classes?limit=100"_s] = {200, J(R"({"items":[{"id":"c5","name":"Class 5"},{"id":"c6","name":"Class 6"}]})")};
  t.answers[u"GET /api/erp/class-details?class_id=c5&academic_year_id=y1"_s] = {200, J(R"({"items":[{"id":"cy1","name":"Year 1 of 5"}]})")};
  t.answers[u"GET /api/erp/class-details?class_id=c6&academic_year_id=y1"_s] = {200, J(R"({"items":[{"id":"cy6","year_no":1}]})")};
}

TEST_F(AcademicsScreens, ScopesNarrowTheListAndPresetANewSubject) {
  scriptSubjects(*this);
  auto *screen = show(new AcademicListScreen(subjectsConfig()));
  ASSERT_FALSE(screen->error());
  EXPECT_EQ(screen->rows().size(), 1u);
  EXPECT_FALSE(screen->findChild<QWidget *>(u"noteBox"_s)); // no note, tools or figures here
  EXPECT_FALSE(screen->findChild<QWidget *>(u"more"_s));

  // Session and class come before the class year, because the class years are read with both of
  // their ids in the query.
  run(screen->pickScope(u"academic_year_id"_s, u"y1"_s));
  run(screen->pickScope(u"class_id"_s, u"c5"_s));
  run(screen->pickScope(u"class_year_detail_id"_s, u"cy1"_s));
  EXPECT_EQ(screen->listPath(), u"/api/erp/subjects?limit=100&academic_year_id=y1&class_id=c5&class_year_detail_id=cy1"_s);
  // another class drops the chosen class year and reads that class's years
  run(screen->pickScope(u"class_id"_s, u"c6"_s));
  // cy1 belongs to c5, so keeping it with c6 would ask for a combination that does not exist.
  EXPECT_EQ(screen->listPath(), u"/api/erp/subjects?limit=100&academic_year_id=y1&class_id=c6"_s);
  ASSERT_EQ(screen->classYears().size(), 1u);
  // cy6 has no name; its label is made from year_no 1.
  EXPECT_EQ(screen->classYears()[0].label, u"Year 1"_s);
  run(screen->pickScope(u"class_id"_s, QString()));
  EXPECT_TRUE(screen->classYears().empty());
  // Chosen again because clearing the class emptied the class years, and the sheet opened next
  // should have one to carry.
  run(screen->pickScope(u"class_id"_s, u"c5"_s));
  run(screen->pickScope(u"class_year_detail_id"_s, u"cy1"_s));

  // the new-subject sheet starts from the chosen session and class and carries the class year
  AcademicFormSheet *sheet = screen->openForm(std::nullopt);
  settle();
  EXPECT_EQ(sheet->findChild<QComboBox *>(u"academic_year_id"_s)->currentText(), u"2026-27"_s);
  EXPECT_EQ(sheet->findChild<QComboBox *>(u"class_id"_s)->currentText(), u"Class 5"_s);
  sheet->findChild<QLineEdit *>(u"name"_s)->setText(u"Art"_s);
  sheet->findChild<QLineEdit *>(u"code"_s)->setText(u"ART"_s);
  // A total of 50 with a pass mark of 60 breaks the rule between the two fields. The message
  // appears on the passing field and nothing is posted.
  sheet->findChild<QLineEdit *>(u"total_marks"_s)->setText(u"50"_s);
  sheet->findChild<QLineEdit *>(u"passing_marks"_s)->setText(u"60"_s);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(sheet->messageOf(u"passing_marks"_s), u"Passing marks cannot be more than the total marks (50)."_s);
  EXPECT_TRUE(sent("POST").isEmpty());
  // The blanks around 20 are deliberate: the body must hold the number 20, not the typed text.
  sheet->findChild<QLineEdit *>(u"passing_marks"_s)->setText(u" 20 "_s);
  answers[u"POST /api/erp/subjects"_s] = {201, J(R"({"id":"a1"})")};
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  settle(60);
  ASSERT_EQ(sent("POST").size(), 1);
  // Takes everything after the first space. The path has none, so the JSON comes out whole even if
  // a value contains spaces.
  const Json body = Json::parse(sent("POST")[0].section(u' ', 1).toStdString());
  EXPECT_EQ(body["class_year_detail_id"], "cy1");
  EXPECT_EQ(body["academic_year_id"], "y1");
  EXPECT_EQ(body["passing_marks"], 20);
  // Nothing was typed for the sort order, and it is sent as 0.
  EXPECT_EQ(body["sort_order"], 0);
  EXPECT_EQ(lastSnack(), u"Saved"_s);

  // an edit ignores the scopes and never gains the class year
  clearRequests();
  AcademicFormSheet *edit = screen->openForm(0);
  settle();
  // Row m1 has no class_id, so the box stays unselected although c5 is still the chosen scope.
  // Presetting it would change the class of an existing subject without the user asking.
  EXPECT_EQ(edit->findChild<QComboBox *>(u"class_id"_s)->currentIndex(), -1);
  answers[u"PATCH /api/erp/subjects/m1"_s] = {200, J(R"({"id":"m1"})")};
  edit->findChild<QComboBox *>(u"academic_year_id"_s)->setCurrentIndex(0);
  // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test emits
  // it to stand for the click.
  Q_EMIT edit->findChild<QComboBox *>(u"academic_year_id"_s)->activated(0);
  edit->findChild<QComboBox *>(u"class_id"_s)->setCurrentIndex(0);
  Q_EMIT edit->findChild<QComboBox *>(u"class_id"_s)->activated(0);
  QTest::mouseClick(edit->submitButton(), Qt::LeftButton);
  settle(60);
  ASSERT_EQ(sent("PATCH").size(), 1);
  EXPECT_FALSE(sent("PATCH")[0].contains(u"class_year_detail_id"_s));
}

TEST_F(AcademicsScreens, ANewRowWithoutAnswerIsQueuedAndAClassIsNot) {
  // One date has a time part and the other has none, as the edit sheet must cope with both forms.
  answers[u"GET /api/erp/academic-years?limit=100"_s] = {200, J(R"({"items":[{"id":"y1","name":"2026-27","start_date":"2026-04-01T00:00:00Z","end_date":"2027-03-31"}]})")};
  auto *screen = show(new AcademicListScreen(*academicListFor(u"/academics/session"_s)));
  ASSERT_EQ(screen->rows().size(), 1u);
  // a date with a time opens as its date part
  AcademicFormSheet *edit = screen->openForm(0);
  settle();
  EXPECT_EQ(edit->findChild<DateControl *>(u"start_date"_s)->text(), u"2026-04-01"_s);
  edit->reject();

  AcademicFormSheet *sheet = screen->openForm(std::nullopt);
  settle();
  sheet->findChild<QLineEdit *>(u"name"_s)->setText(u"2027-28"_s);
  pickDay(sheet->findChild<DateControl *>(u"start_date"_s), QDate(2027, 4, 1));
  // 1 March 2027 lies before the start, 1 April 2027, so the first submit stops at the end date.
  pickDay(sheet->findChild<DateControl *>(u"end_date"_s), QDate(2027, 3, 1));
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(sheet->messageOf(u"end_date"_s), u"End date must be on or after the start date."_s);
  pickDay(sheet->findChild<DateControl *>(u"end_date"_s), QDate(2028, 3, 31));
  // A 503 is a reply, yet here it is handled like no answer: the new session goes to the outbox
  // and the snack says it is queued.
  answers[u"POST /api/erp/academic-years"_s] = {503, J(R"({"detail":"down"})")};
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  settle(80);
  EXPECT_EQ(lastSnack(), queuedSentence);
  ASSERT_EQ(outbox->waiting().size(), 1);
  // The waiting entry is labelled with the typed name, so the user can tell queued rows apart.
  EXPECT_EQ(outbox->waiting()[0].label, u"Session Details · 2027-28"_s);

  // classes have an after-create step: no queue, the sheet keeps what was typed
  auto *classes = show(new AcademicListScreen(*academicListFor(u"/academics/class"_s)));
  // No reply at all, the plainest reason to queue, so a sheet that stays open here shows that
  // classes are kept out of the outbox.
  silent.insert(u"POST /api/erp/classes"_s);
  AcademicFormSheet *klass = classes->openForm(std::nullopt);
  settle();
  klass->findChild<QLineEdit *>(u"name"_s)->setText(u"Class 9"_s);
  klass->findChild<QLineEdit *>(u"sections"_s)->setText(u"A, B"_s);
  auto *dept = klass->findChild<QComboBox *>(u"department"_s);
  dept->setCurrentIndex(1);
  Q_EMIT dept->activated(1);
  QTest::mouseClick(klass->submitButton(), Qt::LeftButton);
  settle(80);
  EXPECT_TRUE(klass->isVisible());
  EXPECT_TRUE(klass->problemLabel()->text().startsWith(u"Not saved: "_s)) << klass->problemLabel()->text().toStdString();
  EXPECT_EQ(klass->findChild<QLineEdit *>(u"name"_s)->text(), u"Class 9"_s);
  // Still the one session queued above; the class added nothing.
  EXPECT_EQ(outbox->waiting().size(), 1);
  klass->reject();
}

TEST_F(AcademicsScreens, EmptyAndFailedLists) {
  answers[u"GET /api/erp/subjects*"_s] = {200, J(R"({"items":[]})")};
  auto *screen = show(new AcademicListScreen(subjectsConfig()));
  EXPECT_EQ(screen->findChild<QLabel *>(u"emptyTitle"_s)->text(), u"Nothing here yet"_s);
  EXPECT_EQ(screen->findChild<QLabel *>(u"emptyText"_s)->text(), u"Tap Add New Subject to create the first one."_s);
  answers[u"GET /api/erp/subjects*"_s] = {500, J(R"({"detail":"Database unavailable"})")};
  // Without this the reload could be met from the cached 200 reply and never reach the 500
  // scripted above.
  sw.client.clearCache();
  run(screen->reload());
  ASSERT_TRUE(screen->error());
  EXPECT_TRUE(screen->error()->contains(u"Database unavailable"_s));
}

// ---- class details ----

TEST_F(AcademicsScreens, ClassDetailsStartBlankAndSaveTheRowsShown) {
  // Walks one class through blank start, adding and removing rows, a refused value, a failed save
  // and a good one. Each step builds on the rows left by the one before.
  answers[u"GET /api/erp/classes?limit=100"_s] = {200, J(R"({"items":[{"id":"c5","name":"Class 5"}]})")};
  answers[u"GET /api/erp/academic-years"_s] = {200, J(R"({"items":[{"id":"y1","name":"2026-27"}]})")};
  answers[u"GET /api/erp/class-details?class_id=c5"_s] = {200, J(R"({"items":[]})")};
  auto *screen = show(new ClassDetailsScreen);
  EXPECT_TRUE(screen->findChild<QWidget *>(u"pickNote"_s));
  screen->chooseClass(u"c5"_s);
  settle(40);
  // The service has no rows for c5, and the screen offers one blank row to start from.
  ASSERT_EQ(screen->rows().size(), 1);
  EXPECT_EQ(screen->findChild<QLabel *>(u"rowCount"_s)->text(), u"1 year/semester row"_s);
  screen->addRow();
  screen->addRow();
  EXPECT_EQ(screen->rows()[2].yearNo, u"3"_s);
  // Removing a row does not renumber the rest: rows 1, 2, 3 become 2, 3.
  screen->removeRow(0);
  EXPECT_EQ(screen->rows()[0].yearNo, u"2"_s);
  // the card of the removed row is gone; the first card shows the second row's texts
  settle();
  QList<QLineEdit *> yearNos;
  // findChildren also returns hidden fields, so the visible ones are picked out to leave the cards
  // now on screen.
  for (QLineEdit *e : screen->findChildren<QLineEdit *>(u"yearNo"_s))
    if (e->isVisible()) yearNos << e;
  ASSERT_EQ(yearNos.size(), 2);
  EXPECT_EQ(yearNos[0]->text(), u"2"_s);
  // Typing into the first card must reach the row that moved up to index 0. Had the card kept its
  // old index, the "b" would land in another row.
  QTest::keyClicks(yearNos[0], u"b"_s);
  EXPECT_EQ(screen->rows()[0].yearNo, u"2b"_s);
  screen->removeRow(1);
  settle();

  // The fields are looked up again, since the removal above changed which cards are shown.
  QList<QLineEdit *> most, best;
  for (QLineEdit *e : screen->findChildren<QLineEdit *>(u"maxInternalExam"_s))
    if (e->isVisible()) most << e;
  for (QLineEdit *e : screen->findChildren<QLineEdit *>(u"bestInternalCount"_s))
    if (e->isVisible()) best << e;
  QTest::keyClicks(most[0], u"3"_s);
  // Best 4 of 3 exams is impossible, so save() stops before sending a PUT.
  QTest::keyClicks(best[0], u"4"_s);
  run(screen->save());
  EXPECT_EQ(lastSnack(), u"Best-of count (4) can't exceed the number of internal exams (3)."_s);
  EXPECT_TRUE(sent("PUT").isEmpty());

  // keyClicks adds to the text already there; without the clear the field would read 42.
  best[0]->clear();
  QTest::keyClicks(best[0], u"2"_s);
  answers[u"PUT /api/erp/class-details"_s] = {500, J(R"({"detail":"Try later"})")};
  run(screen->save());
  EXPECT_EQ(lastSnack(), u"Could not save: Try later"_s);
  EXPECT_EQ(screen->rows()[0].bestInternalCount, u"2"_s); // kept as edited
  answers[u"PUT /api/erp/class-details"_s] = {200, J(R"({"items":[]})")};
  run(screen->save());
  EXPECT_EQ(lastSnack(), u"Class details saved"_s);
  // last() is needed because the failed PUT was recorded too. The one row left goes out as year_no
  // 1 although its field reads 2b, the empty elective count as null, and the empty name and code
  // as empty strings.
  EXPECT_EQ(sent("PUT").last(), u"/api/erp/class-details {\"class_id\":\"c5\",\"years\":[{\"year_no\":1,\"name\":\"\",\"code\":\"\","
                                 "\"max_internal_exam\":3,\"best_internal_count\":2,\"elective_subject_count\":null,\"is_enabled\":true}]}"_s);
}

// If c5's row stayed on screen after the read of c6 failed, a save would write it over c6's stored
// years. So the rows are emptied, a retry is offered and save() sends nothing.
TEST_F(AcademicsScreens, ClassDetailsOfAFailedReadAreNeverSaved) {
  answers[u"GET /api/erp/classes?limit=100"_s] = {200, J(R"({"items":[{"id":"c5","name":"Class 5"},{"id":"c6","name":"Class 6"}]})")};
  answers[u"GET /api/erp/academic-years"_s] = {200, J(R"({"items":[]})")};
  answers[u"GET /api/erp/class-details?class_id=c5"_s] = {200, J(R"({"items":[{"year_no":1,"name":"Five"}]})")};
  answers[u"GET /api/erp/class-details?class_id=c6"_s] = {500, J(R"({"detail":"down"})")};
  auto *screen = show(new ClassDetailsScreen);
  screen->chooseClass(u"c5"_s);
  settle(40);
  ASSERT_EQ(screen->rows().size(), 1);
  screen->chooseClass(u"c6"_s);
  settle(40);
  EXPECT_TRUE(screen->rows().isEmpty());
  EXPECT_TRUE(screen->findChild<QWidget *>(u"retryRows"_s));
  run(screen->save());
  EXPECT_TRUE(sent("PUT").isEmpty());
}

// ---- subjects and teachers ----

void scriptGrid(AcademicsScreens &t) {
  // One current session, a class from another session, and a member of staff who has left: each
  // gives the screen something to leave out. Cells are keyed "section:subject", so "a:m" is Maths
  // in section A, held by t1 as primary with t2 as lab. There is no "a:e", so English has no
  // teacher.
  t.answers[u"GET /api/erp/academic-years"_s] = {200, J(R"({"items":[{"id":"y1","is_current":true}]})")};
  t.answers[u"GET /api/erp/classes?limit=100"_s] = {
      200, J(R"({"items":[{"id":"c5","name":"Class 5","academic_year_id":"y1"},{"id":"old","name":"Old","academic_year_id":"y0"}]})")};
  t.answers[u"GET /api/erp/staff*"_s] = {
      200, J(R"({"items":[{"id":"t1","first_name":"Asha","last_name":"Rao","status":"active"},)"
             R"({"id":"t2","first_name":"Ravi","status":"active"},{"id":"t3","first_name":"Gone","status":"left"}],"meta":{"has_next":false}})")};
  t.answers[u"GET /api/erp/teaching-assignments/unmatched"_s] = {200, J(R"({"items":[{"id":"u1","subjects":["Music"]}]})")};
  t.answers[u"GET /api/erp/teaching-assignments/grid?class_id=c5"_s] = {
      200, J(R"({"class":{"id":"c5","name":"Class 5"},"sections":[{"id":"a","name":"A","class_teacher":"Asha Rao"}],)"
             R"("subjects":[{"id":"m","name":"Maths"},{"id":"e","name":"English"}],)"
             R"("cells":{"a:m":[{"id":"p1","staff_id":"t1","staff_name":"Asha Rao","role":"primary","periods_per_week":5},)"
             R"({"id":"o1","staff_id":"t2","staff_name":"Ravi","role":"lab"}]},"unassigned":1})")};
}

TEST_F(AcademicsScreens, SubjectTeachersAreSetClearedAndEnded) {
  scriptGrid(*this);
  auto *screen = show(new SubjectsTeachersScreen);
  ASSERT_FALSE(screen->error());
  ASSERT_EQ(screen->classes().size(), 1u); // the old year's class is left out
  ASSERT_TRUE(screen->grid());
  EXPECT_EQ(screen->findChild<QLabel *>(u"summary"_s)->text(), u"1 subject across 1 section still needs a teacher."_s);
  QStringList unmatched;
  for (QLabel *l : screen->findChildren<QLabel *>(u"unmatchedLine"_s)) unmatched << l->text();
  // The scripted entry has just an id and a subject. The other parts are fallbacks, and the
  // missing class leaves an empty text between two dots.
  EXPECT_EQ(unmatched, QStringList{u"Unknown teacher ·  · All Sections · Music"_s});
  // English has no subject teacher: no co-teacher button for it
  EXPECT_EQ(screen->findChildren<QPushButton *>(u"addCoTeacher"_s).size(), 1);

  std::vector<TeacherSheetArgs> asked;
  std::optional<TeacherPick> answer = TeacherPick{u"primary"_s, u"t1"_s};
  // Takes the place of the picker sheet: it records what the sheet was asked to show and returns
  // the current answer. An empty answer means the picker was closed without a choice, while a
  // TeacherPick whose teacher is empty means "no teacher". Since answer is captured by reference,
  // setting it again steers the next call.
  teacherPickHookForTest() = [&](const TeacherSheetArgs &a) {
    asked.push_back(a);
    return answer;
  };
  clearRequests();
  // t1 already holds this cell, so picking t1 changes nothing and no PUT may follow.
  run(screen->setPrimary(u"a"_s, u"m"_s)); // the same teacher again
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, u"Maths · Class 5 A"_s);
  EXPECT_EQ(asked[0].current, std::optional<QString>(u"t1"_s));
  // t1 and t2; t3 has the status left.
  EXPECT_EQ(asked[0].teachers.size(), 2u); // the active ones
  answer = TeacherPick{u"primary"_s, std::nullopt};
  run(screen->setPrimary(u"a"_s, u"e"_s)); // no teacher for a cell that has none
  EXPECT_TRUE(sent("PUT").isEmpty());

  answers[u"PUT /api/erp/teaching-assignments/cell"_s] = {200, J(R"({})")};
  // The same "no teacher" pick as for English, but this cell has t1, so the change is sent, with
  // staff_id as null.
  run(screen->setPrimary(u"a"_s, u"m"_s));
  EXPECT_EQ(sent("PUT"), QStringList{u"/api/erp/teaching-assignments/cell {\"section_id\":\"a\",\"subject_id\":\"m\",\"staff_id\":null}"_s});
  EXPECT_EQ(lastSnack(), u"Subject teacher removed"_s);

  // the co-teacher picker lists nobody already on the cell
  answer = std::nullopt;
  run(screen->addOther(u"a"_s, u"m"_s));
  // The scripted grid still has t1 and t2 on a:m, and they are the whole active staff, so nobody
  // is left to offer.
  EXPECT_TRUE(asked.back().teachers.empty());
  EXPECT_TRUE(asked.back().withRole);
  EXPECT_EQ(asked.back().title, u"Add a teacher · Maths, A"_s);

  answers[u"DELETE /api/erp/teaching-assignments/o1"_s] = {409, J(R"({"detail":""})")};
  run(screen->end(u"o1"_s));
  EXPECT_EQ(lastSnack(), u"Couldn't remove the teacher"_s); // an empty refusal gives the fallback
  answers[u"DELETE /api/erp/teaching-assignments/o1"_s] = {200, J(R"({"deleted":true})")};
  run(screen->end(u"o1"_s));
  EXPECT_EQ(lastSnack(), u"Teacher removed from this subject"_s);
}

TEST(TeacherSheetTest, NoTeacherRowAndEmptyTexts) {
  QWidget host;
  // The host is declared before the sheets, so they are destroyed first. The other way round, the
  // host would delete children that live on the stack.
  TeacherSheet sheet({.title = u"Maths"_s, .teachers = {{u"t1"_s, u"Asha Rao"_s}, {u"t2"_s, u"Ravi"_s}}, .allowNone = true}, &host);
  EXPECT_EQ(sheet.list()->count(), 3); // "No teacher" and two teachers
  sheet.setSearch(u"ravi"_s);
  // The search ignores case, and it drops the "No teacher" row along with Asha: three rows become
  // one.
  EXPECT_EQ(sheet.list()->count(), 1);
  sheet.setSearch(u"zed"_s);
  EXPECT_EQ(sheet.emptyText(), u"No teacher matches that search."_s);
  // With no teachers at all the text speaks of missing staff, not of a search that found nothing.
  TeacherSheet none({.title = u"Add"_s, .teachers = {}, .withRole = true}, &host);
  EXPECT_EQ(none.emptyText(), u"No active staff to choose from."_s);
}

} // namespace
} // namespace kavrel::academics
