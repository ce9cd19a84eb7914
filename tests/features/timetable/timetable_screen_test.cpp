// The timetable screen and its two sheets on a scripted service: what the principal sees and
// what is sent.
#include "core/api/erp_api.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/timetable/generate_week_sheet.h"
#include "features/timetable/slot_sheet.h"
#include "features/timetable/timetable_screen.h"
#include "features/timetable/week_grid.h"
#include "support/json_literal.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::timetable {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Runs the timetable screen and its sheets against a fake transport, then checks the widgets, the
// last snack message and the requests that were sent. A test fills the table of scripted replies,
// opens the screen, lets the event loop run, and clicks widgets found by object name. Replies are
// looked up when a request arrives, so they must be in place before the action that sends it, and
// a test can change one midway to turn a refusal into a success. Requests without a scripted reply
// go to the handler the fake already had.
struct TimetableScreens : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  // An exact key wins over a prefix. QHash iterates in no fixed order, so two starred keys that
  // match the same request would make the reply unpredictable; keep prefixes from overlapping.
  QHash<QString, std::pair<int, Json>> answers; // "METHOD path" → reply; a trailing "*" matches a prefix

  void SetUp() override {
    // The cache and the last snack live outside the fixture, so they are cleared before each test
    // to stop one test's data or message from showing up in the next.
    ErpApi::clearCache();
    clearLastSnack();
    sw.signIn(1);
    // The current handler has to be saved before the next statement replaces it, or the fallback
    // at the end of the lambda would call itself.
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString key = QString::fromLatin1(r.method) + u' ' + test::FakeTransport::pathOf(r);
      if (answers.contains(key)) return {answers[key].first, QByteArray::fromStdString(answers[key].second.dump())};
      // The star is cut off before comparing, so "GET /api/erp/timetable*" matches "GET
      // /api/erp/timetable?section_id=s5a". The method is part of the key, so a PATCH to the same
      // path does not match.
      for (auto it = answers.begin(); it != answers.end(); ++it)
        if (it.key().endsWith(u'*') && key.startsWith(it.key().chopped(1)))
          return {it->first, QByteArray::fromStdString(it->second.dump())};
      return base(r);
    };
    // These two keys include the query string, so a request with another limit would miss them and
    // go to the base handler.
    answers[u"GET /api/erp/classes?limit=100"_s] = {200, J(R"({"items":[{"id":"c5","name":"Class 5"}]})")};
    answers[u"GET /api/erp/subjects?limit=100"_s] = {200, J(R"({"items":[{"id":"m","name":"Maths"},{"id":"e","name":"English"}]})")};
    answers[u"GET /api/erp/staff*"_s] = {200, J(R"({"items":[{"id":"t1","first_name":"Asha","last_name":"Rao"}],"meta":{"has_next":false}})")};
    // B is sent before A, so a screen that simply took the first section received would open s5b
    // instead of s5a.
    answers[u"GET /api/erp/sections*"_s] = {
        200, J(R"({"items":[{"id":"s5b","class_id":"c5","name":"B"},{"id":"s5a","class_id":"c5","name":"A"}],"meta":{"has_next":false}})")};
  }
  // The window becomes the screen's parent and so its owner; tests must not delete the returned
  // pointer. The wait at the end gives the first requests time to be answered before anything is
  // checked.
  TimetableScreen *open() {
    auto *screen = new TimetableScreen;
    screen->setParent(&sw.window);
    screen->resize(1280, 800);
    sw.window.show();
    screen->show();
    settle(80);
    return screen;
  }
  // Counts by prefix, so a path without its query covers every query on it. The count runs over
  // the whole test, including what opening the screen sent.
  int sent(const QByteArray &method, const QString &prefix) const {
    int n = 0;
    for (const auto &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r).startsWith(prefix)) ++n;
    return n;
  }
  // Searches from the newest request backwards and returns a null Json when none used this method.
  Json lastBody(const QByteArray &method) const {
    for (auto it = sw.fake->requests.crbegin(); it != sw.fake->requests.crend(); ++it)
      if (it->method == method) return test::FakeTransport::bodyOf(*it);
    return Json();
  }
  // Sheets are looked for among the application's top-level widgets, not under the screen. The
  // visibility check skips a closed sheet that has not been deleted yet, and the result is null
  // when none is open, so callers assert on it first.
  template <typename D> D *sheet() {
    settle(20);
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<D *>(w); d && d->isVisible()) return d;
    return nullptr;
  }
  std::vector<StaffRecord> staff() { return {StaffRecord::fromJson(J(R"({"id":"t1","first_name":"Asha"})"))}; }
};

TEST_F(TimetableScreens, TheFirstSectionsWeekIsDrawnAndACellOpensTheEditor) {
  answers[u"GET /api/erp/timetable*"_s] = {200, J(R"({"items":[
    {"id":"p1","section_id":"s5a","day_of_week":0,"period_no":1,"subject_id":"m","teacher_id":"t1","start_time":"08:30:00"},
    {"id":"p5","section_id":"s5a","day_of_week":4,"period_no":5,"subject_id":"e"}],"meta":{"has_next":false}})")};
  TimetableScreen *screen = open();
  ASSERT_FALSE(screen->error()) << screen->error()->toStdString();
  EXPECT_EQ(screen->chosen(), std::optional(u"s5a"_s)); // A before B
  EXPECT_EQ(sent("GET", u"/api/erp/timetable?section_id=s5a"_s), 1);
  ASSERT_TRUE(screen->grid());
  EXPECT_EQ(screen->grid()->week().periods, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})); // as printed
  EXPECT_EQ(screen->grid()->cellDescription(0, 0), u"Mon, period 1: Maths, Asha Rao, 08:30"_s);
  EXPECT_EQ(screen->csvFileName(), u"Class 5 A.csv"_s);
  EXPECT_EQ(screen->printTitle(), u"Class 5 A — Weekly Timetable"_s);
  for (const char *name : {"printWeek", "exportWeek", "layOutWeek"})
    EXPECT_TRUE(screen->findChild<QToolButton *>(QString::fromLatin1(name))->isVisibleTo(screen)) << name;

  // the keyboard reaches a cell and opens it
  screen->grid()->setFocus();
  // The cursor starts at Monday, period 1: Right moves to Tuesday and Down to period 2. Left and
  // Up then go back, so Return opens the filled cell.
  QTest::keyClick(screen->grid(), Qt::Key_Right);
  QTest::keyClick(screen->grid(), Qt::Key_Down);
  EXPECT_EQ(screen->grid()->accessibleDescription(), u"Tue, period 2: free"_s);
  QTest::keyClick(screen->grid(), Qt::Key_Left);
  QTest::keyClick(screen->grid(), Qt::Key_Up);
  QTest::keyClick(screen->grid(), Qt::Key_Return);
  auto *edit = sheet<SlotSheet>();
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->title(), u"Mon · period 1"_s);
  // The clear button exists only when the sheet edits a stored slot; the empty-week test checks
  // that a new one lacks it.
  EXPECT_TRUE(edit->findChild<QPushButton *>(u"slotClear"_s));
  EXPECT_EQ(edit->findChild<QLineEdit *>(u"slotStart"_s)->text(), u"08:30"_s);

  // a refusal keeps the sheet open with the server's words alone
  answers[u"PATCH /api/erp/timetable/p1"_s] = {409, J(R"({"detail":"Asha Rao already teaches Class 6 A in period 1 on Monday."})")};
  QTest::mouseClick(edit->findChild<QPushButton *>(u"slotSave"_s), Qt::LeftButton);
  settle(40);
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(lastSnack(), u"Asha Rao already teaches Class 6 A in period 1 on Monday."_s);
  EXPECT_EQ(lastBody("PATCH")["start_time"], "08:30"); // sent back in the shorter form

  // a save that goes through closes the sheet and reloads the week
  answers[u"PATCH /api/erp/timetable/p1"_s] = {200, J(R"({"id":"p1"})")};
  QTest::mouseClick(edit->findChild<QPushButton *>(u"slotSave"_s), Qt::LeftButton);
  settle(80);
  // One read came from opening the screen and one from the save that succeeded, so a total of 2
  // also shows that the refused save did not reload the week.
  EXPECT_EQ(sent("GET", u"/api/erp/timetable?section_id=s5a"_s), 2);
}

TEST_F(TimetableScreens, ASchoolWithoutSectionsAsksForNothing) {
  // Reusing the key from SetUp replaces that reply instead of adding a second prefix that matches
  // the same request.
  answers[u"GET /api/erp/sections*"_s] = {200, J(R"({"items":[],"meta":{"has_next":false}})")};
  TimetableScreen *screen = open();
  EXPECT_FALSE(screen->chosen());
  // The picker is not created at all here, while the print button exists but stays hidden, hence
  // the two kinds of check.
  EXPECT_FALSE(screen->findChild<QWidget *>(u"sectionPicker"_s));
  EXPECT_FALSE(screen->findChild<QToolButton *>(u"printWeek"_s)->isVisibleTo(screen));
  EXPECT_FALSE(screen->findChild<QPushButton *>(u"emptyLayOut"_s));
  EXPECT_EQ(sent("GET", u"/api/erp/timetable"_s), 0);
  EXPECT_EQ(screen->csvFileName(), u"timetable.csv"_s);
  EXPECT_EQ(screen->printTitle(), u"Weekly Timetable"_s);
}

TEST_F(TimetableScreens, LoadFailuresSayWhichReadFailed) {
  answers[u"GET /api/erp/timetable*"_s] = {500, J(R"({"detail":"down"})")};
  TimetableScreen *screen = open();
  ASSERT_TRUE(screen->error());
  // The screen uses its own sentence for a failed read and leaves out the server's "down"; a
  // refused save, in contrast, shows the server's words.
  EXPECT_EQ(*screen->error(), u"Could not load the timetable."_s);
  EXPECT_TRUE(screen->findChild<QToolButton *>(u"layOutWeek"_s)->isVisibleTo(screen)); // the actions stay
}

TEST_F(TimetableScreens, ABootFailureLeavesNoActions) {
  // Without classes there is no section to act on, so the actions are hidden, unlike after a
  // failed timetable read.
  answers[u"GET /api/erp/classes?limit=100"_s] = {500, J(R"({"detail":"down"})")};
  auto *boot = open();
  ASSERT_TRUE(boot->error());
  EXPECT_EQ(*boot->error(), u"Could not load classes and sections."_s);
  EXPECT_FALSE(boot->findChild<QToolButton *>(u"printWeek"_s)->isVisibleTo(boot));
}

TEST_F(TimetableScreens, AnEmptyWeekOffersTheGeneratorWithoutReplacing) {
  answers[u"GET /api/erp/timetable*"_s] = {200, J(R"({"items":[],"meta":{"has_next":false}})")};
  TimetableScreen *screen = open();
  ASSERT_TRUE(screen->findChild<QPushButton *>(u"emptyAddPeriod"_s));
  QTest::mouseClick(screen->findChild<QPushButton *>(u"emptyAddPeriod"_s), Qt::LeftButton);
  auto *add = sheet<SlotSheet>();
  ASSERT_TRUE(add);
  EXPECT_EQ(add->title(), u"Mon · period 1"_s);
  EXPECT_FALSE(add->findChild<QPushButton *>(u"slotClear"_s));
  EXPECT_FALSE(add->findChild<QPushButton *>(u"slotSave"_s)->isEnabled()); // until a subject is picked
  add->reject();
  settle(20);

  QTest::mouseClick(screen->findChild<QPushButton *>(u"emptyLayOut"_s), Qt::LeftButton);
  auto *gen = sheet<GenerateWeekSheet>();
  ASSERT_TRUE(gen);
  // The week has no slots, so there is nothing to replace and the sheet leaves the choice out.
  EXPECT_FALSE(gen->offersReplace());
  // "ab" is not a number, so the field falls back to its default of 8, while " 5 " is trimmed and
  // used as 5. Both show up in the body checked below.
  gen->findChild<QLineEdit *>(u"periods_per_day"_s)->setText(u"ab"_s);
  gen->findChild<QLineEdit *>(u"days"_s)->setText(u" 5 "_s);
  answers[u"POST /api/erp/timetable/generate"_s] = {200, J(R"({"created":40,"subjects_used":6,"mapped_teachers":3,"unstaffed":0})")};
  QTest::mouseClick(gen->findChild<QPushButton *>(u"generate"_s), Qt::LeftButton);
  settle(80);
  // Comparing the dumped text also catches an extra or missing key. The fields not touched here
  // show the sheet's defaults, and overwrite is sent as false even though the choice was not
  // offered.
  EXPECT_EQ(lastBody("POST").dump(),
            R"({"section_id":"s5a","periods_per_day":8,"days":5,"period_minutes":45,"start_hour":8,"lunch_after":4,"lunch_minutes":30,"overwrite":false})");
  // The figures 40 and 6 come from the reply's created and subjects_used, and the closing words
  // fit an unstaffed count of 0.
  EXPECT_EQ(lastSnack(), u"Generated 40 periods from 6 subjects — every period staffed by a teacher of that subject"_s);
  EXPECT_EQ(sent("GET", u"/api/erp/timetable?section_id=s5a"_s), 2);
}

TEST_F(TimetableScreens, SlotBodiesCarryOnlyWhatWasChosen) {
  sw.window.show();
  // a new slot, unassigned, no times: the four keys only; the day is sent as given
  SlotSheet fresh(u"s5a"_s, 7, 2, {J(R"({"id":"m","name":"Maths"})")}, staff(), std::nullopt, &sw.window);
  // Day 7 is past the last shown day, so the title falls back to "Sat", while the request below
  // still carries 7.
  EXPECT_EQ(fresh.title(), u"Sat · period 2"_s);
  fresh.chooseSubject(u"m"_s);
  EXPECT_EQ(fresh.requestBody().dump(), R"({"section_id":"s5a","day_of_week":7,"period_no":2,"subject_id":"m"})");

  // a slot that had a teacher and is now unassigned says so, or the server would keep the teacher
  SlotSheet change(u"s5a"_s, 0, 1, {}, staff(),
                   J(R"({"id":"p1","subject_id":"m","teacher_id":"t1","start_time":"09:00:00","end_time":null})"), &sw.window);
  EXPECT_EQ(change.teacher(), std::optional(u"t1"_s));
  change.chooseTeacher(std::nullopt);
  EXPECT_EQ(change.requestBody().dump(),
            R"({"section_id":"s5a","day_of_week":0,"period_no":1,"subject_id":"m","teacher_id":null,"start_time":"09:00"})");
  // Text already without seconds is kept as it stands, with no zero added in front, and a missing
  // key reads as empty.
  EXPECT_EQ(timeFieldText(J(R"({"t":"9:00"})"), "t"), u"9:00"_s);
  EXPECT_EQ(timeFieldText(J(R"({})"), "t"), QString());
}

TEST_F(TimetableScreens, GeneratorNumbersFallBackWhenNotWhole) {
  // Any whole number is accepted here, 0 and -3 included, because size is judged separately by
  // problem(). "4.5" gives the fallback 8 and is not cut to 4.
  const std::tuple<QString, int, int> cases[] = {
      {QString(), 8, 8}, {u"abc"_s, 8, 8}, {u" 10 "_s, 8, 10}, {u"0"_s, 8, 0}, {u"-3"_s, 8, -3}, {u"4.5"_s, 8, 8}};
  for (const auto &[text, fallback, want] : cases) EXPECT_EQ(GenerateWeekSheet::numberOr(text, fallback), want) << text.toStdString();
  GenerateWeekSheet replacing(u"s1"_s, true, &sw.window);
  ASSERT_TRUE(replacing.offersReplace());
  replacing.findChild<QCheckBox *>(u"replaceWeek"_s)->setChecked(true);
  EXPECT_EQ(replacing.requestBody()["overwrite"], true);

  // a whole number past a field's size is told, and nothing is sent; small negatives still go
  const std::tuple<const char *, QString, std::optional<QString>> sized[] = {
      {"periods_per_day", u"100"_s, u"Periods a day cannot exceed 24"_s},
      {"periods_per_day", u"99999999999999999999"_s, u"Periods a day cannot exceed 24"_s},
      {"days", u"-100000"_s, u"Days a week must be at least -7"_s},
      {"days", u"-3"_s, std::nullopt},
      {"period_minutes", u"1e9"_s, std::nullopt}};
  for (const auto &[key, text, problem] : sized) {
    // A new sheet for each case keeps text typed for one field from affecting the next result.
    GenerateWeekSheet gen(u"s1"_s, false, &sw.window);
    gen.findChild<QLineEdit *>(QString::fromLatin1(key))->setText(text);
    EXPECT_EQ(gen.problem(), problem) << text.toStdString();
  }
  sw.window.show();
  GenerateWeekSheet huge(u"s1"_s, false, &sw.window);
  huge.findChild<QLineEdit *>(u"periods_per_day"_s)->setText(u"100000"_s);
  huge.show();
  QTest::mouseClick(huge.findChild<QPushButton *>(u"generate"_s), Qt::LeftButton);
  settle(40);
  EXPECT_EQ(lastSnack(), u"Periods a day cannot exceed 24"_s);
  // The snack alone would not prove that the request was held back, so the count of POSTs is
  // checked as well.
  EXPECT_EQ(sent("POST", u"/api/erp/timetable/generate"_s), 0);
}

} // namespace
} // namespace kavrel::timetable
