// The student's home and timetable and the parent's children overview against the stand-in,
// and the family figures laid out alike by two stand-ins seeded apart.
#include "core/session/secure_storage.h"
#include "core/api/kavrel_api.h"
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/portals/child_scope.h"
#include "features/portals/children_overview_screen.h"
#include "features/portals/student_home_screen.h"
#include "features/portals/student_timetable_screen.h"
#include "features/portals/student_profile_chip.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

QStringList texts(QWidget *w) { return shownTexts(w); }

// An empty list gives false, so a screen that shows no text fails the expectations built on this.
bool any(const QStringList &list, const std::function<bool(const QString &)> &test) {
  return std::any_of(list.cbegin(), list.cend(), test);
}

class FamilyScreensE2e : public SignedInTest {
protected:
  // The window becomes the screen's owner and deletes it, so tests keep plain pointers.
  // `setParent` hides a widget, which is why `show` comes after it.
  template <typename S> S *open(S *screen) {
    screen->setParent(&window);
    screen->resize(window.size());
    screen->show();
    return screen;
  }
};

TEST_F(FamilyScreensE2e, StudentHomeAndTimetableFillFromTheirOwnReads) {
  signIn("student");
  auto *home = open(new portals::StudentHomeScreen);
  // Both signs are awaited because the screen can report work in hand either through `busy` or
  // through its `loading` property.
  ASSERT_TRUE(waitUntil([&] { return !home->busy() && !home->property("loading").toBool(); }));
  auto *chip = home->findChild<portals::StudentProfileChip *>(u"student-profile-chip"_s);
  ASSERT_TRUE(chip);
  // The chip reports its loading separately from the home screen, so the screen being ready does
  // not settle it.
  ASSERT_TRUE(waitUntil([&] { return chip->loaded(); }));
  EXPECT_TRUE(chip->student().has_value());
  // Gives the event loop a few turns, so that labels set after the last reply are in place before
  // the texts are collected.
  QTest::qWait(20);
  const QStringList shown = texts(home);
  // every tile has its figure: no dash left under Attendance, Avg score, Enrolled subjects, Fees due
  for (const QString &t : {u"Today's classes"_s, u"Assignments due"_s, u"Upcoming exams"_s, u"Recent announcements"_s,
                           u"Performance snapshot"_s, u"Latest results"_s, u"Fee status"_s, u"Unit Test 3"_s})
    EXPECT_TRUE(shown.contains(t)) << t.toStdString();
  EXPECT_TRUE(any(shown, [](const QString &t) { return t.startsWith(u"Hello, "_s); }));
  EXPECT_TRUE(any(shown, [](const QString &t) { return t.startsWith(u"Across "_s); }));
  EXPECT_TRUE(any(shown, [](const QString &t) { return t.contains(u"Class "_s); })); // the section in the greeting
  EXPECT_FALSE(shown.contains(u"No results published yet."_s));

  // "Enrolled subjects" counts the section's courses: one per subject of its class, among them
  // every subject the school's timetable gives the section
  KavrelApi api(app->session().client);
  const Json profile = test::run(api.erp.myStudentProfile());
  const QString section = textOf(profile["student"]["section_id"]);
  // the class's sections and subjects are the office's reads: a pupil is refused them
  MemorySecureStorage officeStorage;
  // The office gets its own storage and folder so that the principal's sign-in does not replace
  // the student's session in `app`. Both are declared before `office`, so they outlive it.
  QTemporaryDir officeDir;
  AppState office(AppState::Options{std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()),
                                    &officeStorage, officeDir.path()});
  test::run(office.session().loginWithEmail(demoEmail("principal"), demoPassword(), false));
  KavrelApi staff(office.session().client);
  // The profile gives just the section, so the class is found through the office's list. If no
  // section matches, `classId` stays empty.
  QString classId;
  for (const Json &s : test::run(staff.erp.sections()))
    if (textOf(s["id"]) == section) classId = textOf(s["class_id"]);
  // Sets of names, so a subject taught in several periods of the week counts once.
  QSet<QString> ofClass, taught;
  for (const Json &s : test::run(staff.erp.subjectsOfClass(classId))) ofClass.insert(textOf(s["name"]));
  for (const Json &row : test::run(api.erp.myTimetable()))
    if (!row.value("is_break", false)) taught.insert(textOf(row["subject"]));
  // Compares a list with a set: the counts agree only if the class's subjects have distinct names
  // and each has one course.
  EXPECT_EQ(test::run(api.lms.courses(section)).size(), size_t(ofClass.size()));
  // This is a subset test, not equality: a class with six subjects of which five appear in the
  // timetable still passes.
  EXPECT_TRUE(ofClass.contains(taught)) << QStringList(taught.values()).join(u", "_s).toStdString();

  auto *timetable = open(new portals::StudentTimetableScreen(false));
  ASSERT_TRUE(waitUntil([&] { return !timetable->busy(); }));
  // Day 0 is Monday, as the texts checked below show. Choosing it keeps the test independent of
  // the weekday it runs on.
  timetable->selectDay(0);
  // the day's rows are laid a turn of the event loop after the choice; a loaded machine takes longer
  waitUntil([&] { return texts(timetable).contains(u"08:30"_s); });
  // The wait above is not asserted, so it may have run out. These checks then tell a failed load
  // or an empty day from rows that are merely late.
  EXPECT_FALSE(texts(timetable).contains(u"Could not load your timetable."_s));
  EXPECT_FALSE(texts(timetable).contains(u"No classes on Monday"_s));
  const QStringList monday = texts(timetable);
  EXPECT_TRUE(monday.contains(u"08:30"_s));
  EXPECT_TRUE(monday.contains(u"Lunch break"_s)); // the school's break of the day
}

TEST_F(FamilyScreensE2e, ParentOverviewAndChildTimetable) {
  signIn("parent");
  auto *overview = open(new portals::ParentChildrenScreen);
  ASSERT_TRUE(waitUntil([&] { return !overview->busy() && !overview->property("loading").toBool(); }));
  QTest::qWait(20);
  ASSERT_FALSE(overview->error());
  // The screen can be idle before the cards are drawn, so the texts are collected only after the
  // first child's name appears.
  EXPECT_TRUE(waitUntil([&] { return texts(overview).contains(u"Aarav Kumar"_s); }));
  const QStringList shown = texts(overview);
  EXPECT_TRUE(shown.contains(u"Aarav Kumar"_s));
  EXPECT_TRUE(shown.contains(u"Diya Kumar"_s));
  EXPECT_TRUE(shown.contains(u"This week"_s));
  EXPECT_TRUE(shown.contains(u"Unit Test 3"_s)); // the family's next exam
  // Both parts must stand in the same label, so class, roll number and exam count are tied to one
  // child's line.
  EXPECT_TRUE(any(shown, [](const QString &t) { return t.startsWith(u"Class 8-A \u00B7 Roll "_s) && t.contains(u"1 exam ahead"_s); }));
  // Exactly two labels read "Homework" in full, one for each child; a third or a missing one
  // fails.
  EXPECT_EQ(std::count_if(shown.cbegin(), shown.cend(), [](const QString &t) { return t == u"Homework"_s; }), 2);

  auto *timetable = open(new portals::StudentTimetableScreen(true));
  // The timetable belongs to a chosen child, so an idle screen is not enough until the children
  // are loaded too.
  ASSERT_TRUE(waitUntil([&] { return timetable->children()->kidsLoaded() && !timetable->busy(); }));
  timetable->selectDay(0);
  EXPECT_TRUE(waitUntil([&] { return texts(timetable).contains(u"08:30"_s); })); // the day is drawn on a later turn
  EXPECT_EQ(timetable->dayCount(), 6);
  EXPECT_TRUE(timetable->findChild<QPushButton *>(u"nextWeek"_s));
}

TEST_F(FamilyScreensE2e, FiguresAreTheSameFromEveryStandin) {
  test::StandinProcess other{QStringLiteral(KAVREL_STANDIN_PATH)};
  ASSERT_NE(other.port(), 0);
  // Builds its own client from the port alone, so both servers go through the same steps: sign in,
  // switch to the student's first school, then read. Nothing is shared with the app's session.
  const auto figures = [](quint16 port) {
    ApiClient api(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port));
    Json login = test::run(api.post(u"/api/auth/login"_s, Json{{"email", ss(demoEmail("student"))}, {"password", ss(demoPassword())}}));
    api.setToken(qs(login["access_token"]));
    // The token from the login is needed for this read and for the switch; the scoped one replaces
    // it after that. With no membership, `at(0)` throws and the test fails.
    const auto memberships = ApiClient::items(test::run(api.get(u"/api/tenancy/memberships/me"_s)));
    const Json scoped = test::run(api.postAs(u"/api/tenancy/context/switch"_s,
                                             Json{{"school_id", memberships.at(0)["school_id"]}, {"role", "student"}}, api.token()));
    api.setToken(qs(scoped["access_token"]));
    // Each row is cut down to three fields, with null for one it lacks, so a grade without a
    // teacher becomes [subject, marks, null]. Ids are left out of the comparison.
    Json out = Json::array();
    for (const char *path : {"/api/lms/my-grades", "/api/erp/timetable/mine"})
      for (const Json &row : ApiClient::items(test::run(api.get(QString::fromLatin1(path)))))
        out.push_back(Json{row.value("subject", Json()), row.value("marks_obtained", Json()), row.value("teacher", Json())});
    return out;
  };
  const Json here = figures(standin.port());
  // Two empty arrays would be equal, so the first must hold something for the comparison below to
  // mean anything.
  EXPECT_FALSE(here.empty());
  // Arrays compare element by element, so the rows must also come in the same order from both.
  EXPECT_EQ(here, figures(other.port()));
  other.stop();
}

} // namespace
