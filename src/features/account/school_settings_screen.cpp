/*
 * Lets a school's name and status be edited, its ID be copied and a password be changed, all on
 * one scrolling page. fetch() packs either the school or an error sentence into a Json object, and
 * present() copies that to the widgets. User actions set flags such as saving_ and copied_, and
 * sync() derives buttons, marks and the link card from them, so a changed flag shows on screen
 * once sync() runs. save() and changePassword() are coroutines, each with a flag against a second
 * start, and both check that the screen still exists after their await before touching a member.
 */
#include "features/account/school_settings_screen.h"

#include "features/account/account_scroll.h"
#include "core/api/auth_api.h"
#include "core/api/tenancy_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/platform_format.h"
#include "features/account/password_rules.h"
#include "features/common/readable_scroll.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/once_writes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::account {

namespace {

// Serves both as the choices of the status picker and as the values present() accepts; a status
// outside this list is shown as active.
const std::vector<QString> statuses{u"active"_s, u"suspended"_s, u"archived"_s};

// Plain text format matters because some of these labels later hold server text, such as an error
// message or the slug; markup in it is then shown as characters instead of being rendered.
QLabel *textLine(const QString &text, QWidget *parent, Argb color = Kv::secondary) {
  auto *l = new QLabel(text, parent);
  l->setWordWrap(true);
  l->setTextFormat(Qt::PlainText);
  l->setFont(kvFont(13));
  setTextColor(l, color);
  return l;
}

// The caption doubles as the accessible name. The edit is returned so that the caller can keep it,
// while the layout receives the label that wraps it.
QLineEdit *field(const QString &name, const QString &caption, QWidget *parent, QVBoxLayout *into, bool hidden = false) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setAccessibleName(caption);
  if (hidden) edit->setEchoMode(QLineEdit::Password);
  into->addWidget(new FieldLabel(caption, edit, parent));
  return edit;
}

// A filled button with a green mark beside it.
QPushButton *buttonLine(const QString &name, const QString &text, const QString &mark, QLabel **markOut, QWidget *parent,
                        QVBoxLayout *into) {
  // The mark starts hidden and goes back through markOut, which must not be null; sync() shows it
  // later from saved_ or passwordChanged_.
  auto *line = new QHBoxLayout;
  auto *button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setProperty("kind", u"filled"_s);
  line->addWidget(button);
  *markOut = textLine(u"✓ "_s + mark, parent, Kv::okText);
  (*markOut)->hide();
  line->addWidget(*markOut);
  line->addStretch(1);
  into->addLayout(line);
  return button;
}

} // namespace

SchoolSettingsScreen::SchoolSettingsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"schoolSettingsScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Settings"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  auto *box = new QVBoxLayout(page);
  box->setContentsMargins(16, 12, 16, 24);
  box->setSpacing(12);
  box->addWidget(textLine(u"School profile and status."_s, page));

  auto *school = new QWidget;
  auto *sbox = new QVBoxLayout(school);
  sbox->setContentsMargins(0, 0, 0, 0);
  name_ = field(u"schoolName"_s, u"School name"_s, school, sbox);
  slugBox_ = textLine(u"—"_s, school, Kv::ink);
  slugBox_->setObjectName(u"slug"_s);
  slugBox_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  sbox->addWidget(new FieldLabel(u"Slug"_s, slugBox_, school));
  // The picker gets a layout of its own, so setStatus() can replace it and the new one still lands
  // between the slug and the error line.
  statusBox_ = new QVBoxLayout;
  sbox->addLayout(statusBox_);
  error_ = textLine({}, school, Kv::danger);
  error_->setObjectName(u"schoolError"_s);
  error_->hide();
  sbox->addWidget(error_);
  retry_ = new QPushButton(u"Retry"_s, school);
  retry_->setObjectName(u"schoolRetry"_s);
  retry_->setProperty("kind", u"outlined"_s);
  retry_->hide();
  sbox->addWidget(retry_, 0, Qt::AlignLeft);
  saveButton_ = buttonLine(u"saveSchool"_s, u"Save changes"_s, u"Saved"_s, &savedMark_, school, sbox);
  box->addWidget(new KvCard(school));

  auto *link = new QWidget;
  auto *lbox = new QVBoxLayout(link);
  lbox->setContentsMargins(0, 0, 0, 0);
  lbox->addWidget(textLine(u"Give this link ID and your ERP sign-in email to Kavrel AI to connect your school. Staff "
                           "and students then open Kavrel AI from the ERP straight into your school."_s,
                           link));
  // the ID cannot wrap, so the button goes below it: side by side they are wider than a phone
  auto *idLine = new QVBoxLayout;
  idLine->setSpacing(8);
  linkId_ = textLine({}, link, Kv::ink);
  linkId_->setObjectName(u"linkId"_s);
  linkId_->setFont(QFont(u"monospace"_s, 10)); // a whole ID on one line of a phone
  linkId_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  idLine->addWidget(linkId_, 1);
  copyButton_ = new QPushButton(u"Copy"_s, link);
  copyButton_->setObjectName(u"copyLinkId"_s);
  copyButton_->setProperty("kind", u"tonal"_s);
  idLine->addWidget(copyButton_, 0, Qt::AlignLeft);
  lbox->addLayout(idLine);
  linkCard_ = new KvCard(link, u"Kavrel AI link"_s);
  box->addWidget(linkCard_);

  auto *security = new QWidget;
  auto *pbox = new QVBoxLayout(security);
  pbox->setContentsMargins(0, 0, 0, 0);
  pbox->addWidget(
      textLine(u"Change your password — do this after signing in with a temporary password."_s, security));
  current_ = field(u"currentPassword"_s, u"Current password"_s, security, pbox, true);
  next_ = field(u"newPassword"_s, u"New password"_s, security, pbox, true);
  next_->setPlaceholderText(u"At least 8 characters"_s);
  confirm_ = field(u"confirmPassword"_s, u"Confirm new password"_s, security, pbox, true);
  passwordError_ = textLine({}, security, Kv::danger);
  passwordError_->setObjectName(u"passwordError"_s);
  passwordError_->hide();
  pbox->addWidget(passwordError_);
  changeButton_ = buttonLine(u"changePassword"_s, u"Change password"_s, u"Password changed"_s, &changedMark_, security, pbox);
  box->addWidget(new KvCard(security, u"Security"_s));
  box->addStretch(1);
  QScrollArea *scroll = readableScroll(page, 620);
  setContent(scroll);

  // textEdited fires for typing but not for setText(), so present() filling in the name does not
  // come through here. A typed change withdraws the Saved mark, as the form then differs from what
  // was stored.
  connect(name_, &QLineEdit::textEdited, this, [this] {
    saved_ = false;
    sync();
  });
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  connect(retry_, &QPushButton::clicked, this, [this] { reload(); });
  connect(copyButton_, &QPushButton::clicked, this, &SchoolSettingsScreen::copy);
  connect(changeButton_, &QPushButton::clicked, this, [this] { changePassword(); });
  // Enter takes the same path as the button. Disabling the button does not block this signal, so
  // the changing_ test in changePassword() is what stops a second request.
  connect(confirm_, &QLineEdit::returnPressed, this, [this] { changePassword(); });
  // Creates the first picker from the default status, so the card is complete before any read has
  // arrived.
  setStatus(status_);
  sync();
}

// Empty when there is no session or no membership. Callers treat that as having no school: the
// link card is hidden, fetch() reads nothing and save() returns at once.
QString SchoolSettingsScreen::schoolId() const {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session || !scope->session->membership()) return {};
  return scope->session->membership()->schoolId;
}

void SchoolSettingsScreen::setStatus(const QString &status) {
  status_ = status;
  // The call may come from the old picker's own callback, so that widget must outlive the call;
  // deleteLater() removes it once control is back in the event loop.
  if (select_) select_->deleteLater();
  QPointer self(this);
  auto *select = platformSelect<QString>(
      status_, statuses, [](const QString &s) { return platformTitleCase(s); },
      [self](const QString &s) {
        if (!self) return;
        self->saved_ = false;
        self->setStatus(s);
        self->sync();
      });
  select->setObjectName(u"schoolStatus"_s);
  select_ = new FieldLabel(u"Status"_s, select);
  statusBox_->addWidget(select_);
}

void SchoolSettingsScreen::setError(const std::optional<QString> &text) {
  error_->setVisible(text.has_value());
  error_->setText(text.value_or(QString()));
}

void SchoolSettingsScreen::sync() {
  const QString id = schoolId();
  linkCard_->setVisible(!id.isEmpty());
  linkId_->setText(id);
  copyButton_->setText(copied_ ? u"Copied"_s : u"Copy"_s);
  slugBox_->setText(slug_.isEmpty() ? u"—"_s : slug_);
  // The name is trimmed before the test, so a name of spaces alone keeps the button disabled,
  // matching the guard in save().
  saveButton_->setEnabled(!saving_ && !name_->text().trimmed().isEmpty());
  saveButton_->setText(saving_ ? u"Saving…"_s : u"Save changes"_s);
  savedMark_->setVisible(saved_);
  changeButton_->setEnabled(!changing_);
  changeButton_->setText(changing_ ? u"Changing…"_s : u"Change password"_s);
  changedMark_->setVisible(passwordChanged_);
}

QCoro::Task<Json> SchoolSettingsScreen::fetch() {
  const QString id = schoolId();
  AppScope *scope = AppScope::of(this);
  Json out = Json::object();
  if (id.isEmpty() || !scope || !scope->session) co_return out;
  // The first read uses the session's client as it is; later ones, from Retry or refresh, go
  // through fresh(). built_ is set before the await, so a failed first read counts as well.
  TenancyApi api(built_ ? scope->session->client.fresh() : scope->session->client);
  built_ = true;
  // a failed read is shown in the school card, so the security card stays usable
  QString failure;
  try {
    out["school"] = co_await api.school(id);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (const std::exception &) {
    failure = u"Couldn't load the school."_s;
  }
  // The result holds either "school" or "error", not both. With no school ID it holds neither, and
  // present() then goes straight to sync().
  if (!out.contains("school")) out["error"] = ss(failure);
  co_return out;
}

void SchoolSettingsScreen::present(const Json &data) {
  retry_->setVisible(data.contains("error"));
  // On a failed read the name, slug and status are left alone, so what was typed survives.
  if (data.contains("error")) {
    setError(qs(data["error"].get<std::string>()));
  } else if (data.contains("school")) {
    setError(std::nullopt);
    const Json &s = data["school"];
    name_->setText(strOf(s, "name"));
    slug_ = strOf(s, "slug");
    const QString status = strOf(s, "status");
    setStatus(std::find(statuses.begin(), statuses.end(), status) != statuses.end() ? status : u"active"_s);
  }
  sync();
}

QCoro::Task<void> SchoolSettingsScreen::save() {
  AppScope *scope = AppScope::of(this);
  const QString id = schoolId();
  // Repeats the conditions of the button, since save() is public and can be called without a
  // click.
  if (saving_ || !scope || !scope->session || id.isEmpty() || name_->text().trimmed().isEmpty()) co_return;
  saving_ = true;
  saved_ = false;
  setError(std::nullopt);
  retry_->hide();
  sync();
  QPointer self(this);
  std::optional<QString> failure;
  // The body is filled before the await, so typing while the request runs does not alter what is
  // sent.
  Json body = Json::object();
  body["name"] = ss(name_->text().trimmed());
  body["status"] = ss(status_);
  try {
    TenancyApi api(once(this, scope->session->client));
    co_await api.updateSchool(id, body);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (const std::exception &) {
    failure = u"Couldn't save the school."_s;
  }
  // The screen may have been closed during the request; self is then null and no member may be
  // touched.
  if (!self) co_return;
  saving_ = false;
  saved_ = !failure;
  setError(failure);
  sync();
}

void SchoolSettingsScreen::copy() {
  QGuiApplication::clipboard()->setText(schoolId());
  // No code here sets copied_ back, so the button reads Copied for the rest of the screen's life.
  copied_ = true;
  sync();
}

QCoro::Task<void> SchoolSettingsScreen::changePassword() {
  if (changing_) co_return;
  // The entries are checked locally first; a problem is shown beside the form and no request is
  // sent.
  const auto problem = passwordChangeProblem(current_->text(), next_->text(), confirm_->text());
  passwordError_->setVisible(problem.has_value());
  passwordError_->setText(problem.value_or(QString()));
  if (problem) keepInSight(passwordError_, changeButton_);
  // An earlier success mark is withdrawn even when this attempt stops at the check, so it cannot
  // stand next to an error.
  passwordChanged_ = false;
  sync();
  AppScope *scope = AppScope::of(this);
  if (problem || !scope || !scope->session) co_return;
  changing_ = true;
  sync();
  QPointer self(this);
  std::optional<QString> failure;
  try {
    AuthApi api(scope->session->client);
    co_await api.changePassword(current_->text(), next_->text());
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (const std::exception &) {
    failure = u"Could not change password"_s;
  }
  if (!self) co_return;
  changing_ = false;
  // After a failure the three fields keep their text for another try; after a success they are
  // emptied.
  if (failure) {
    passwordError_->setText(*failure);
    passwordError_->show();
    keepInSight(passwordError_, changeButton_);
  } else {
    for (QLineEdit *f : {current_, next_, confirm_}) f->clear();
    passwordChanged_ = true;
  }
  sync();
}

} // namespace kavrel::account
