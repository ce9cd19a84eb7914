/*
 * Runs the sign-in form: tab clicks, portal picks and typed text change its state fields, render
 * is called after such changes, and submit passes the fields to the session. Sign-in, password
 * reset and the demo check are coroutines that hold a QPointer to the screen and test it after
 * waiting, because the screen can be destroyed meanwhile. The school code travels both ways: the
 * session's locked school fills the field until the user edits it, and edits then change the lock
 * after a short delay.
 */
#include "login_screen.h"

#include "ask_text_dialog.h"
#include "core/session/session.h"
#include "demo_accounts.h"
#include "login_parts.h"
#include "portal_cards.h"
#include "school_lock_banner.h"
#include "features/common/snack.h"

#include <QLineEdit>
#include <QTimer>

namespace kavrel::auth {

using namespace Qt::StringLiterals;

LoginScreen::LoginScreen(Session &session, QWidget *parent)
    : QWidget(parent), session_(&session), offeredDemo_(demoRoles(demoAccounts())), schoolTimer_(new QTimer(this)) {
  setObjectName(u"loginScreen"_s);
  schoolTimer_->setObjectName(u"schoolCodeTimer"_s);
  schoolTimer_->setSingleShot(true);
  schoolTimer_->setInterval(schoolCodeDebounceMs);
  connect(schoolTimer_, &QTimer::timeout, this, &LoginScreen::onSchoolTimer);
  // syncSchoolCode uses the school code field, so the fields must exist before it is connected or
  // called.
  build();
  connect(&session, &Session::changed, this, &LoginScreen::syncSchoolCode);
  syncSchoolCode();
  render();
}

LoginScreen::~LoginScreen() { schoolTimer_->stop(); }

void LoginScreen::syncSchoolCode() {
  // Once the user has edited the code, session changes leave the field alone, so they cannot
  // overwrite what is being typed.
  if (!session_ || schoolCodeEdited_) return;
  const auto &slug = session_->lockSlug();
  if (slug && schoolCode_->edit()->text() != *slug) schoolCode_->edit()->setText(*slug);
}

void LoginScreen::onSchoolCode() {
  schoolCodeEdited_ = true;
  schoolTimer_->start(); // restarting drops the pending change
}

void LoginScreen::onSchoolTimer() {
  if (!session_) return;
  const QString text = schoolCode_->edit()->text();
  // Text that normalizes to nothing releases the school rather than locking to an empty code.
  if (!normalizeSchoolSlug(text).isEmpty()) session_->lockToSchool(text);
  else session_->unlockSchool();
}

void LoginScreen::chooseTab(bool demo) {
  if (busy_) return;
  demoTab_ = demo;
  // Started without waiting: the tab is shown at once, and probeDemo renders again when it has its
  // answers.
  if (demo) probeDemo();
  render();
}

void LoginScreen::pickPortal(const QString &role, bool fromDemo) {
  pickedRole_ = role;
  pickedFromDemo_ = fromDemo;
  error_.reset();
  notice_.reset();
  if (!fromDemo) {
    // Principals and teachers sign in by e-mail, every other role by school code and ID number.
    mode_ = role == u"principal" || role == u"teacher" ? LoginMode::email : LoginMode::id;
    notice_ = portalNotice(portalNameOf(role), mode_, offeredDemo_.contains(role));
  } else {
    // Demo accounts sign in by e-mail whatever their role, students and parents too. A role
    // without an account leaves the mode and the fields as they are.
    for (const DemoAccount &a : demoAccounts()) {
      if (a.role != role) continue;
      mode_ = LoginMode::email;
      email_->edit()->setText(a.email);
      password_->edit()->setText(a.password);
      notice_ = u"Filled "_s + a.label + u": "_s + a.email;
      break;
    }
  }
  render();
}

bool LoginScreen::validate() {
  // Problems of the mode not in use stay without a value, which also clears messages left from
  // before the mode changed.
  std::optional<QString> emailProblem, codeProblem, idProblem;
  if (mode_ == LoginMode::email) emailProblem = checkEmail(email_->edit()->text());
  else {
    codeProblem = checkSchoolCode(schoolCode_->edit()->text());
    idProblem = checkIdNumber(idNumber_->edit()->text());
  }
  const auto passwordProblem = checkPassword(password_->edit()->text());
  email_->setMessage(emailProblem);
  schoolCode_->setMessage(codeProblem);
  idNumber_->setMessage(idProblem);
  password_->setMessage(passwordProblem);
  return !emailProblem && !codeProblem && !idProblem && !passwordProblem;
}

QCoro::Task<void> LoginScreen::submit() {
  if (busy_ || !session_) co_return;
  if (!demoTab_ && !validate()) co_return;
  QPointer<LoginScreen> self(this);
  // A separate guard, because session_ is a member and must not be read once the screen is gone.
  QPointer<Session> session = session_;
  // Set before the first wait, so that a second call returns at the top.
  busy_ = true;
  error_.reset();
  render();
  // Both values are in place before the login call starts. The school lock is enforced for every
  // sign-in except those from the demo tab.
  session->preferredRole = pickedRole_;
  session->lockEnforced = !demoTab_;
  const QString password = password_->edit()->text();
  std::optional<QString> failure;
  try {
    if (mode_ == LoginMode::email) {
      co_await session->loginWithEmail(email_->edit()->text(), password, remember_);
    } else {
      const QString code = normalizeSchoolSlug(schoolCode_->edit()->text());
      // The user may submit before the delay of the school timer is over. The typed code is then
      // locked here, and the timer is stopped so it does not lock it a second time.
      if (!demoTab_ && !code.isEmpty() && session->lockSlug() != code) {
        schoolTimer_->stop();
        session->lockToSchool(code); // takes the slug at once; the look-up runs alongside
      }
      co_await session->loginWithId(schoolCode_->edit()->text(), idNumber_->edit()->text(), password, remember_);
    }
    // The login can return without an exception and still leave the session signed out; the
    // session's error is then the one to show.
    if (session && session->stage() == SessionStage::loggedOut && session->error()) failure = *session->error();
  } catch (const ApiFormatError &) {
    failure = u"Could not sign in. Try again."_s; // an answer that is no sign-in reply
  } catch (const ApiError &e) {
    // The session's own sentence wins over the message of the exception.
    failure = session && session->error() ? *session->error() : e.message;
  } catch (...) {
    failure = u"Could not sign in. Try again."_s;
  }
  if (!self) co_return;
  // Qt Widgets has no autofill context to end; the root replaces this screen on success.
  busy_ = false;
  error_ = failure;
  render();
}

QCoro::Task<void> LoginScreen::forgotPassword() {
  QPointer<LoginScreen> self(this);
  AskText question{u"Reset your password"_s,
                   u"We will email you a link to set a new one."_s,
                   u"Email address"_s,
                   QString(),
                   email_->edit()->text(),
                   u"Send"_s,
                   u"reset-email-field"_s,
                   true};
  const std::optional<QString> answer = co_await askText(this, question);
  if (!self || !answer || !session_) co_return;
  const QString email = answer->trimmed();
  if (email.isEmpty()) co_return;
  try {
    co_await session_->api.auth.forgotPassword(email);
  } catch (...) {
    // the same words follow success and failure
  }
  if (self) showSnack(self, u"If that address has an account, a reset link is on its way."_s);
}

QCoro::Task<void> LoginScreen::probeDemo() {
  if (probeStarted_ || !session_) co_return;
  probeStarted_ = true;
  QPointer<LoginScreen> self(this);
  co_await DemoAvailability::probe(session_->clientFactory);
  if (!self) co_return;
  // Filters the current list, so roles can only drop out and the rest keep their order.
  offeredDemo_ = DemoAvailability::offer(offeredDemo_);
  render();
}

QString LoginScreen::demoTarget() const {
  // A portal picked on the demo tab wins; otherwise it is the first role on offer, or an empty
  // string when there is none.
  if (pickedFromDemo_ && pickedRole_) return *pickedRole_;
  return offeredDemo_.value(0);
}

void LoginScreen::openDemo() {
  if (offeredDemo_.isEmpty() || busy_) return;
  // Must come before submit, which reads the e-mail, password and mode that this fills in.
  pickPortal(demoTarget(), true);
  submit();
}

} // namespace kavrel::auth
