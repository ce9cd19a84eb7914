// The tenant schools console and the new-school sheet on a scripted service: a failed list is
// never shown as an empty one, a bulk suspension names what failed, the sheet's local checks
// send nothing, and a provisioning retried after a failure is the same write.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/superadmin/new_school_sheet.h"
#include "features/superadmin/schools_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::superadmin {
namespace {

using test::FakeTransport;
using test::run;
using test::Scripted;
using test::settle;

// Runs the schools list and the new-school sheet against scripted replies, checking both what is
// shown and which requests went out. The list tests script a GET, open the screen and read its
// texts. The sheet tests build on the same fixture, fill fields by name and submit the form.
// Actions that open a dialog are started first, answered through the dialog's buttons, and only
// then run to their end. Requests pile up in the shared fake transport, so counts cover the whole
// test unless a starting figure is taken.
const QString kTenants = u"/api/tenancy/schools?limit=100&include_archived=false&offset=0"_s;

// The gaps are deliberate test data: the second school has no owner, the third has neither owner
// nor status, and two of the three share the basic plan.
Json schools() {
  return Json{{"items", Json::array({
                            {{"id", "1"}, {"name", "Alpha School"}, {"slug", "alpha"}, {"plan", "premium"},
                             {"status", "active"}, {"owner_email", "a@alpha.in"}, {"members", 4}},
                            {{"id", "2"}, {"name", "Beta School"}, {"slug", "beta"}, {"plan", "basic"}, {"status", "trial"}},
                            {{"id", "3"}, {"name", "Gamma School"}, {"slug", "gamma"}, {"plan", "basic"}},
                        })}};
}

struct SchoolsConsole : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  // An ASSERT that fails leaves its test at once, possibly with a dialog open. Rejecting the open
  // ones here, then running the deferred deletions, keeps widgets of one test from being found by
  // the next, since waitFor searches the whole application.
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The list reply must be scripted before this call, because the screen is waited on until its
  // load has ended. The wait gives up after 40 turns, and the screen belongs to the window.
  SchoolsScreen *open(SchoolsMode mode = SchoolsMode::tenants) {
    auto *s = new SchoolsScreen(mode, &sw.window);
    s->resize(900, 700);
    s->show();
    for (int i = 0; i < 40 && (s->busy() || s->panel()->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
    return s;
  }
  // Looks for a visible dialog by object name for up to 100 rounds and gives null when none
  // appears, so callers assert the result before using it.
  static QDialog *waitFor(const QString &name) {
    const auto visible = [&]() -> QDialog * {
      for (QWidget *w : QApplication::allWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
      return nullptr;
    };
    for (int i = 0; i < 100 && !visible(); ++i) settle(2);
    return visible();
  }
  // Matches by prefix, query string included: "/api/tenancy/schools" also catches the provision
  // and admins paths below it, which makes the checks that nothing was sent broad ones.
  QList<HttpRequest> sent(const QByteArray &method, const QString &prefix) const {
    QList<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r).startsWith(prefix)) out << r;
    return out;
  }
};

TEST_F(SchoolsConsole, AFailedListIsNeverShownAsNoTenants) {
  sw.fake->reply("GET", kTenants, 500, Json{{"detail", "Database unavailable."}});
  SchoolsScreen *screen = open();
  EXPECT_EQ(screen->panel()->state(), LoadingScreen::State::error);
  const QStringList texts = e2e::shownTexts(screen);
  // The screen's own sentence comes first and the server's detail follows on a new line.
  EXPECT_TRUE(texts.contains(
      u"Couldn't load the tenant list — this is not the same as having no tenants.\nDatabase unavailable."_s));
  EXPECT_FALSE(texts.contains(u"No schools yet — add one to get started."_s));
  // every figure reads "—", none reads 0
  EXPECT_EQ(texts.count(u"—"_s), 4);
  EXPECT_FALSE(texts.contains(u"0"_s));

  // The same screen now gets a successful empty list, which is the one case where the invitation
  // to add a school is right.
  sw.fake->reply("GET", kTenants, 200, Json{{"items", Json::array()}});
  run(screen->load(true));
  settle(2);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"No schools yet — add one to get started."_s));
}

TEST_F(SchoolsConsole, RowsFiguresAndUnknownStatus) {
  sw.fake->reply("GET", kTenants, 200, schools());
  SchoolsScreen *screen = open();
  const QStringList texts = e2e::shownTexts(screen);
  // An active school shows no status word, whereas the trial school in the next check does.
  EXPECT_TRUE(texts.contains(u"a@alpha.in · Premium"_s));
  EXPECT_TRUE(texts.contains(u"No owner yet · Basic · Trial"_s));
  // a school without a status is shown without one, and takes "Plans in use" off the strip
  EXPECT_TRUE(texts.contains(u"No owner yet · Basic"_s));
  EXPECT_TRUE(texts.contains(u"Unknown status"_s));
  EXPECT_FALSE(texts.contains(u"Plans in use"_s));

  // subscriptions read archived schools too, and show the plan mix
  sw.fake->reply("GET", u"/api/tenancy/schools?limit=100&offset=0"_s, 200, schools());
  SchoolsScreen *subs = open(SchoolsMode::subscriptions);
  // Beta and Gamma are both on basic, so the mix counts 2, the school without a status included.
  EXPECT_TRUE(e2e::shownTexts(subs).contains(u"Basic · 2"_s));
  // The subscriptions view offers no way to add a school.
  EXPECT_FALSE(subs->findChild<PlatformAddButton *>());
}

TEST_F(SchoolsConsole, SuspendingTwoWhereOneFailsNamesItAndReloads) {
  sw.fake->reply("GET", kTenants, 200, schools());
  sw.fake->reply("PATCH", u"/api/tenancy/schools/1"_s, 200, Json{{"id", "1"}, {"status", "suspended"}});
  sw.fake->reply("PATCH", u"/api/tenancy/schools/2"_s, 422, Json{{"detail", "No."}});
  SchoolsScreen *screen = open();
  // toggle() takes a loaded row, so the list has to be filled before anything can be selected.
  screen->toggle(screen->schools()[0]);
  screen->toggle(screen->schools()[1]);
  settle(2);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"2 selected"_s));
  // The add button gives way while a selection is active.
  EXPECT_FALSE(screen->findChild<PlatformAddButton *>()->isVisible());
  // The opening load is already in the request log; taking the figure now lets the reload be
  // checked as exactly one more.
  const int listed = int(sent("GET", kTenants).size());

  // The task stays unfinished while its question is open. Running it to the end before pressing
  // the button would wait on an answer that nobody gives.
  auto task = screen->suspendSelected();
  QDialog *ask = waitFor(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  EXPECT_TRUE(e2e::shownTexts(ask).contains(u"Suspend 2 tenants?"_s));
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  run(std::move(task));
  // Alpha's 200 is counted and Beta's 422 is named: one success, one failure, both in a single
  // message.
  EXPECT_EQ(lastSnack(), u"Suspended 1; failed for Beta School."_s);
  const auto patches = sent("PATCH", u"/api/tenancy/schools/"_s);
  ASSERT_EQ(patches.size(), 2);
  EXPECT_EQ(FakeTransport::bodyOf(patches[0]), (Json{{"status", "suspended"}}));
  EXPECT_EQ(int(sent("GET", kTenants).size()), listed + 1);
  // The selection is cleared even though one school failed, so a retry starts from a fresh choice.
  EXPECT_TRUE(screen->selection().isEmpty());
}

// The base SetUp must run first, since the sheet is a child of the signed-in, visible window. The
// list passed in holds the slugs already taken, here only "alpha".
struct Sheet : SchoolsConsole {
  NewSchoolSheet *sheet = nullptr;
  void SetUp() override {
    SchoolsConsole::SetUp();
    sheet = new NewSchoolSheet({u"alpha"_s}, &sw.window);
    sheet->show();
  }
  void type(const QString &field, const QString &text) { sheet->field(field)->setText(text); }
  // A hidden label counts as no problem, so text left in it from an earlier press is not reported.
  QString problem() const {
    return sheet->problemLabel()->isVisible() ? sheet->problemLabel()->text() : QString();
  }
};

TEST_F(Sheet, LocalChecksSendNothingAndCorrectTheSlug) {
  // An unset slugAfter means the press must leave the address field exactly as typed.
  struct Case {
    QString name, email, slug, password, problem;
    std::optional<QString> slugAfter; // the field after the press, when the sheet rewrote it
  };
  const Case cases[] = {
      {u" "_s, u"a@b.in"_s, {}, {}, u"School name is required."_s, {}},
      {u"Hill View"_s, u"a b@c.in"_s, {}, {}, u"A valid owner-admin email is required."_s, {}},
      {u"Hill View"_s, u"a@b.in"_s, u"Hill View"_s, {},
       u"A web address can only use lowercase letters, numbers and hyphens, so \"Hill View\" becomes \"hill-view\". Add again to use it."_s,
       u"hill-view"_s},
      {u"Hill View"_s, u"a@b.in"_s, u"***"_s, {}, u"A web address needs letters or numbers — \"***\" has none."_s, u""_s},
      // nothing typed and a name without letters or digits: no address to make the school with
      {u"!!!"_s, u"a@b.in"_s, {}, {}, u"A web address needs letters or numbers — \"!!!\" has none. Type one in Address."_s, {}},
      {u"Alpha"_s, u"a@b.in"_s, {}, {}, u"Slug \"alpha\" is already taken."_s, {}},
      {u"Hill View"_s, u"a@b.in"_s, {}, u"Seven77"_s, u"A password needs at least 8 characters, or leave it blank."_s, {}},
  };
  // One sheet serves every case, so all four fields are set each time; otherwise a rewritten slug
  // such as "hill-view" would leak into the next case. The name "Alpha" with no slug typed derives
  // "alpha" and meets the taken list, and "Seven77" has 7 characters, one short of the 8 needed.
  for (const Case &c : cases) {
    type(u"schoolName"_s, c.name);
    type(u"adminEmail"_s, c.email);
    type(u"schoolSlug"_s, c.slug);
    type(u"tempPassword"_s, c.password);
    run(sheet->submitForm());
    EXPECT_EQ(problem(), c.problem);
    EXPECT_EQ(sheet->field(u"schoolSlug"_s)->text(), c.slugAfter.value_or(c.slug));
  }
  EXPECT_TRUE(sent("POST", u"/api/tenancy/schools"_s).isEmpty());
  // The email lookup is also held back until the local checks pass.
  EXPECT_TRUE(sent("GET", u"/api/tenancy/schools/admins"_s).isEmpty());
}

TEST_F(Sheet, TheEmailIsLookedUpOncePerAddressAndTheFindingIsShown) {
  // The scripted address is the trimmed one with @ encoded as %40, so the padded text typed below
  // only finds this reply if the sheet trims it.
  sw.fake->reply("GET", u"/api/tenancy/schools/admins/check-email?email=head%40school.in"_s, 200,
                 Json{{"exists", true}, {"full_name", "Asha Rao"}, {"schools", Json::array({"Alpha School"})}});
  type(u"adminEmail"_s, u"  head@school.in "_s);
  run(sheet->checkEmail());
  run(sheet->checkEmail());
  // The second check of an unchanged address reuses the first finding instead of asking again.
  EXPECT_EQ(sent("GET", u"/api/tenancy/schools/admins/check-email"_s).size(), 1);
  ASSERT_TRUE(sheet->hasFinding());
  EXPECT_TRUE(e2e::shownTexts(sheet).contains(
      u"This email already has a Kavrel login (Asha Rao), with roles at Alpha School. Onboarding will reuse that "
      "login and add a principal role here. Their existing password is kept."_s));
  sheet->resetExisting()->setChecked(true);
  // another address clears the finding and the reset
  type(u"adminEmail"_s, u"bad"_s);
  // "bad" is no email address, so the old finding has to go without a new one taking its place; a
  // reset left ticked would otherwise apply to a different login.
  run(sheet->checkEmail());
  EXPECT_FALSE(sheet->hasFinding());
  EXPECT_FALSE(sheet->resetExisting()->isChecked());
}

TEST_F(Sheet, AFailedProvisioningKeepsTheFormAndItsRetryIsTheSameWrite) {
  // With no existing login and no password typed, the sheet generates one, which is what makes the
  // retry worth checking.
  sw.fake->reply("GET", u"/api/tenancy/schools/admins/check-email?email=head%40hill.in"_s, 200, Json{{"exists", false}});
  // This is a failure of the connection, not an HTTP error, so there is no detail from the server
  // to show.
  sw.fake->reply("POST", u"/api/tenancy/schools/provision"_s, Scripted{.status = 0, .fail = true});
  type(u"schoolName"_s, u"Hill View"_s);
  type(u"adminEmail"_s, u"head@hill.in"_s);
  type(u"city"_s, u" Pune "_s);
  run(sheet->submitForm());
  EXPECT_EQ(problem(), u"Can't reach the server. Check your connection and try again."_s);
  EXPECT_EQ(sheet->field(u"schoolName"_s)->text(), u"Hill View"_s);
  // The button is back to its resting label, so the form can be submitted again.
  EXPECT_EQ(sheet->submitButton()->text(), u"Create school"_s);

  sw.fake->reply("POST", u"/api/tenancy/schools/provision"_s, 201,
                 Json{{"school", {{"id", "9"}}}, {"password_set", true}, {"temp_password", "Cedar@123456789012"},
                      {"admin_existed", false}, {"admin_email", "head@hill.in"}, {"emailed", true}});
  auto task = sheet->submitForm();
  QDialog *done = waitFor(u"onceTextDialog"_s);
  ASSERT_TRUE(done);
  // The password shown is the one in the reply, and the last sentence appears because emailed is
  // true.
  EXPECT_EQ(done->findChild<QLabel *>(u"onceText"_s)->text(),
            u"Sign-in: head@hill.in\nTemporary password: Cedar@123456789012\n\nThe details were emailed too."_s);
  // The submit task ends only after this dialog is closed, so the press comes before run.
  done->findChild<QPushButton *>(u"done"_s)->click();
  run(std::move(task));
  EXPECT_EQ(sheet->result(), QDialog::Accepted);

  const auto posts = sent("POST", u"/api/tenancy/schools/provision"_s);
  ASSERT_EQ(posts.size(), 2);
  // the generated password is kept, so the retry carries the same body and the same key
  EXPECT_EQ(FakeTransport::bodyOf(posts[0]), FakeTransport::bodyOf(posts[1]));
  // Two missing headers would compare equal, so the key is first shown to be present.
  EXPECT_FALSE(posts[0].header("Idempotency-Key").isEmpty());
  EXPECT_EQ(posts[0].header("Idempotency-Key"), posts[1].header("Idempotency-Key"));
  const Json body = FakeTransport::bodyOf(posts[0]);
  // Nothing but name, email and city was typed. The slug comes from the name, " Pune " is trimmed,
  // the plan falls back to premium, and the principal's name is the school's name plus
  // "Principal".
  EXPECT_EQ(body["school"]["slug"], "hill-view");
  EXPECT_EQ(body["school"]["city"], "Pune");
  EXPECT_EQ(body["school"]["plan"], "premium");
  EXPECT_EQ(body["admin"]["full_name"], "Hill View Principal");
  EXPECT_TRUE(QString::fromStdString(body["admin"]["password"].get<std::string>()).contains(u'@'));
}

TEST_F(Sheet, AnExistingLoginKeepsItsPassword) {
  // exists is true here, so the login is kept and the reply carries no temporary password to show.
  sw.fake->reply("GET", u"/api/tenancy/schools/admins/check-email?email=head%40hill.in"_s, 200, Json{{"exists", true}});
  sw.fake->reply("POST", u"/api/tenancy/schools/provision"_s, 201,
                 Json{{"school", {{"id", "9"}}}, {"password_set", false}, {"admin_existed", true},
                      {"admin_email", "head@hill.in"}});
  type(u"schoolName"_s, u"Hill View"_s);
  type(u"adminEmail"_s, u"head@hill.in"_s);
  auto task = sheet->submitForm();
  QDialog *done = waitFor(u"onceTextDialog"_s);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->findChild<QLabel *>(u"onceText"_s)->text(),
            u"head@hill.in already had a login; it keeps its password and now opens this school too."_s);
  // Dismissing the dialog without its button must also let the task finish.
  done->reject();
  run(std::move(task));
}

} // namespace
} // namespace kavrel::superadmin
