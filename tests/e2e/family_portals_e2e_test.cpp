// The student's teachers, library and results and the parent's meetings and account against the
// stand-in: a rating sent and shown, a conversation started and a message sent, a meeting asked
// for and listed, a preference saved and read back.
#include "core/app_state.h"
#include "core/academic/json_read.h"
#include "core/values/clock.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/family_bits.h"
#include "features/messages/thread_screen.h"
#include "features/portals/my_teachers_screen.h"
#include "features/portals/parent_account_screen.h"
#include "features/portals/parent_meetings_screen.h"
#include "features/portals/student_library_screen.h"
#include "features/portals/student_results_screen.h"
#include "features/portals/teacher_rating_sheet.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

struct Pages : Navigator {
  QList<QWidget *> pushed;
  void push(QWidget *page) override { pushed.append(page); }
  bool canPop(const QWidget *) const override { return false; }
  void pop(QWidget *) override {}
  void popToRoot() override {}
};

class FamilyPortalsE2e : public SignedInTest {
protected:
  ~FamilyPortalsE2e() override { scope->navigator = nullptr; } // the pages go before the window
  void signIn(const char *role) {
    scope->navigator = &pages;
    SignedInTest::signIn(role);
  }
  // Reparenting a QWidget hides it, so show() has to follow setParent(). From then on the window
  // owns the screen, and tests don't delete what they open.
  template <typename S> S *open(S *screen) {
    screen->setParent(&window);
    screen->resize(window.size());
    screen->show();
    return screen;
  }
  Pages pages;
};

TEST_F(FamilyPortalsE2e, StudentRatesAndMessagesATeacher) {
  signIn("student");
  auto *screen = open(new portals::MyTeachersScreen(false));
  // The "loading" property is read by name; if a screen has not set it, the invalid QVariant reads
  // as false and only busy() holds the wait.
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->property("loading").toBool(); }));
  ASSERT_TRUE(screen->teachers() && screen->teachers()->classLabel);
  ASSERT_TRUE(screen->teachers()->classTeacher);
  // Taken by copy, since the screen is refreshed below while this teacher's staffId is still
  // needed.
  const MyTeacher lead = *screen->teachers()->classTeacher;
  EXPECT_FALSE(screen->teachers()->subjects.empty());

  auto *sheet = new portals::TeacherRatingSheet(lead, screen);
  sheet->show();
  sheet->setRating(4);
  sheet->comment()->setPlainText(u"Explains fractions patiently."_s);
  test::run(sheet->send());
  ASSERT_TRUE(sheet->value());
  sheet->deleteLater();
  test::run(screen->refresh());
  // The wait includes the presence of the key because at() on the next line throws for a missing
  // one.
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->ratings().count(lead.staffId); }));
  EXPECT_EQ(screen->ratings().at(lead.staffId), 4);
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"Rated 4/5"_s); }));

  // the class teacher has a login: a conversation opens and takes a message
  auto *message = screen->findChild<QPushButton *>(u"messageTeacher"_s);
  ASSERT_TRUE(message);
  QTest::mouseClick(message, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !pages.pushed.isEmpty(); }));
  auto *thread = qobject_cast<messages::ThreadScreen *>(pages.pushed.last());
  ASSERT_TRUE(thread);
  // The navigator only recorded the page, so the test gives it an owner and makes it visible
  // itself.
  thread->setParent(&window);
  thread->show();
  ASSERT_TRUE(waitUntil([&] { return !thread->busy(); }));
  thread->composer()->setPlainText(u"May I see my unit test paper?"_s);
  test::run(thread->send());
  ASSERT_EQ(thread->messages().size(), 1u);
  // Loading again must leave one message: the one added by send() and the one that comes back from
  // the server must not both be listed.
  test::run(thread->load(true));
  ASSERT_EQ(thread->messages().size(), 1u);
  EXPECT_EQ(thread->messages()[0]["body"], "May I see my unit test paper?");
}

TEST_F(FamilyPortalsE2e, StudentLibraryAndResultsFill) {
  signIn("student");
  auto *library = open(new portals::StudentLibraryScreen);
  ASSERT_TRUE(waitUntil([&] { return !library->busy() && !library->property("loading").toBool(); }));
  EXPECT_FALSE(library->error());
  EXPECT_TRUE(waitUntil([&] { return shownTexts(library).contains(u"Available"_s); }));
  QStringList tiles;
  // The accessible names carry label and figure together. QStringList::value() yields an empty
  // string past the end, so a missing tile fails its comparison below without an out-of-range
  // access.
  for (QWidget *tile : library->findChild<CountTiles *>()->tileWidgets()) tiles << tile->accessibleName();
  EXPECT_EQ(tiles.value(0), u"Books out: 2"_s);
  EXPECT_EQ(tiles.value(1), u"Overdue: 1"_s);
  // the library's own fine of ₹2 a day, on the book brought back six days late
  EXPECT_EQ(tiles.value(2), u"Fines: \u20B912"_s);
  library->selectTab(1);
  ASSERT_TRUE(waitUntil([&] { return shownTexts(library).contains(u"Returned"_s); }));
  EXPECT_TRUE(shownTexts(library).contains(u"Overdue"_s));

  auto *results = open(new portals::StudentResultsScreen);
  ASSERT_TRUE(waitUntil([&] { return !results->busy() && !results->property("loading").toBool(); }));
  EXPECT_FALSE(results->error());
  EXPECT_FALSE(results->grades().empty());
  // the published results fill in after the figures, on a later turn of the event loop
  EXPECT_TRUE(waitUntil([&] { return shownTexts(results).contains(u"Exam results"_s); }));
}

// The results page's published marks are the marks of the released report card beside them,
// so its overall figure and the card's percentage tell one figure.
TEST_F(FamilyPortalsE2e, TheResultsAndTheReportCardTellOneFigure) {
  signIn("student");
  auto *results = open(new portals::StudentResultsScreen);
  ASSERT_TRUE(waitUntil([&] { return !results->busy() && !results->property("loading").toBool(); }));
  ASSERT_FALSE(results->error());
  const Json card = test::run(app->client().get(u"/api/erp/report-cards/mine/card?term=Term%201"_s));
  ASSERT_TRUE(card["cards"].is_array() && card["cards"].size() == 1u);
  const Json &mine = card["cards"][0];
  QStringList exams;
  for (const Json &e : card["exams"]) exams << qs(e.get<std::string>());
  double got = 0, max = 0;
  // Sums just the exams the card lists. A grade without a numeric mark adds nothing to the marks
  // obtained but still adds its maximum: 40 of 50 plus an unmarked paper of 50 gives 40 of 100.
  for (const Json &g : results->grades())
    if (exams.contains(academic::textAt(g, "exam"))) {
      if (const Json m = g.value("marks_obtained", Json()); m.is_number()) got += m.get<double>();
      max += g.value("max_marks", Json(0)).get<double>();
    }
  EXPECT_EQ(got, mine["total_obtained"].get<double>());
  EXPECT_EQ(max, mine["total_max"].get<double>());
  // every published mark on the page belongs to an exam the card shows
  for (const Json &g : results->grades()) EXPECT_TRUE(exams.contains(academic::textAt(g, "exam"))) << g.dump();
}

TEST_F(FamilyPortalsE2e, ParentAsksForAMeetingAndSavesAPreference) {
  signIn("parent");
  auto *meetings = open(new portals::ParentMeetingsScreen);
  ASSERT_TRUE(waitUntil([&] { return !meetings->busy() && !meetings->property("loading").toBool(); }));
  ASSERT_FALSE(meetings->error());
  ASSERT_EQ(meetings->kids().size(), 2u);
  auto *sheet = new portals::PtmRequestSheet(meetings->kids(), meetings);
  sheet->show();
  ASSERT_TRUE(waitUntil([&] { return bool(sheet->options()); }));
  ASSERT_FALSE(sheet->options()->empty());
  sheet->chooseTeacher(sheet->options()->front().id);
  // Moves on from a week ahead to the first Monday, so the meeting is 7 to 13 days away: from a
  // Monday it is exactly 7 days, from a Wednesday 12 (7, then 5 more).
  QDate day = Clock::today().addDays(7);
  while (day.dayOfWeek() != 1) day = day.addDays(1);
  sheet->setMoment(QDateTime(day, QTime(10, 0), Qt::UTC));
  sheet->topic()->setPlainText(u"How is the reading going?"_s);
  test::run(sheet->send());
  // Both parts matter: the sheet must have set a value, and that value must be true. On failure
  // the sheet's own error text is printed.
  ASSERT_TRUE(sheet->value() && sheet->value()->toBool()) << sheet->errorLabel()->text().toStdString();
  sheet->deleteLater();
  test::run(meetings->refresh());
  ASSERT_TRUE(waitUntil([&] { return !meetings->busy() && shownTexts(meetings).contains(u"Your requests"_s); }));
  EXPECT_TRUE(shownTexts(meetings).contains(u"Waiting for the teacher"_s));

  auto *account = open(new portals::ParentAccountScreen(portals::ParentAccountTab::payments));
  ASSERT_TRUE(waitUntil([&] { return account->document().has_value() && !account->profileLoading(); }));
  // The dotted name is one flat key, not a path into nested objects; values() is read with the
  // same key below.
  account->set(Json{{"billing.preferredMethod", "Card"}});
  // The save has to finish before loadPrefs(), or the reload could read the preference as it was
  // before.
  ASSERT_TRUE(waitUntil([&] { return account->pendingSaves() == 0; }));
  EXPECT_FALSE(account->saveFailed());
  test::run(account->loadPrefs());
  ASSERT_TRUE(account->document());
  EXPECT_EQ(account->values()["billing.preferredMethod"], "Card");
  account->selectTab(portals::ParentAccountTab::profile);
  ASSERT_TRUE(waitUntil([&] { return account->kids().size() == 2; }));
  // the office contact is found among the school's staff who can be written to
  ASSERT_TRUE(waitUntil([&] {
    // The button is looked up afresh on every try, because it may not exist yet when the tab has
    // just been selected.
    auto *office = account->findChild<portals::AskOfficeButton *>();
    return office && office->isVisible() && !office->loading();
  }));
  const auto *office = account->findChild<portals::AskOfficeButton *>();
  ASSERT_TRUE(office->contact());
  EXPECT_FALSE(academic::textAt(*office->contact(), "user_id").isEmpty());
}

} // namespace
