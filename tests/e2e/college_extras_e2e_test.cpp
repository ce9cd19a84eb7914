// The demo college's teaching desk and results against the stand-in: the teacher records a
// class on the attendance register, which then reads as recorded in the classes held, and saves
// a mark that the sheet shows when read again; the student reads their grade card and
// attendance; the parent switches between their two children.
#include "core/session/active_child.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/college/attainment_screen.h"
#include "features/college/class_attendance_screen.h"
#include "features/college/college_extras_module.h"
#include "features/college/marks_entry_screen.h"
#include "features/college/programme_outcomes_screen.h"
#include "features/college/semester_results_screen.h"
#include "features/common/family_bits.h"
#include "features/common/snack.h"
#include "features/portals/child_scope.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <map>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class CollegeExtrasE2e : public SignedInTest {
protected:
  template <typename S> S *open(const char *role, const char *href) {
    auto *s = qobject_cast<S *>(college_extras::buildModuleScreen(QString::fromLatin1(role), QString::fromLatin1(href)));
    if (!s) return nullptr;
    s->setParent(&window);
    s->resize(1280, 800);
    s->show();
    settled(s);
    return s;
  }
  static bool settled(LoadingScreen *s) {
    return waitUntil([&] { return s->state() != LoadingScreen::State::loading && !s->busy(); });
  }
};

} // namespace

TEST_F(CollegeExtrasE2e, ATeacherRecordsAClassThatThenReadsAsRecorded) {
  signIn("college-teacher", true);
  auto *s = open<college_extras::ClassAttendanceScreen>("teacher", "/college/attendance");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  ASSERT_TRUE(s->chosenKey());
  // the demo's classes are all class 1 of their day: class 6 of today is a new one
  s->chooseSlot(6);
  ASSERT_TRUE(settled(s));
  ASSERT_TRUE(waitUntil([&] { return s->saveButton()->isEnabled(); }));
  EXPECT_EQ(s->saveButton()->text(), u"Save class"_s);
  s->topic()->setText(u"Revision"_s);
  test::run(s->save());
  EXPECT_TRUE(lastSnack().startsWith(u"Saved: "_s)) << lastSnack().toStdString();
  ASSERT_TRUE(settled(s));
  EXPECT_EQ(s->saveButton()->text(), u"Update class"_s);
  const QString today = college_extras::fmtDay(Json(ss(isoDate(QDate::currentDate()))));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(s).contains(today + u" · class 6 · 1 hour"_s); }))
      << shownTexts(s).join(u" | "_s).toStdString();
  EXPECT_EQ(s->topic()->text(), u"Revision"_s);
}

TEST_F(CollegeExtrasE2e, AMarkSavedIsShownWhenTheSheetIsReadAgain) {
  signIn("college-teacher", true);
  auto *s = open<college_extras::CollegeMarksEntryScreen>("teacher", "/college/marks");
  ASSERT_TRUE(s);
  ASSERT_TRUE(waitUntil([&] { return !s->findChildren<QLineEdit *>().isEmpty(); }));
  QLineEdit *cell = nullptr;
  for (QLineEdit *e : s->findChildren<QLineEdit *>())
    if (!cell && e->objectName().startsWith(u"cell_"_s) && e->objectName().endsWith(u"-int"_s)) cell = e;
  ASSERT_TRUE(cell);
  const QString key = cell->objectName().mid(5);
  const QString typed = cell->text() == u"33"_s ? u"34"_s : u"33"_s;
  cell->selectAll();
  QTest::keyClicks(cell, typed);
  ASSERT_TRUE(s->saveButton()->isEnabled());
  EXPECT_EQ(s->saveButton()->text(), u"Save 1"_s);
  test::run(s->save());
  EXPECT_EQ(lastSnack(), u"Saved 1 marks"_s);
  ASSERT_TRUE(settled(s));
  ASSERT_TRUE(s->cell(key));
  EXPECT_EQ(s->cell(key)->text(), typed);
  EXPECT_FALSE(s->saveButton()->isEnabled());
}

TEST_F(CollegeExtrasE2e, AStudentReadsTheirGradeCardAndAttendance) {
  signIn("college-student", true);
  auto *s = open<college_extras::SemesterResultsScreen>("student", "/college/results");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(waitUntil([&] { return shownTexts(s).contains(u"GRADE CARD"_s); })) << shownTexts(s).join(u" | "_s).toStdString();
  const QStringList shown = shownTexts(s);
  EXPECT_TRUE(shown.contains(u"Aditi Rao"_s));
  EXPECT_FALSE(shown.filter(u"Attendance · semester "_s).isEmpty());
  EXPECT_TRUE(shown.contains(u"Results not published yet"_s)); // this semester's are worked out, not out
  EXPECT_FALSE(shown.filter(u"SGPA "_s).isEmpty());             // the semesters before are
}

TEST_F(CollegeExtrasE2e, AParentSwitchesBetweenTheirChildren) {
  signIn("college-parent", true);
  auto *s = open<college_extras::SemesterResultsScreen>("parent", "/college/results");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled) << shownTexts(s).join(u" | "_s).toStdString();
  ASSERT_EQ(s->scope()->kids().size(), 2u);
  const QString first = shownTexts(s).filter(u"Reg. "_s).join(u" "_s);
  auto *switcher = s->findChild<ChildSwitcher *>();
  ASSERT_TRUE(switcher);
  ASSERT_EQ(switcher->chips().size(), 2);
  const QString other = s->scope()->kids()[1].id();
  switcher->chips()[s->scope()->activeId() == other ? 0 : 1]->click();
  // the other child's card: its own registration line and its grade card, once both are drawn
  EXPECT_TRUE(waitUntil([&] {
    return !s->busy() && shownTexts(s).filter(u"Reg. "_s).join(u" "_s) != first && !shownTexts(s).filter(u"GRADE CARD"_s).isEmpty();
  }));
}

TEST_F(CollegeExtrasE2e, TheTeachersCoursesListThisSemestersOfferings) {
  signIn("college-teacher", true);
  auto *s = open<LoadingScreen>("teacher", "/college/courses");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  QStringList pills;
  for (const auto *p : s->findChildren<KvChip *>()) pills << p->label();
  EXPECT_TRUE(pills.contains(u"This semester"_s)) << pills.join(u" | "_s).toStdString();
  // the courses of the teacher's other semesters name theirs, whichever half of the year it is
  EXPECT_FALSE(pills.filter(QRegularExpression(u"^Semester \\d$"_s)).isEmpty()) << pills.join(u" | "_s).toStdString();
  EXPECT_TRUE(waitUntil([&] { return !shownTexts(s).filter(QRegularExpression(u"\\b\\d+ class(es)? held"_s)).isEmpty(); }))
      << shownTexts(s).join(u" | "_s).toStdString();
}

TEST_F(CollegeExtrasE2e, ThePrincipalsTargetsAreSavedAndTheAttainmentReadsThem) {
  signIn("college", true);
  auto *s = open<college_extras::ProgrammeOutcomesScreen>("principal", "/college/outcomes");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_FALSE(s->rows().empty());
  s->targetField()->setText(u"65"_s);
  test::run(s->saveTargets());
  EXPECT_EQ(lastSnack(), u"Targets saved"_s);

  auto *a = open<college_extras::AttainmentScreen>("principal", "/college/attainment");
  ASSERT_TRUE(a);
  ASSERT_TRUE(waitUntil([&] { return !shownTexts(a).filter(u"A student reaches an outcome at 65%"_s).isEmpty(); }))
      << shownTexts(a).join(u" | "_s).toStdString();
  EXPECT_FALSE(a->findChildren<QWidget *>(u"courseAttainment"_s).isEmpty());
}

TEST_F(CollegeExtrasE2e, AChildInNoClassReadsTheirBatchsWeekRatherThanStoppingTheService) {
  // the parent's home asks for a college child's week: the child is in no class of a school, and
  // the week is the one the college keeps for the child's batch
  client->setToken(qs(login(demoEmail("college-parent"), demoPassword())["access_token"]));
  const auto memberships = ApiClient::items(test::run(client->get(u"/api/tenancy/memberships/me"_s)));
  ASSERT_EQ(memberships.size(), 1u);
  const Json scoped = test::run(client->postAs(u"/api/tenancy/context/switch"_s,
                                               Json{{"school_id", memberships[0]["school_id"]}, {"role", "parent"}}, client->token()));
  client->setToken(qs(scoped["access_token"]));
  const auto kids = ApiClient::items(test::run(client->get(u"/api/erp/guardians/me/children"_s)));
  ASSERT_EQ(kids.size(), 2u);
  const QString child = qs(kids[0]["id"]);
  const Json week = test::run(client->get(u"/api/erp/guardians/me/children/"_s + child + u"/timetable"_s));
  const Json results = test::run(client->get(u"/api/erp/college/results/child/"_s + child));
  EXPECT_TRUE(results["semesters"].is_array());
  ASSERT_FALSE(week["items"].empty());
  for (const Json &period : week["items"]) EXPECT_EQ(period["section"], results["student"]["batch"]) << period.dump();
}

// The grade card a family and a student read counts only the semesters the college has published:
// Nisha Das's fourth semester is worked out but not out, so her card reads the three before it (33
// credits, CGPA 6.45) where the office's counts all four; Aditi Rao's the same. The placement
// page's own figures are the card's, and the parent's screen shows them.
TEST_F(CollegeExtrasE2e, TheGradeCardCountsOnlyWhatTheCollegeHasPublished) {
  const auto scoped = [&](const char *role) {
    client->setToken(qs(login(demoEmail(role), demoPassword())["access_token"]));
    const auto memberships = ApiClient::items(test::run(client->get(u"/api/tenancy/memberships/me"_s)));
    const Json token = test::run(client->postAs(u"/api/tenancy/context/switch"_s,
                                                Json{{"school_id", memberships.at(0)["school_id"]}, {"role", memberships.at(0)["role"]}},
                                                client->token()))["access_token"];
    return qs(token);
  };
  const QString parent = scoped("college-parent"), student = scoped("college-student"), office = scoped("college");
  const auto read = [&](const QString &token, const QString &path) {
    client->setToken(token);
    return test::run(client->fresh().get(path));
  };
  // the card's figures worked out again from its published semesters alone
  const auto publishedSum = [](const Json &card) {
    double earned = 0;
    for (const Json &sem : card["semesters"])
      if (!sem["sgpa"].is_null()) earned += sem["credits_earned"].get<double>();
    return earned;
  };
  struct Earned {
    double family, office;
  };
  QString nisha;
  const std::map<std::string, Earned> cards{{"Nisha Das", {33, 37}}, {"Aditi Rao", {55, 59}}};
  for (const Json &kid : ApiClient::items(read(parent, u"/api/erp/guardians/me/children"_s))) {
    const QString id = qs(kid["id"]);
    const Json family = read(parent, u"/api/erp/college/results/child/"_s + id);
    const std::string name = family["student"]["name"].get<std::string>();
    ASSERT_TRUE(cards.count(name)) << name;
    SCOPED_TRACE(name);
    const Json own = read(office, u"/api/erp/college/students/"_s + id + u"/record"_s);
    EXPECT_EQ(family["credits_earned"].get<double>(), cards.at(name).family);
    EXPECT_EQ(publishedSum(family), cards.at(name).family);
    EXPECT_EQ(own["credits_earned"].get<double>(), cards.at(name).office);
    EXPECT_LT(family["cgpa"].get<double>(), own["cgpa"].get<double>());
    if (name == "Nisha Das") {
      nisha = id;
      EXPECT_DOUBLE_EQ(family["cgpa"].get<double>(), 6.45);
    } else {
      EXPECT_EQ(read(student, u"/api/erp/college/results/mine"_s), family);
      const Json me = read(student, u"/api/erp/college/placement/mine"_s)["me"];
      EXPECT_EQ(me["cgpa"], family["cgpa"]);
      EXPECT_EQ(me["backlogs"].get<size_t>(), family["backlogs"].size());
    }
  }

  // the parent's screen opens on the child remembered last: Nisha Das's card
  ActiveChild::set(nisha);
  signIn("college-parent", true);
  auto *s = open<college_extras::SemesterResultsScreen>("parent", "/college/results");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  const auto tiles = [&] {
    QStringList out;
    for (QLabel *l : s->findChildren<QLabel *>())
      if (l->isVisibleTo(s) && !l->accessibleName().isEmpty()) out << l->accessibleName();
    return out;
  };
  EXPECT_TRUE(waitUntil([&] { return !s->busy() && tiles().contains(u"CGPA 6.45"_s) && tiles().contains(u"Credits earned 33"_s); }))
      << tiles().join(u" | "_s).toStdString();
}
