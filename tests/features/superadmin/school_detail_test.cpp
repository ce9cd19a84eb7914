// One school's page on a scripted service: deletion asks first and goes out once however often
// it is pressed, plan and status ask only for a new suspension or archive, the term sends only
// the dates that are set, and the members' questions name the person.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/dialog_fit.h"
#include "features/common/snack.h"
#include "features/superadmin/school_detail_screen.h"
#include "features/superadmin/schools_screen.h"
#include "features/superadmin/servers_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace kavrel::superadmin {
namespace {

using test::FakeTransport;
using test::run;
using test::settle;

const Json kSchool{{"id", "7"}, {"name", "Hill View"}, {"slug", "hill-view"}, {"plan", "gold"}, {"status", "due"},
                   {"owner_email", "head@hill.in"}};

struct Detail : ::testing::Test {
  test::ScopedWindow sw;
  SchoolDetailScreen *page = nullptr;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
    sw.fake->reply("GET", u"/api/tenancy/schools/7/memberships?limit=100&offset=0"_s, 200,
                   Json{{"items", Json::array({{{"id", "m1"}, {"user_id", "u-123456789"}, {"role", "teacher"}, {"status", "invited"}}})}});
    sw.fake->reply("GET", u"/api/cp/schools"_s, 200, Json{{"items", Json::array()}});
    sw.fake->reply("GET", u"/api/cp/deployments"_s, 200, Json{{"items", Json::array()}});
    page = new SchoolDetailScreen(kSchool, SchoolsMode::tenants, &sw.window);
    page->resize(900, 700);
    page->show();
    settle(10);
  }
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
    settle();
  }
  static QDialog *waitFor(const QString &name) {
    const auto visible = [&]() -> QDialog * {
      for (QWidget *w : QApplication::allWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
      return nullptr;
    };
    for (int i = 0; i < 100 && !visible(); ++i) settle(2);
    return visible();
  }
  QList<HttpRequest> sent(const QByteArray &method, const QString &path) const {
    QList<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r) == path) out << r;
    return out;
  }
};

TEST_F(Detail, DeletionAsksFirstAndGoesOutOnce) {
  sw.fake->reply("DELETE", u"/api/tenancy/schools/7"_s, 200, Json::object());
  bool gone = false;
  QObject::connect(page, &SchoolDetailScreen::deleted, [&gone] { gone = true; });
  auto first = page->deleteSchool();
  QDialog *ask = waitFor(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  EXPECT_TRUE(e2e::shownTexts(ask).contains(u"Delete \"Hill View\"?"_s));
  // a second press while the question is open asks nothing more and sends nothing
  run(page->deleteSchool());
  EXPECT_TRUE(sent("DELETE", u"/api/tenancy/schools/7"_s).isEmpty());
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  run(std::move(first));
  EXPECT_EQ(sent("DELETE", u"/api/tenancy/schools/7"_s).size(), 1);
  EXPECT_TRUE(gone);
  EXPECT_EQ(lastSnack(), u"\"Hill View\" deleted."_s);
}

TEST_F(Detail, PlanAndStatusAskOnlyForANewSuspension) {
  sw.fake->reply("PATCH", u"/api/tenancy/schools/7"_s, 200, Json::object());
  // an unknown plan and status go back as they stand, without a question
  run(page->savePlan());
  ASSERT_EQ(sent("PATCH", u"/api/tenancy/schools/7"_s).size(), 1);
  EXPECT_EQ(FakeTransport::bodyOf(sent("PATCH", u"/api/tenancy/schools/7"_s)[0]), (Json{{"plan", "gold"}, {"status", "due"}}));

  page->setStatus(u"suspended"_s);
  auto save = page->savePlan();
  QDialog *ask = waitFor(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  EXPECT_TRUE(e2e::shownTexts(ask).contains(u"Everyone in this school is blocked from signing in until it is reactivated."_s));
  ask->reject();
  run(std::move(save));
  EXPECT_EQ(sent("PATCH", u"/api/tenancy/schools/7"_s).size(), 1);

  // a refused suspension from the quick action leaves the action as it was
  sw.fake->reply("PATCH", u"/api/tenancy/schools/7"_s, 422, Json{{"detail", "No."}});
  auto toggle = page->toggleSuspend();
  ask = waitFor(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  EXPECT_TRUE(e2e::shownTexts(ask).contains(u"Its users won't be able to sign in until reactivated."_s));
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  run(std::move(toggle));
  settle(2);
  EXPECT_EQ(lastSnack(), u"Could not save: No."_s);
  EXPECT_EQ(page->savedStatus(), u"due"_s);
  EXPECT_TRUE(e2e::shownTexts(page).contains(u"Suspend tenant"_s));
}

TEST_F(Detail, AMissingTermSaysWhyAndMembersAreNamed) {
  // no directory row and no server: the message names the missing registration
  bool cellSecret = false;
  for (QLabel *l : page->findChildren<QLabel *>(u"termMissing"_s))
    cellSecret = cellSecret || (l->isVisibleTo(page) && l->text().contains(u"CELL_SECRET"_s));
  EXPECT_TRUE(cellSecret);
  EXPECT_TRUE(e2e::shownTexts(page).contains(u"u-123456…"_s));
  // the role in its words, the status as the directory sent it
  EXPECT_TRUE(e2e::shownTexts(page).contains(u"Teacher · invited"_s)) << e2e::shownTexts(page).join(u" | "_s).toStdString();
  // no general settings document yet (404): no logo, and no complaint
  for (const QString &t : e2e::shownTexts(page)) EXPECT_FALSE(t.startsWith(u"Couldn't read this school's logo"_s)) << t.toStdString();

  auto remove = page->removeMember(page->members().at(0));
  QDialog *ask = waitFor(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  EXPECT_TRUE(e2e::shownTexts(ask).contains(u"Remove this teacher?"_s));
  EXPECT_TRUE(e2e::shownTexts(ask).contains(u"this teacher (teacher) loses access to Hill View."_s));
  ask->reject();
  run(std::move(remove));

  installDialogFit(*qApp);
  auto add = page->addMember();
  QDialog *dialog = waitFor(u"addMemberDialog"_s);
  ASSERT_TRUE(dialog);
  dialog->findChild<QLineEdit *>(u"memberEmail"_s)->setText(u"not an email"_s);
  dialog->findChild<QPushButton *>(u"add"_s)->click();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->findChild<QLabel *>(u"memberError"_s)->text(), u"Enter a valid email address."_s);
  settle(4);
  // the sentence takes its own room: the boxes keep their height
  for (const QWidget *box : {static_cast<QWidget *>(dialog->findChild<QLineEdit *>(u"memberEmail"_s)),
                             static_cast<QWidget *>(dialog->findChild<QComboBox *>(u"memberRole"_s))})
    EXPECT_GE(box->height(), box->sizeHint().height()) << box->objectName().toStdString();
  dialog->reject();
  run(std::move(add));
  EXPECT_TRUE(sent("POST", u"/api/tenancy/schools/7/memberships"_s).isEmpty());
}

// The parts are read together under the load screen: a failed part says so in its own card
// while the page stays filled, the others show what they read, and Refresh reads every part.
TEST_F(Detail, AFailedPartStaysInItsCardAndRefreshReadsEveryPart) {
  ASSERT_EQ(page->state(), LoadingScreen::State::filled);
  ASSERT_EQ(page->members().size(), 1u);
  const int termReads = sw.fake->count("GET", u"/api/cp/schools"_s);
  sw.fake->reply("GET", u"/api/tenancy/schools/7/memberships?limit=100&offset=0"_s, 503, Json{{"detail", "Members are resting."}});
  page->refreshButton()->click();
  for (int i = 0; i < 100 && (page->busy() || page->state() != LoadingScreen::State::filled); ++i) settle(2);
  settle(10); // the redrawn cards show on the next turn of the loop
  ASSERT_EQ(page->state(), LoadingScreen::State::filled);
  EXPECT_GT(sw.fake->count("GET", u"/api/cp/schools"_s), termReads);
  const QStringList shown = e2e::shownTexts(page);
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString &t) { return t.contains(u"Members are resting."_s); }))
      << shown.join(u" | "_s).toStdString();
  // the last good list stays behind the failure, and the term's own panel still shows
  EXPECT_EQ(page->members().size(), 1u);
  EXPECT_EQ(page->findChild<QLabel *>(u"memberCount"_s)->text(), u"1"_s);
  EXPECT_TRUE(page->findChild<QLabel *>(u"termMissing"_s));
  EXPECT_FALSE(page->findChild<QLabel *>(u"loadError"_s)->isVisibleTo(page));
}

TEST_F(Detail, TheTermSendsOnlyTheDatesThatAreSet) {
  sw.fake->reply("GET", u"/api/cp/schools"_s, 200,
                 Json{{"items", Json::array({{{"school_id", "7"}, {"subscription_status", "past_due"}}})}});
  sw.fake->reply("PATCH", u"/api/cp/schools/7"_s, 200, Json::object());
  run(page->loadTerm());
  page->setTerm(std::nullopt, QDate(2027, 3, 31));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // the term's days are written as they are sent
  EXPECT_EQ(page->findChild<QPushButton *>(u"termEnd"_s)->text(), u"2027-03-31"_s);
  EXPECT_EQ(page->findChild<QPushButton *>(u"termStart"_s)->text(), u"Not set"_s);
  run(page->saveTerm());
  ASSERT_EQ(sent("PATCH", u"/api/cp/schools/7"_s).size(), 1);
  EXPECT_EQ(FakeTransport::bodyOf(sent("PATCH", u"/api/cp/schools/7"_s)[0]),
            (Json{{"subscription_status", "past_due"}, {"period_end", "2027-03-31"}}));
  page->setTerm(QDate(2027, 4, 1), QDate(2027, 3, 31));
  run(page->saveTerm());
  EXPECT_EQ(lastSnack(), u"The subscription cannot end before it starts."_s);
  EXPECT_EQ(sent("PATCH", u"/api/cp/schools/7"_s).size(), 1);
}

} // namespace
} // namespace kavrel::superadmin

namespace kavrel::superadmin {
namespace {

TEST_F(Detail, TheServersPageOpensFromTheMissingTermAndTheTermIsReadAgainAfter) {
  auto *open = page->findChild<QPushButton *>(u"openServers"_s);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->text(), u"Open Servers"_s);
  EXPECT_EQ(open->property("kind").toString(), u"outlined"_s);
  const int reads = sw.fake->count("GET", u"/api/cp/schools"_s);
  open->click();
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  ASSERT_TRUE(qobject_cast<ServersScreen *>(sw.navigator.pushed.front()));
  delete sw.navigator.pushed.takeFirst();
  settle(4);
  EXPECT_GT(sw.fake->count("GET", u"/api/cp/schools"_s), reads);
}

} // namespace
} // namespace kavrel::superadmin
