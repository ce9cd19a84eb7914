// The demo college's placement desk against the stand-in: the principal reads the drives,
// selects an applicant at their own offer, which the drive then shows and the report counts;
// the student applies to an open drive and then sees the application with its Withdraw, and
// the office's applicant row and its export carry the CGPA and backlogs she is judged by; the
// student writes to the grievance committee and the thread shows it; the committee's teacher
// settles a grievance from the desk.
#include "e2e/desk_client.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/college/college_extras_module.h"
#include "features/college/grievance_screens.h"
#include "features/college/placement_screens.h"
#include "features/common/snack.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class CollegePlacementE2e : public SignedInTest {
protected:
  // A null screen passes straight through, so a failed open() reaches the test's own assertion.
  // The parent is set before show() because setParent() hides a widget; it also gives the window
  // ownership. The result of settled() is dropped here, so a load that never ends shows up only
  // where a test asserts the state.
  template <typename S> S *show(S *s) {
    if (!s) return nullptr;
    s->setParent(&window);
    s->resize(1280, 800);
    s->show();
    settled(s);
    return s;
  }
  // The cast gives null when the role and path build some other screen type, hence the ASSERT_TRUE
  // after each call.
  template <typename S> S *open(const char *role, const char *href) {
    return show(qobject_cast<S *>(college_extras::buildModuleScreen(QString::fromLatin1(role), QString::fromLatin1(href))));
  }
  // Leaving the loading state is not enough: a screen still busy with an action counts as
  // unsettled. Nor does true mean the load succeeded, so tests check for filled separately.
  static bool settled(LoadingScreen *s) {
    return waitUntil([&] { return s->state() != LoadingScreen::State::loading && !s->busy(); });
  }
};

} // namespace

TEST_F(CollegePlacementE2e, ThePrincipalSelectsAnApplicantAtTheirOwnOffer) {
  signIn("college", true);
  auto *list = open<college_extras::PlacementDrivesScreen>("principal", "/college/placement");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->state(), LoadingScreen::State::filled) << shownTexts(list).join(u" | "_s).toStdString();
  EXPECT_TRUE(waitUntil([&] { return shownTexts(list).contains(u"Systems Engineer · 6.5 LPA"_s); }))
      << shownTexts(list).join(u" | "_s).toStdString();

  auto *drive = show(new college_extras::DriveDetailScreen(u"drv-1"_s));
  ASSERT_EQ(drive->state(), LoadingScreen::State::filled);
  QString applied;
  // Keeps the first application still at "applied". The id is the application's own, not the
  // student's, and both offerField() and update() take it.
  for (const Json &a : college_core::rowsOf(college_core::at(drive->drive(), "applications")))
    if (applied.isEmpty() && college_core::str(college_core::at(a, "status")) == u"applied") applied = college_core::str(college_core::at(a, "id"));
  ASSERT_FALSE(applied.isEmpty());
  ASSERT_TRUE(drive->offerField(applied));
  // update() is passed only the id and the new status, so the offer has to be in the field
  // beforehand; the snack's 7.25 shows it was picked up.
  drive->offerField(applied)->setText(u"7.25"_s);
  test::run(drive->update(applied, u"selected"_s));
  EXPECT_EQ(lastSnack(), u"Marked selected at 7.25 LPA"_s);
  ASSERT_TRUE(settled(drive));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(drive).contains(u"7.25 LPA"_s); })) << shownTexts(drive).join(u" | "_s).toStdString();
  // A selected application no longer has an offer field, which is why this is read only after the
  // screen has settled.
  EXPECT_FALSE(drive->offerField(applied));

  auto *report = open<college_extras::PlacementReportScreen>("principal", "/college/placement/report");
  ASSERT_TRUE(report);
  ASSERT_EQ(report->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(waitUntil([&] { return shownTexts(report).contains(u"Recruiters"_s); })) << shownTexts(report).join(u" | "_s).toStdString();
}

TEST_F(CollegePlacementE2e, TheStudentAppliesAndThenMayWithdraw) {
  signIn("college-student", true);
  auto *s = open<college_extras::MyPlacementsScreen>("student", "/college/placements");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled) << shownTexts(s).join(u" | "_s).toStdString();
  // The drive's id is part of the button's object name, so finding it shows this particular drive
  // can be applied to. After applying, withdraw_drv-2 is looked up the same way.
  ASSERT_TRUE(waitUntil([&] { return s->findChild<QPushButton *>(u"apply_drv-2"_s) != nullptr; }))
      << shownTexts(s).join(u" | "_s).toStdString();
  test::run(s->act(u"drv-2"_s, true));
  EXPECT_EQ(lastSnack(), u"Applied"_s);
  ASSERT_TRUE(settled(s));
  EXPECT_TRUE(waitUntil([&] { return s->findChild<QPushButton *>(u"withdraw_drv-2"_s) != nullptr; }));
  // findChildren() also returns hidden chips, so isVisibleTo() keeps only those that would show
  // whenever the screen does. The list is rebuilt on each poll.
  const auto pills = [&] {
    QStringList out;
    for (KvChip *p : s->findChildren<KvChip *>())
      if (p->isVisibleTo(s)) out << p->label();
    return out;
  };
  EXPECT_TRUE(waitUntil([&] { return pills().contains(u"Applied"_s); })) << pills().join(u" | "_s).toStdString();
}

TEST_F(CollegePlacementE2e, AnApplicantsRowCarriesTheCgpaAndBacklogsSheIsJudgedBy) {
  Desk office(standin.port(), "college"), student(standin.port(), "college-student");
  auto *mine = student.open(new college_extras::MyPlacementsScreen);
  ASSERT_TRUE(settled(mine));
  // Her own figures are read before she applies and are the yardstick for the office's row, its
  // shown text and the export.
  const Json me = test::run(student.client().fresh().get(u"/api/erp/college/placement/mine"_s))["me"];
  const QString cgpa = college_extras::fixed2(me["cgpa"]);
  const QString id = qs(test::run(student.client().get(u"/api/erp/students/me/profile"_s))["student"]["id"]);
  // the office's grade card counts the semester not yet published: the figures differ
  const Json card = test::run(office.client().fresh().get(u"/api/erp/college/students/"_s + id + u"/record"_s));
  // Without this difference the later checks would pass even if the row carried the grade card's
  // CGPA instead of hers.
  ASSERT_NE(college_extras::fixed2(card["cgpa"]), cgpa) << "the demo's published and working CGPA should differ";
  ASSERT_TRUE(waitUntil([&] { return mine->findChild<QPushButton *>(u"apply_drv-2"_s) != nullptr; }));
  test::run(mine->act(u"drv-2"_s, true));

  auto *drive = office.open(new college_extras::DriveDetailScreen(u"drv-2"_s));
  ASSERT_TRUE(settled(drive));
  Json row;
  // Matched on the student's id; with no match the row stays null and the is_object() assertion
  // stops the test.
  for (const Json &a : college_core::rowsOf(college_core::at(drive->drive(), "applications")))
    if (qs(a["student_id"]) == id) row = a;
  ASSERT_TRUE(row.is_object());
  EXPECT_EQ(college_extras::fixed2(row["cgpa"]), cgpa);
  EXPECT_EQ(row["backlogs"], me["backlogs"]);
  // The trailing separator pins the end of the figure, while the text after it is left unchecked.
  const auto cgpaShown = [&] {
    const QStringList shown = shownTexts(drive);
    return std::any_of(shown.begin(), shown.end(), [&](const QString &t) { return t.startsWith(u"CGPA "_s + cgpa + u" · "_s); });
  };
  EXPECT_TRUE(waitUntil(cgpaShown)) << shownTexts(drive).join(u" | "_s).toStdString();
  // The expectations inside the loop run only for a matching name, so without this flag an export
  // lacking her row would pass.
  bool exported = false;
  for (const QStringList &line : college_extras::applicantRows(drive->drive()))
    if (line[0] == qs(row["name"])) {
      exported = true;
      // The export is compared with the plain figure, not the two-decimal form used on screen.
      EXPECT_EQ(line[4], college_core::str(me["cgpa"]));
      EXPECT_EQ(line[5], college_core::str(me["backlogs"]));
    }
  EXPECT_TRUE(exported);
}

TEST_F(CollegePlacementE2e, TheStudentWritesToTheCommitteeAndTheThreadShowsIt) {
  signIn("college-student", true);
  auto *s = open<college_extras::MyGrievancesScreen>("student", "/college/grievances");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  ASSERT_TRUE(waitUntil([&] { return s->card(u"grv-2"_s) != nullptr; })) << shownTexts(s).join(u" | "_s).toStdString();
  college_extras::MyGrievanceCard *card = s->card(u"grv-2"_s);
  card->textField()->setPlainText(u"The evening batch ends at seven."_s);
  // A click on a disabled button does nothing, so this separates a refused text from a failed
  // send.
  ASSERT_TRUE(card->button(u"send"_s)->isEnabled());
  card->button(u"send"_s)->click();
  // A click returns without waiting for the send, unlike test::run() on an action, so the snack
  // has to be polled for.
  EXPECT_TRUE(waitUntil([&] { return lastSnack() == u"Message sent"_s; }));
  ASSERT_TRUE(settled(s));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(s).contains(u"The evening batch ends at seven."_s); }))
      << shownTexts(s).join(u" | "_s).toStdString();
}

TEST_F(CollegePlacementE2e, TheCommitteesTeacherResolvesAGrievanceAtTheDesk) {
  signIn("college-teacher", true);
  auto *list = open<college_extras::CommitteeGrievancesScreen>("teacher", "/college/grievances");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->state(), LoadingScreen::State::filled);
  ASSERT_TRUE(list->deskList()) << shownTexts(list).join(u" | "_s).toStdString();
  ASSERT_TRUE(waitUntil([&] { return shownTexts(list).contains(u"2 open"_s); })) << shownTexts(list).join(u" | "_s).toStdString();

  auto *desk = show(new college_extras::GrievanceDeskScreen(u"grv-1"_s, {}));
  ASSERT_EQ(desk->state(), LoadingScreen::State::filled);
  // act() receives only the action's name, so the message must be typed first; the last check
  // looks for it on the screen.
  desk->messageField()->setPlainText(u"The marks have been entered on the portal."_s);
  test::run(desk->act(u"resolve"_s));
  EXPECT_EQ(lastSnack(), u"Resolved"_s);
  // Read with no settling in between, so the desk must already hold the resolved grievance, and
  // have dropped its resolve button, when act() finishes.
  EXPECT_EQ(college_core::str(college_core::at(desk->grievance(), "status")), u"resolved"_s);
  EXPECT_FALSE(desk->button(u"resolve"_s));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(desk).contains(u"The marks have been entered on the portal."_s); }));
}
