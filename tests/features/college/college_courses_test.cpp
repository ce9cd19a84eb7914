// The courses of a semester: the heading's credits and elective groups, what the course sheet
// sends and refuses, and the screen on a scripted service.
#include "e2e/screen_waits.h"
#include "features/college/college_courses_screen.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::college_core {
namespace {

using test::run;
using test::Scripted;
using test::settle;

// Builds the few fields the heading reads. A group left out stays a JSON null, so an elective
// without a group can be made as well.
Json course(const char *kind, double credits, Json group = Json(), bool active = true) {
  return Json{{"kind", kind}, {"credits", credits}, {"elective_group", group}, {"active", active}};
}

TEST(CollegeCourses, HeadingCountsCoreCreditsAndElectiveGroups) {
  const Json programme{{"name", "B.Sc CS"}};
  EXPECT_EQ(coursesHeading(programme, 3, {}), u"B.Sc CS · semester 3"_s);
  // an audit course adds nothing; a lab, a project and a core course not offered add theirs
  const std::vector<Json> rows{course("core", 4, Json(), false), course("lab", 1.5), course("project", 2), course("audit", 2),
                               course("elective", 3, "OE I"), course("elective", 3, "OE I"), course("elective", 3, "PE")};
  // 4 + 1.5 + 2 makes the 7.5; the 9 credits of the three electives stay out of that sum. "OE I"
  // is listed twice but counts once, so with "PE" there are two groups.
  EXPECT_EQ(coursesHeading(programme, 3, rows), u"B.Sc CS · semester 3 · 7.5 core credits + 2 elective groups"_s);
  // An elective with no group still counts as a choice of its own, so the null group beside "OE I"
  // gives two.
  EXPECT_EQ(coursesHeading(programme, 1, {course("elective", 3, "OE I"), course("elective", 3)}),
            u"B.Sc CS · semester 1 · 0 core credits + 2 elective groups"_s);
  EXPECT_EQ(coursesHeading(programme, 1, {course("elective", 3, "OE I")}), u"B.Sc CS · semester 1 · 0 core credits + 1 elective group"_s);
  EXPECT_EQ(courseKindLabel(u"audit"_s), u"Audit (no credit in GPA)"_s);
  // A kind without a label is shown under its own id, not blank.
  EXPECT_EQ(courseKindLabel(u"seminar"_s), u"seminar"_s);
}

// Starts each number key at "0" and then lays the typed pairs over it, as insert() replaces the
// value of a key already there. A test thus names just the boxes it cares about. The values are
// read as UTF-8 because one of them is a dash outside Latin-1.
QHash<QString, QString> numbers(std::initializer_list<std::pair<const char *, const char *>> typed) {
  QHash<QString, QString> out;
  for (const QString &k : courseNumberKeys()) out.insert(k, u"0"_s);
  for (const auto &[k, v] : typed) out.insert(QString::fromLatin1(k), QString::fromUtf8(v));
  return out;
}

TEST(CollegeCourses, BodyReadsTheBoxesAsTheServerKeepsThem) {
  const Json programme{{"id", "p1"}};
  // The code is trimmed and put in upper case, the title only trimmed. The empty braces are the
  // branch and "d1" the department; an empty choice goes out as null, not as an empty string.
  const Json body = courseBody(programme, 2, u"  cs101 "_s, u" Programming "_s, u"lab"_s, u"OE I"_s, {}, u"d1"_s,
                               numbers({{"credits", "3.5"}, {"lecture_hours", "3.5"}, {"tutorial_hours", "abc"},
                                        {"practical_hours", "—"}, {"total_pass_pct", "37.5"}}),
                               false);
  EXPECT_EQ(body["programme_id"], Json("p1"));
  EXPECT_EQ(body["semester_no"], Json(2));
  EXPECT_EQ(body["code"], Json("CS101"));
  EXPECT_EQ(body["title"], Json("Programming"));
  EXPECT_TRUE(body["elective_group"].is_null()); // the group box keeps its text, but this is no elective
  EXPECT_TRUE(body["branch_id"].is_null());
  EXPECT_EQ(body["department_id"], Json("d1"));
  EXPECT_EQ(body["credits"], Json(3.5));
  // Hours are whole numbers, so "3.5" is cut to 3, while credits and the pass percentage keep
  // their fraction.
  EXPECT_EQ(body["lecture_hours"], Json(3));
  // The equality above would also accept 3.0, since JSON numbers compare across integer and
  // floating types; this pins the type that is sent.
  EXPECT_TRUE(body["lecture_hours"].is_number_integer());
  // Text that is no number reads as 0 here without complaint. Refusing it is the work of
  // courseNumbersProblem, which has to be asked before the body is sent.
  EXPECT_EQ(body["tutorial_hours"], Json(0));
  EXPECT_EQ(body["practical_hours"], Json(0));
  EXPECT_EQ(body["total_pass_pct"], Json(37.5));
  EXPECT_EQ(body["active"], Json(false));
  // The count is exact, so a field added to the body or dropped from it fails here even when no
  // other check names it.
  const auto keys = [&] {
    QStringList k;
    for (auto it = body.begin(); it != body.end(); ++it) k << qs(it.key());
    return k;
  }();
  EXPECT_EQ(keys.size(), 18);
  const Json elective = courseBody(programme, 1, u"E1"_s, u"Data"_s, u"elective"_s, u" OE I "_s, u"b1"_s, {}, numbers({}), true);
  EXPECT_EQ(elective["elective_group"], Json("OE I"));
  EXPECT_EQ(elective["branch_id"], Json("b1"));
  // A group of spaces is trimmed to nothing and sent as null, even for an elective.
  EXPECT_TRUE(courseBody(programme, 1, u"E1"_s, u"Data"_s, u"elective"_s, u"  "_s, {}, {}, numbers({}), true)["elective_group"].is_null());
}

TEST(CollegeCourses, NumbersThatWouldBeStoredWrongAreRefused) {
  // One set of typed boxes per row with the sentence it must give; a null sentence means the
  // numbers are accepted. The last row sits on the limits: a pass mark equal to its max (40 of 40)
  // is allowed, and so is a blank credits box.
  const struct {
    std::initializer_list<std::pair<const char *, const char *>> typed;
    const char *problem;
  } cases[] = {
      {{{"credits", "-1"}}, "Credits cannot be negative"},
      {{{"internal_max", "40"}, {"internal_pass", "41"}}, "Internal pass mark cannot exceed the internal max"},
      {{{"external_max", "60"}, {"external_pass", "61"}}, "External pass mark cannot exceed the external max"},
      {{{"total_pass_pct", "140"}}, "Total pass % cannot exceed 100"},
      {{{"credits", "abc"}}, "Credits must be a number"},
      {{{"internal_max", "40"}, {"internal_pass", "40"}, {"external_max", "60"}, {"external_pass", "24"}, {"credits", " "}}, nullptr},
  };
  for (const auto &c : cases) {
    const auto p = courseNumbersProblem(numbers(c.typed));
    // value_or turns a missing refusal into a plain mismatch instead of a read of an empty
    // optional. In the other branch the streamed text is built only when the expectation fails,
    // which is when p holds a sentence.
    if (c.problem) EXPECT_EQ(p.value_or(u"none"_s), QString::fromUtf8(c.problem));
    else EXPECT_FALSE(p) << p->toStdString();
  }
}

TEST(CollegeAssessment, BalanceAndNumbersAsSent) {
  const Json course{{"internal_max", 40}, {"external_max", 60}};
  // The worths are summed by part, 10 + 30 for internal and 60 for external, and set against the
  // course's two maxima. Green needs both to agree: below, external still matches at 60, but
  // internal at 0 of 40 is enough to lose it.
  auto [text, green] = assessmentBalance(course, {{u"internal"_s, u"10"_s}, {u"internal"_s, u"30"_s}, {u"external"_s, u"60"_s}});
  EXPECT_EQ(text, u"Internal worth 40 of 40 · external worth 60 of 60"_s);
  EXPECT_TRUE(green);
  // letters count 0; a row without a part counts in neither sum
  std::tie(text, green) = assessmentBalance(course, {{u"internal"_s, u"4o"_s}, {QString(), u"40"_s}, {u"external"_s, u"60"_s}});
  EXPECT_EQ(text, u"Internal worth 0 of 40 · external worth 60 of 60"_s);
  EXPECT_FALSE(green);
  EXPECT_EQ(componentNumber(u"12"_s), Json(12));
  // Whole input becomes a JSON integer even with spaces around it; only a fraction such as 12.5
  // goes out as a floating number.
  EXPECT_TRUE(componentNumber(u" 12 "_s).is_number_integer());
  EXPECT_EQ(componentNumber(u"12.5"_s), Json(12.5));
  EXPECT_EQ(componentNumber(u"abc"_s), Json(0.0));
}

// ---- the screen on a scripted service

const Json programmeRows = Json::array({Json{{"id", "p1"}, {"name", "B.Sc CS"}, {"total_semesters", 6},
                                             {"branches", Json::array({Json{{"id", "b1"}, {"code", "AI"}}})}},
                                        Json{{"id", "p2"}, {"name", "B.Com"}, {"total_semesters", "x"}}});

// Each test gets its own window and scripted transport. Screens are children of that window, so it
// frees those a test leaves open, and every answer a test relies on is scripted through sw.fake.
struct CoursesScreen : ::testing::Test {
  test::ScopedWindow sw;
  // The last snack is kept outside the fixture, so one left by an earlier test could satisfy a
  // check in this one. The departments are scripted here because the course sheet's picker needs
  // them.
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
    sw.fake->reply("GET", u"/api/erp/college/departments"_s, 200, Json::array({Json{{"id", "d1"}, {"name", "Computing"}}}));
  }
  // Objects given to deleteLater() go only when their DeferredDelete event is delivered. Sending
  // those events now destroys them while the window and its transport still exist.
  void TearDown() override {
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void withProgrammes() { sw.fake->reply("GET", u"/api/erp/college/programmes"_s, 200, programmeRows); }
  CollegeCoursesScreen *open() {
    auto *s = new CollegeCoursesScreen(&sw.window);
    s->resize(900, 700);
    s->show();
    waitIdle(s);
    return s;
  }
  // Waits until the screen is neither busy nor loading, for at most 60 rounds, so a screen that
  // never settles fails the checks that follow instead of hanging the run. The last settle gives
  // the widgets time to catch up.
  static void waitIdle(LoadingScreen *s) {
    for (int i = 0; i < 60 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
  }
  // The path compared includes the query, so reads of different semesters are counted apart.
  int count(const QByteArray &method, const QString &path) {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r) == path) ++n;
    return n;
  }
  // Polls until a course sheet exists anywhere below the window. It returns null when the wait
  // runs out, so callers assert on it before use.
  CourseSheet *sheet() {
    CourseSheet *found = nullptr;
    e2e::waitUntil([&] { return (found = sw.window.findChild<CourseSheet *>()) != nullptr; });
    return found;
  }
};

TEST_F(CoursesScreen, OpensOnTheFirstProgrammeAndAnotherProgrammeStartsAtSemesterOne) {
  withProgrammes();
  sw.fake->reply("GET", u"/api/erp/college/courses?programme_id=p1&semester_no=1"_s, 200,
                 Json::array({Json{{"id", "c1"}, {"code", "CS101"}, {"title", "Programming"}, {"kind", "core"}, {"credits", 4},
                                   {"lecture_hours", 3}, {"tutorial_hours", 1}, {"practical_hours", 0}, {"internal_pass", 0},
                                   {"internal_max", 40}, {"external_pass", 24}, {"external_max", 60}, {"total_pass_pct", 40},
                                   {"components", Json::array({Json{{"name", "Test"}, {"weightage", 20}}, Json{{"name", "Lab"}}})}}}));
  auto *s = open();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(s->programmeId(), u"p1"_s);
  QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"B.Sc CS · semester 1 · 4 core credits"_s)) << shown.join(u" | "_s).toStdString();
  EXPECT_TRUE(shown.contains(u"Core · 4 credits · L-T-P 3-1-0"_s));
  EXPECT_TRUE(shown.contains(u"To pass: Int 0/40 · Ext 24/60 · 40%"_s));
  EXPECT_EQ(s->findChildren<QPushButton *>(u"semesterChip"_s).size(), 6);

  // A failed read of one semester is told in a snack and leaves the list empty, so the course of
  // semester 1 doesn't stay on show under semester 5. The screen itself remains usable.
  sw.fake->reply("GET", u"/api/erp/college/courses?programme_id=p1&semester_no=5"_s, 503, Json{{"detail", "Courses are busy."}});
  s->chooseSemester(5);
  waitIdle(s);
  EXPECT_EQ(lastSnack(), u"Courses are busy."_s);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"No courses in this semester yet."_s));

  sw.fake->reply("GET", u"/api/erp/college/courses?programme_id=p2&semester_no=1"_s, 200, Json::array());
  s->chooseProgramme(u"p2"_s);
  waitIdle(s);
  // Semester 5 was chosen before the switch. Had it been kept, the read would have asked for
  // semester 5 of p2 and the count below would be 0.
  EXPECT_EQ(s->semester(), 1);
  EXPECT_EQ(count("GET", u"/api/erp/college/courses?programme_id=p2&semester_no=1"_s), 1);
  EXPECT_TRUE(s->findChildren<QPushButton *>(u"semesterChip"_s).isEmpty()); // no number of semesters
  EXPECT_TRUE(s->addButton()->isEnabled());
}

TEST_F(CoursesScreen, AFailedReadOrNoProgrammesShowTheirSentences) {
  // Two answers for one path are used in the order scripted: opening gets the 503, the reload gets
  // the empty list.
  sw.fake->reply("GET", u"/api/erp/college/programmes"_s, 503, Json{{"detail", "Programmes are being moved."}});
  sw.fake->reply("GET", u"/api/erp/college/programmes"_s, 200, Json::array());
  auto *s = open();
  EXPECT_EQ(s->state(), LoadingScreen::State::error);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Programmes are being moved."_s)) << e2e::shownTexts(s).join(u" | "_s).toStdString();
  run(s->reload());
  waitIdle(s);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Add a programme first, in Programmes & Branches."_s));
  EXPECT_FALSE(s->addButton()->isEnabled());
  // Without a programme there is nothing to ask courses for, so no such request may go out,
  // neither after the failure nor after the empty list.
  for (const HttpRequest &r : sw.fake->requests) EXPECT_FALSE(test::FakeTransport::pathOf(r).startsWith(u"/api/erp/college/courses"_s));
}

TEST_F(CoursesScreen, ANewCourseIsSentOnceAndTheScreenSaysSo) {
  withProgrammes();
  sw.fake->reply("GET", u"/api/erp/college/courses?programme_id=p1&semester_no=1"_s, 200, Json::array());
  auto *s = open();
  s->chooseSemester(2);
  sw.fake->reply("GET", u"/api/erp/college/courses?programme_id=p1&semester_no=2"_s, 200, Json::array());
  waitIdle(s);
  s->addButton()->click();
  CourseSheet *form = sheet();
  ASSERT_TRUE(form);
  settle(2);
  EXPECT_EQ(form->numberField(u"credits"_s)->text(), u"4"_s);
  EXPECT_EQ(form->numberField(u"external_pass"_s)->text(), u"24"_s);
  // isVisibleTo() asks whether the box would show if the form did, so the answer doesn't depend on
  // the form being on screen.
  EXPECT_FALSE(form->groupField()->isVisibleTo(form));
  QTest::keyClicks(form->codeField(), u" cs101 "_s);
  // One letter is too short for a title; the second one, making "Pr", lets the form be submitted.
  QTest::keyClicks(form->titleField(), u"P"_s);
  EXPECT_FALSE(form->submitButton()->isEnabled());
  QTest::keyClicks(form->titleField(), u"r"_s);
  EXPECT_TRUE(form->submitButton()->isEnabled());
  // Going to elective and back leaves "OE I" in a hidden box. The body checked below must still
  // carry a null group.
  form->chooseKind(u"elective"_s);
  EXPECT_TRUE(form->groupField()->isVisibleTo(form));
  QTest::keyClicks(form->groupField(), u"OE I"_s);
  form->chooseKind(u"core"_s);

  // The first try fails in the transport, with no answer at all, so the form can't know whether
  // the course was stored.
  sw.fake->reply("POST", u"/api/erp/college/courses"_s, Scripted{.status = 0, .fail = true});
  run(form->submitForm());
  // The box shows the code in upper case but keeps the typed spaces; they are trimmed only for
  // sending, as the snack's "CS101 added" shows.
  EXPECT_EQ(form->codeField()->text(), u" CS101 "_s); // kept for another try
  sw.fake->reply("POST", u"/api/erp/college/courses"_s, 201, Json{{"id", "c9"}});
  run(form->submitForm());
  waitIdle(s);
  EXPECT_TRUE(e2e::waitUntil([] { return lastSnack() == u"CS101 added"_s; })) << lastSnack().toStdString();
  // The POSTs recorded must share one idempotency key, so that a retry after a lost answer can be
  // recognised as the same request and not add the course twice.
  QSet<QByteArray> keys;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == u"/api/erp/college/courses"_s) {
      keys.insert(r.header("Idempotency-Key"));
      const Json body = test::FakeTransport::bodyOf(r);
      EXPECT_EQ(body["semester_no"], Json(2));
      EXPECT_EQ(body["kind"], Json("core"));
      EXPECT_TRUE(body["elective_group"].is_null());
    }
  EXPECT_EQ(keys.size(), 1);
  EXPECT_GE(count("GET", u"/api/erp/college/courses?programme_id=p1&semester_no=2"_s), 2); // read again after the save
}

TEST_F(CoursesScreen, AnEditedCourseOfAnUnknownKindKeepsItAndIsPut) {
  withProgrammes();
  sw.fake->reply("GET", u"/api/erp/college/courses?programme_id=p1&semester_no=1"_s, 200,
                 Json::array({Json{{"id", "c1"}, {"code", "SM1"}, {"title", "Seminar"}, {"kind", "seminar"}, {"semester_no", 1},
                                   {"department_id", "d1"}, {"active", false}}}));
  auto *s = open();
  auto *card = s->findChild<QWidget *>(u"courseCard"_s);
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->graphicsEffect()); // not offered: drawn faded
  // The form lives on the stack with the screen as its parent. It is destroyed first, at the end
  // of the test, and takes itself off the parent's list, so it isn't deleted twice.
  CourseSheet form(programmeRows[0], 1, Json{{"id", "c1"}, {"code", "SM1"}, {"title", "Seminar"}, {"kind", "seminar"}, {"semester_no", 1},
                                              {"department_id", "d1"}, {"active", false}},
                   s);
  settle(3);
  // The picker has no entry for "seminar" and shows no choice, yet the body must send the stored
  // kind back instead of a null or a default.
  EXPECT_FALSE(form.kindPicker()->selectedId());
  // A number the course doesn't have shows as a dash. Saved untouched it passes the number check
  // and is sent as 0.
  EXPECT_EQ(form.numberField(u"credits"_s)->text(), u"—"_s);
  EXPECT_EQ(form.departmentPicker()->shownText(), u"Computing"_s);
  sw.fake->reply("PUT", u"/api/erp/college/courses/c1"_s, 200, Json::object());
  run(form.submitForm());
  ASSERT_EQ(count("PUT", u"/api/erp/college/courses/c1"_s), 1);
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PUT" && test::FakeTransport::pathOf(r) == u"/api/erp/college/courses/c1"_s) {
      const Json body = test::FakeTransport::bodyOf(r);
      EXPECT_EQ(body["kind"], Json("seminar"));
      EXPECT_EQ(body["credits"], Json(0.0));
      EXPECT_EQ(body["active"], Json(false));
      EXPECT_EQ(body["department_id"], Json("d1"));
    }
  EXPECT_EQ(form.value().value_or(QVariant()).toString(), u"SM1 saved"_s);
}

TEST_F(CoursesScreen, AssessmentRowsAreSentWholeAndABlankNameHoldsSave) {
  withProgrammes();
  sw.fake->reply("GET", u"/api/erp/college/courses?programme_id=p1&semester_no=1"_s, 200, Json::array());
  auto *s = open();
  AssessmentSheet form(Json{{"id", "c1"}, {"code", "CS101"}, {"internal_max", 40}, {"external_max", 60},
                            {"components", Json::array({Json{{"id", "k1"}, {"name", "Test"}, {"part", "internal"}, {"max_marks", 20}, {"weightage", 40}},
                                                        Json{{"name", "Viva"}, {"max_marks", 12.5}}, 7})}},
                       s);
  // The third component is a bare 7, not an object, and gets no row. The assertion also guards the
  // indexing below.
  ASSERT_EQ(form.rows().size(), 2u);
  EXPECT_EQ(form.rows()[1].worth->text(), u"—"_s);
  EXPECT_TRUE(form.submitButton()->isEnabled());
  form.addRow();
  EXPECT_FALSE(form.submitButton()->isEnabled()); // the new row has no name yet
  QTest::keyClicks(form.rows()[2].name, u"End semester"_s);
  form.choosePart(2, u"external"_s);
  form.rows()[2].worth->setText(u"60"_s);
  EXPECT_TRUE(form.submitButton()->isEnabled());
  // Removing "Test" moves the other rows up, so the indexes used above no longer hold. Internal
  // falls to 0 because "Viva" has no part, and the save still goes through: the balance informs
  // but doesn't block.
  form.removeRow(0);
  EXPECT_EQ(form.balanceLine()->text(), u"Internal worth 0 of 40 · external worth 60 of 60"_s);
  sw.fake->reply("PUT", u"/api/erp/college/courses/c1/components"_s, 200, Json::object());
  run(form.submitForm());
  // The body is the whole list, so the removed row shows only by its absence. The added row's 10
  // marks were never typed; they are what addRow() fills in.
  Json sent;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PUT") sent = test::FakeTransport::bodyOf(r);
  // the loaded row keeps its (empty) id and part; the added one sends no id
  EXPECT_EQ(sent, (Json{{"components", Json::array({Json{{"id", ""}, {"name", "Viva"}, {"part", ""}, {"max_marks", 12.5}, {"weightage", 0.0}},
                                                   Json{{"name", "End semester"}, {"part", "external"}, {"max_marks", 10}, {"weightage", 60}}})}}))
      << sent.dump();
  EXPECT_EQ(form.value().value_or(QVariant()).toString(), u"CS101 assessment saved"_s);
}

// A refused number shows its sentence above the buttons, and the box it is about stays whole in
// view beside it, though the box sat at the foot of the fields where the sentence comes: at a
// desktop's and a phone's width.
TEST_F(CoursesScreen, ARefusedNumbersBoxAndItsSentenceBothShow) {
  withProgrammes();
  sw.fake->reply("GET", u"/api/erp/college/courses?programme_id=p1&semester_no=1"_s, 200, Json::array());
  const struct {
    const char *key, *typed, *sentence;
  } cases[] = {{"credits", "four", "Credits must be a number"}, {"total_pass_pct", "forty", "Total pass % must be a number"}};
  for (const QSize size : {QSize(1280, 800), QSize(390, 844)})
    for (const auto &c : cases) {
      SCOPED_TRACE(std::to_string(size.width()) + " " + c.key);
      sw.window.resize(size);
      auto *s = open();
      // open() gives the screen a fixed 900 by 700, so the size under test has to be set again
      // after it.
      s->resize(size);
      settle(2);
      s->addButton()->click();
      CourseSheet *form = sheet();
      ASSERT_TRUE(form);
      settle(2);
      QTest::keyClicks(form->codeField(), u"bc101"_s);
      QTest::keyClicks(form->titleField(), u"Financial Accounting II"_s);
      QLineEdit *box = form->numberField(QString::fromLatin1(c.key));
      // Qt gives keyboard focus only inside the active window, so the form is activated before the
      // box asks for it.
      QApplication::setActiveWindow(form);
      box->setFocus();
      box->setText(QString::fromLatin1(c.typed));
      // The scroll value is the box's lower edge less the view's height: an edge at 700 in a view
      // 500 high gives 200, which puts the box on the view's last rows. The scroll bar clamps a
      // value out of range, so a box near the top just stays where it is.
      auto *fields = form->findChild<QScrollArea *>(u"sheetFields"_s);
      ASSERT_TRUE(fields);
      // as low in the fields' view as the box can be brought
      fields->verticalScrollBar()->setValue(box->mapTo(fields->widget(), QPoint(0, box->height())).y() - fields->viewport()->height());
      settle(2);
      // Focus leaves the box as it would on a click, so the box can't stay in view merely by
      // holding the focus.
      form->submitButton()->setFocus();
      run(form->submitForm());
      settle(4);
      ASSERT_TRUE(form->problemLabel()->isVisible());
      EXPECT_EQ(form->problemLabel()->text(), QString::fromLatin1(c.sentence));
      // The three widgets have different parents, so their rectangles can be compared only in
      // screen coordinates.
      const auto global = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
      const QRect shown = global(box), view = global(fields->viewport()), problem = global(form->problemLabel());
      EXPECT_TRUE(view.contains(shown)) << "the box at " << shown.y() << ".." << shown.bottom() << " of a view " << view.y() << ".."
                                        << view.bottom();
      EXPECT_FALSE(shown.intersects(problem));
      EXPECT_TRUE(global(&sw.window).contains(problem));
      // sheet() takes the first course sheet it finds, so one left open would be picked up in the
      // next round. The form goes before the screen, so it can't already have been freed as the
      // screen's child.
      delete form;
      delete s;
      settle();
    }
}
} // namespace
} // namespace kavrel::college_core
