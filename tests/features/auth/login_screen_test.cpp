/*
 * Works the login screen through its named widgets against the scripted service and checks three
 * things: the requests sent, the state the session ends in and the texts shown. A test first
 * arranges replies or a school lock, then calls open(), acts, and settles before it reads results.
 * The school code reaches the session through a delay timer, which tests fire by hand so that they
 * need not wait it out.
 */
#include "auth_fixture.h"
#include "features/auth/ask_text_dialog.h"
#include "features/auth/login_parts.h"
#include "features/auth/login_screen.h"
#include "features/auth/portal_cards.h"
#include "features/common/snack.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::auth;
using namespace kavrel::test;

namespace {

struct Login : AuthFixture {
  LoginScreen *screen = nullptr;
  // Builds the screen only when called, so a lock or reply arranged earlier is already in place.
  // The window must be shown, because isVisible() is false for a child of a hidden window.
  void open() {
    screen = new LoginScreen(session, &window);
    screen->setGeometry(window.rect());
    window.show();
    settle();
  }
  QString errorText() const { return find<QLabel>(u"loginErrorText"_s)->text(); }
  bool errorShown() const { return find(u"loginError"_s)->isVisible(); }
  // A missing label and a hidden one both give an empty string, so comparing with QString() means
  // that no message is on view.
  QString messageOf(const QString &field) const {
    auto *l = find<QLabel>(field + u"Message"_s);
    return l && !l->isHidden() ? l->text() : QString();
  }
  QTimer *timer() const { return screen->findChild<QTimer *>(u"schoolCodeTimer"_s); }
  // Emits timeout by hand in place of waiting. The timer is stopped first so that it cannot fire a
  // second time by itself. The assertion only leaves this helper; the calling test carries on.
  void fireTimer() {
    ASSERT_TRUE(timer()->isActive());
    timer()->stop();
    QMetaObject::invokeMethod(timer(), "timeout");
    settle();
  }
  // The texts are typed after whatever the fields already hold, so call it once on fresh fields.
  void signIn(const QString &email = u"head@school.in"_s, const QString &password = u"secret"_s) {
    type(u"loginEmail"_s, email);
    type(u"loginPassword"_s, password);
    click(u"loginSignIn"_s);
  }
};

} // namespace

TEST(LoginScreen, EveryFailureReadsAsOneSentence) {
  struct Case {
    const char *name;
    std::function<void(Login &)> arrange;
    std::function<QString(Login &)> expected;
  };
  // The expected text is a function because two cases compare with session.error(), which is only
  // known after the attempt. The "(none)" fallback makes a missing session error show up as a
  // mismatch.
  const std::vector<Case> cases{
      {"wrong password", [](Login &f) { f.loginStatus = 401; },
       [](Login &) { return u"Those details did not match an account."_s; }},
      {"no answer", [](Login &f) { f.fake->reply("POST", u"/api/auth/login"_s, Scripted{.fail = true}); },
       [](Login &f) { return f.session.error().value_or(u"(none)"_s); }},
      {"no school yet", [](Login &f) { f.memberships = Json::array(); },
       [](Login &) { return Session::noSchoolMessage; }},
      {"lock matches no membership", [](Login &f) { test::run(f.session.lockToSchool(u"elsewhere"_s)); },
       [](Login &f) { return f.session.error().value_or(u"(none)"_s); }},
      {"unreadable reply", [](Login &f) { f.fake->reply("POST", u"/api/auth/login"_s, 200, Json::array()); },
       [](Login &) { return u"Could not sign in. Try again."_s; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture per case keeps one case's lock, replies and typed text out of the next.
    Login f;
    c.arrange(f);
    f.open();
    f.signIn();
    EXPECT_EQ(f.session.stage(), SessionStage::loggedOut);
    EXPECT_TRUE(f.errorShown());
    EXPECT_FALSE(f.errorText().isEmpty());
    EXPECT_EQ(f.errorText(), c.expected(f));
    // everything typed is kept, and the screen is usable again
    EXPECT_EQ(f.find<QLineEdit>(u"loginEmail"_s)->text(), u"head@school.in"_s);
    EXPECT_EQ(f.find<QLineEdit>(u"loginPassword"_s)->text(), u"secret"_s);
    EXPECT_FALSE(f.screen->busy());
    EXPECT_TRUE(f.find(u"loginSignIn"_s)->isEnabled());
  }
}

TEST(LoginScreen, FieldsAreCheckedOnlyOnSignIn) {
  Login f;
  f.open();
  f.type(u"loginEmail"_s, u"no-at-sign"_s);
  EXPECT_EQ(f.messageOf(u"loginEmail"_s), QString()); // not while typing
  f.click(u"loginSignIn"_s);
  EXPECT_EQ(f.messageOf(u"loginEmail"_s), u"Enter the email your school registered."_s);
  EXPECT_EQ(f.messageOf(u"loginPassword"_s), u"Enter your password."_s);
  // Failed checks stop the sign-in before anything is sent.
  EXPECT_EQ(f.fake->requests.size(), 0);

  f.click(u"login-mode-switch"_s);
  EXPECT_EQ(f.screen->mode(), LoginMode::id);
  // A code of spaces counts as empty, so it gets the same message as no code at all.
  f.type(u"loginSchoolCode"_s, u"   "_s);
  f.click(u"loginSignIn"_s);
  EXPECT_EQ(f.messageOf(u"loginSchoolCode"_s), u"Your school code is on your ID card."_s);
  EXPECT_EQ(f.messageOf(u"loginIdNumber"_s), u"Enter your ID number."_s);
  EXPECT_EQ(f.requestsTo(u"/api/auth/"_s), 0);
}

TEST(LoginScreen, EmailModeSignsInWithTheTypedDetails) {
  Login f;
  f.open();
  EXPECT_EQ(f.find<QLabel>(u"loginTitle"_s)->text(), u"ERP Login"_s);
  f.find<QCheckBox>(u"loginRemember"_s)->click();
  f.signIn(u"  head@school.in "_s, u"   "_s); // a password of spaces does reach the service
  ASSERT_EQ(f.requestsTo(u"/api/auth/login"_s), 1);
  const Json body = FakeTransport::bodyOf(f.fake->requests[f.indexOf(u"/api/auth/login"_s)]);
  // The e-mail is trimmed but the password is sent exactly as typed. Comparing the whole body also
  // shows that no other field is sent.
  EXPECT_EQ(body, (Json{{"email", "head@school.in"}, {"password", "   "}}));
  EXPECT_EQ(f.session.stage(), SessionStage::ready);
  EXPECT_FALSE(f.session.remember());
  EXPECT_TRUE(f.session.lockEnforced);
  EXPECT_EQ(f.session.preferredRole, std::nullopt);
}

TEST(LoginScreen, SchoolCodeModeSignsInByIdNumber) {
  Login f;
  f.open();
  // Emits the card's signal directly, which stands in for a click on it.
  f.find<PortalCard>(u"portal-parent"_s)->picked(u"parent"_s);
  settle();
  EXPECT_EQ(f.screen->mode(), LoginMode::id);
  EXPECT_EQ(f.find<QLabel>(u"loginTitle"_s)->text(), u"User Login"_s);
  EXPECT_EQ(f.find<QLabel>(u"loginNotice"_s)->text(),
            u"Parent Portal selected. Sign in with your school code and ID number. To try it without an account, use the Demo tab."_s);
  // The code is trimmed and lower-cased, so " S1 " is sent as "s1". The ID number is only trimmed
  // and keeps its case: " G001 " becomes "G001".
  f.type(u"loginSchoolCode"_s, u" S1 "_s);
  f.type(u"loginIdNumber"_s, u" G001 "_s);
  f.type(u"loginPassword"_s, u"pw"_s);
  QTest::keyClick(f.find<QLineEdit>(u"loginPassword"_s), Qt::Key_Return); // Enter signs in
  settle();
  const int by = f.indexOf(u"/api/auth/login-by-id"_s);
  // indexOf() gives -1 when nothing matched, so this has to stop the test before the index is
  // used.
  ASSERT_GE(by, 0);
  EXPECT_EQ(FakeTransport::bodyOf(f.fake->requests[by]),
            (Json{{"school_code", "s1"}, {"user_id", "G001"}, {"password", "pw"}}));
  // the new code locks the sign-in itself, before the request, and the timer is dropped
  EXPECT_GE(f.indexOf(u"/api/tenancy/schools/by-slug/s1"_s), 0);
  EXPECT_LT(f.indexOf(u"/api/tenancy/schools/by-slug/s1"_s), by);
  EXPECT_FALSE(f.timer()->isActive());
  EXPECT_EQ(f.session.preferredRole, u"parent"_s);
  EXPECT_EQ(f.session.stage(), SessionStage::ready);
}

TEST(LoginScreen, PickingAPortalChoosesTheModeAndEditingTheEmailUnmarksIt) {
  Login f;
  f.open();
  f.find<PortalCard>(u"portal-principal"_s)->picked(u"principal"_s);
  settle();
  EXPECT_EQ(f.screen->mode(), LoginMode::email);
  EXPECT_TRUE(f.find<PortalCard>(u"portal-principal"_s)->marked());
  EXPECT_EQ(f.find<QLabel>(u"loginNotice"_s)->text(),
            u"Principal Portal selected. Sign in with your registered email. To try it without an account, use the Demo tab."_s);
  // Typing an e-mail by hand drops the picked portal, both the card's mark and the role, while
  // switching the mode below also removes the notice.
  f.type(u"loginEmail"_s, u"x"_s);
  EXPECT_FALSE(f.find<PortalCard>(u"portal-principal"_s)->marked());
  EXPECT_EQ(f.screen->pickedRole(), std::nullopt);
  EXPECT_FALSE(f.screen->notice()->isEmpty()); // the notice stays
  f.click(u"login-mode-switch"_s);
  EXPECT_EQ(f.screen->notice(), std::nullopt);
}

TEST(LoginScreen, SchoolCodeReachesTheSessionAfterAPause) {
  Login f;
  f.open();
  f.click(u"login-mode-switch"_s);
  // Each edit leaves the timer running. "my-sch" followed by "ool" gives "my-school", and the
  // single timeout looks up that slug alone.
  f.type(u"loginSchoolCode"_s, u"my-sch"_s);
  EXPECT_TRUE(f.timer()->isActive());
  EXPECT_EQ(f.timer()->interval(), 600);
  settle();
  EXPECT_EQ(f.requestsTo(u"/api/tenancy/schools/by-slug/"_s), 0); // typing on sends nothing
  f.type(u"loginSchoolCode"_s, u"ool"_s);
  f.fireTimer();
  EXPECT_EQ(f.session.lockSlug(), u"my-school"_s);
  EXPECT_EQ(f.requestsTo(u"/api/tenancy/schools/by-slug/"_s), 1); // only the last change
  EXPECT_EQ(f.find<QLabel>(u"bannerMessage"_s)->text(), u"Signing in to <b>School my-school</b>"_s);

  f.find<QLineEdit>(u"loginSchoolCode"_s)->selectAll();
  // Deleting by key is a user edit like typing, so it starts the timer too; the empty code then
  // removes the lock.
  QTest::keyClick(f.find<QLineEdit>(u"loginSchoolCode"_s), Qt::Key_Delete);
  f.fireTimer();
  EXPECT_EQ(f.session.lockSlug(), std::nullopt);
}

TEST(LoginScreen, ARestoredLockFillsTheCodeUntilTheUserTypes) {
  Login f;
  // Locked before the screen exists, so this covers the code filled in at construction; the change
  // to beta covers a lock that changes while the screen is open.
  test::run(f.session.lockToSchool(u"alpha"_s));
  f.open();
  auto *code = f.find<QLineEdit>(u"loginSchoolCode"_s);
  EXPECT_EQ(code->text(), u"alpha"_s);
  test::run(f.session.lockToSchool(u"beta"_s));
  EXPECT_EQ(code->text(), u"beta"_s);
  f.click(u"login-mode-switch"_s);
  // From here the field belongs to the user: "x" is added to "beta", and the later lock to gamma
  // must not overwrite "betax".
  f.type(u"loginSchoolCode"_s, u"x"_s);
  test::run(f.session.lockToSchool(u"gamma"_s));
  EXPECT_EQ(code->text(), u"betax"_s);
}

TEST(LoginScreen, ALockedSchoolNarrowsTheMembershipsAndShowsItsStrips) {
  Login f;
  // membership() uses the school id as the slug too, so a lock on "s2" selects the second entry
  // although "s1" comes first.
  f.memberships = Json::array({AuthFixture::membership("s1", "teacher"), AuthFixture::membership("s2", "principal")});
  test::run(f.session.lockToSchool(u"s2"_s));
  f.open();
  EXPECT_TRUE(f.find(u"login-school-banner"_s));
  f.signIn();
  EXPECT_EQ(f.session.stage(), SessionStage::ready);
  ASSERT_TRUE(f.session.membership());
  EXPECT_EQ(f.session.membership()->schoolId, u"s2"_s);
}

TEST(LoginScreen, TheBannerFollowsTheLock) {
  Login f;
  f.open();
  EXPECT_TRUE(f.find(u"login-school-code-link"_s)->isVisible()); // e-mail mode offers the link
  // "nowhere" is the one slug the fixture answers with 404, which brings up the error strip in
  // place of the school's banner.
  test::run(f.session.lockToSchool(u"nowhere"_s));
  settle();
  auto *error = f.find(u"login-school-error"_s);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->findChild<QLabel *>(u"bannerMessage"_s)->text(),
            u"We don't recognise the school \"nowhere\". Check the address and try again."_s.toHtmlEscaped());
  // Put there so that the check after "Clear" can show that the field is emptied along with the
  // lock.
  f.find<QLineEdit>(u"loginSchoolCode"_s)->setText(u"nowhere"_s);
  f.click(u"bannerAction"_s); // "Clear"
  EXPECT_EQ(f.session.lockSlug(), std::nullopt);
  EXPECT_EQ(f.find<QLineEdit>(u"loginSchoolCode"_s)->text(), QString());

  test::run(f.session.lockToSchool(u"s1"_s));
  settle();
  ASSERT_TRUE(f.find(u"login-school-banner"_s));
  f.click(u"bannerAction"_s); // "Change" removes the lock, it opens no dialog
  EXPECT_EQ(f.session.lockSlug(), std::nullopt);
  settle();
  f.click(u"login-mode-switch"_s);
  EXPECT_FALSE(f.find(u"schoolLockBanner"_s)->isVisible()); // ID mode, no lock: no space
}

TEST(LoginScreen, TheSchoolCodeDialogSetsALockAndIgnoresSpaces) {
  Login f;
  f.open();
  f.click(u"login-school-code-link"_s);
  auto *field = f.find<QLineEdit>(u"school-code-dialog-field"_s);
  ASSERT_TRUE(field);
  // Confirming only spaces must close the dialog without setting a lock.
  field->setText(u"   "_s);
  f.click(u"askTextConfirm"_s);
  EXPECT_EQ(f.session.lockSlug(), std::nullopt);
  f.click(u"login-school-code-link"_s);
  field = f.find<QLineEdit>(u"school-code-dialog-field"_s);
  ASSERT_TRUE(field);
  // Trimmed and lower-cased before it becomes the lock, and here confirmed with Enter where the
  // first round used the button.
  field->setText(u" Green-Valley "_s);
  QTest::keyClick(field, Qt::Key_Return);
  settle();
  EXPECT_EQ(f.session.lockSlug(), u"green-valley"_s);
}

TEST(LoginScreen, PasswordResetAlwaysSaysTheSameAndSkipsAnEmptyAddress) {
  Login f;
  f.open();
  // The last snack outlives a single test, so an earlier one could otherwise be taken for this
  // test's.
  clearLastSnack();
  f.click(u"loginForgot"_s);
  auto *field = f.find<QLineEdit>(u"reset-email-field"_s);
  ASSERT_TRUE(field);
  field->clear();
  f.click(u"askTextConfirm"_s);
  EXPECT_EQ(f.requestsTo(u"/api/auth/forgot-password"_s), 0);
  EXPECT_EQ(lastSnack(), QString());

  f.type(u"loginEmail"_s, u"me@x.in"_s);
  // Even a server failure must lead to the usual sentence, so the screen never tells whether the
  // address has an account.
  f.fake->reply("POST", u"/api/auth/forgot-password"_s, 500, Json{{"detail", "down"}});
  f.click(u"loginForgot"_s);
  field = f.find<QLineEdit>(u"reset-email-field"_s);
  ASSERT_TRUE(field);
  // The dialog starts with the address already typed on the login form.
  EXPECT_EQ(field->text(), u"me@x.in"_s);
  field->setText(u" me@x.in "_s);
  f.click(u"askTextConfirm"_s);
  settle();
  ASSERT_EQ(f.requestsTo(u"/api/auth/forgot-password"_s), 1);
  EXPECT_EQ(FakeTransport::bodyOf(f.fake->requests.back()), (Json{{"email", "me@x.in"}}));
  EXPECT_EQ(lastSnack(), u"If that address has an account, a reset link is on its way."_s);
}

TEST(LoginScreen, TheEyeButtonShowsThePassword) {
  Login f;
  f.open();
  auto *password = f.find<QLineEdit>(u"loginPassword"_s);
  // The action is a child of the line edit, so it is looked up there. Its tooltip names what the
  // next press will do, not the current state.
  auto *eye = password->findChild<QAction *>(u"loginShowPassword"_s);
  ASSERT_TRUE(eye);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(eye->toolTip(), u"Show password"_s);
  eye->trigger();
  EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(eye->toolTip(), u"Hide password"_s);
}

TEST(LoginScreen, ServerTextsShowAsPlainText) {
  // QLabel's default format would detect these tags and render a link and a heading, so the labels
  // must be set to plain text explicitly.
  const QString markup = u"<a href=\"https://evil.example\">Pay</a><h1>Big</h1>"_s;
  Login f;
  f.fake->reply("POST", u"/api/auth/login"_s, 500, Json{{"detail", ss(markup)}});
  f.open();
  f.signIn();
  ASSERT_TRUE(f.errorShown());
  EXPECT_EQ(f.find<QLabel>(u"loginErrorText"_s)->textFormat(), Qt::PlainText);
  for (const QString &name : {u"loginNotice"_s, u"loginEmailMessage"_s, u"loginPasswordMessage"_s})
    if (auto *l = f.find<QLabel>(name)) EXPECT_EQ(l->textFormat(), Qt::PlainText) << qPrintable(name);

  // The same markup goes into three texts of the dialog, and the count below expects three labels.
  // Without that count the loop would also pass if no label showed the text.
  auto asked = askText(&f.window, AskText{markup, markup, markup, {}, {}, u"OK"_s, u"askMarkup"_s});
  settle();
  auto *field = f.find<QLineEdit>(u"askMarkup"_s);
  ASSERT_TRUE(field);
  // The dialog is reached through its field, so labels of the login screen are not counted.
  const auto labels = field->window()->findChildren<QLabel *>();
  int withMarkup = 0;
  for (const QLabel *l : labels)
    if (l->text() == markup) {
      ++withMarkup;
      EXPECT_EQ(l->textFormat(), Qt::PlainText);
    }
  EXPECT_EQ(withMarkup, 3);
  f.click(u"askTextCancel"_s);
}
