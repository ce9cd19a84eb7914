/*
 * Collects one school and its principal login, creates both with one request, then saves the logo
 * and shows the sign-in details. Leaving the email field starts a look-up whose answer fills an
 * amber box with an optional password reset. Submitting checks the fields locally, repeats the
 * look-up if the email is new, and throws FormProblem for a bad field before anything is
 * provisioned. The pickers and the logo field write into members, while the text fields are read
 * at submit. A wait can outlive the sheet, so the coroutines test a QPointer before touching
 * members again.
 */
#include "features/superadmin/new_school_sheet.h"

#include "core/api/tenancy_api.h"
#include "core/forms/form_problem.h"
#include "core/forms/people_rules.h"
#include "core/net/api_error.h"
#include "core/session/school_logos.h"
#include "core/session/session.h"
#include "core/tenancy/school_rules.h"
#include "core/values/field_read.h"
#include "features/common/app_scope.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/photo_field.h"
#include "features/common/screen_kit.h"
#include "features/superadmin/platform_kit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

// The key becomes the object name of the inner line edit, and field() searches by that name, so
// renaming a key makes field() return null for the old one.
QLineEdit *cpLine(FormSheet *sheet, const QString &key, const QString &label, const QString &helper = {}) {
  auto *field = new CpField({.label = label, .helperText = helper});
  field->edit()->setObjectName(key);
  sheet->addWidget(field);
  return field->edit();
}

} // namespace

NewSchoolSheet::NewSchoolSheet(QSet<QString> takenSlugs, QWidget *parent)
    : FormSheet(u"Add school"_s, u"Create school"_s, parent), taken_(std::move(takenSlugs)) {
  setObjectName(u"newSchoolSheet"_s);
  setFailureInSheet(true);
  QPointer<NewSchoolSheet> self(this);
  addWidget(new LogoField(u"School logo"_s, QString(), QString(),
                          [self](QString logo, QString name) {
                            if (!self) return;
                            self->logo_ = std::move(logo);
                            self->logoName_ = std::move(name);
                          },
                          512 * 1024, false));
  name_ = cpLine(this, u"schoolName"_s, u"School name"_s);
  slug_ = cpLine(this, u"schoolSlug"_s, u"Address (slug)"_s, u"Left blank, it is made from the name"_s);
  auto *plan = new KvChoice({.label = u"Plan"_s,
                             .value = plan_,
                             .options = {u"basic"_s, u"premium"_s, u"enterprise"_s},
                             .onChanged = [self](QString v) { if (self) self->plan_ = std::move(v); },
                             .labelAbove = true});
  plan->setObjectName(u"plan"_s);
  addWidget(plan);
  auto *status = new KvChoice({.label = u"Status"_s,
                               .value = status_,
                               .options = {u"active"_s, u"trial"_s},
                               .onChanged = [self](QString v) { if (self) self->status_ = std::move(v); },
                               .labelAbove = true});
  status->setObjectName(u"status"_s);
  addWidget(status);
  phone_ = cpLine(this, u"phone"_s, u"Phone"_s);
  city_ = cpLine(this, u"city"_s, u"City"_s);
  address_ = cpLine(this, u"address"_s, u"Address"_s);
  addWidget(plainLine(u"Principal login"_s, nullptr, Kv::ink, 14, 700));
  adminName_ = cpLine(this, u"adminName"_s, u"Name"_s);
  email_ = cpLine(this, u"adminEmail"_s, u"Email"_s);
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  checkingLine_ = plainLine(u"Checking this email…"_s, nullptr, Kv::muted, 12, 400);
  checkingLine_->hide();
  addWidget(checkingLine_);
  // editingFinished fires on Return and on losing focus, so the same email can be reported twice;
  // checkEmail drops the repeat through lastLooked_.
  connect(email_, &QLineEdit::editingFinished, this, [self] {
    if (self) self->checkEmail();
  });

  findingBox_ = new QWidget;
  findingBox_->setObjectName(u"existingLogin"_s);
  findingBox_->setAutoFillBackground(true);
  QPalette amber = findingBox_->palette();
  amber.setColor(QPalette::Window, QColor(0xFFF7E6));
  findingBox_->setPalette(amber);
  auto *fcol = new QVBoxLayout(findingBox_);
  fcol->setContentsMargins(12, 10, 12, 10);
  findingText_ = plainLine(QString(), findingBox_, Kv::ink, 12.5, 400);
  fcol->addWidget(findingText_);
  reset_ = new QCheckBox(u"Also reset their password"_s, findingBox_);
  reset_->setObjectName(u"resetExisting"_s);
  fcol->addWidget(reset_);
  findingBox_->hide();
  addWidget(findingBox_);

  password_ = cpLine(this, u"tempPassword"_s, u"Temporary password"_s, u"Left blank, one is generated"_s);
}

Session *NewSchoolSheet::session() const {
  AppScope *scope = AppScope::of(this);
  return scope ? scope->session : nullptr;
}

QLineEdit *NewSchoolSheet::field(const QString &name) const { return findChild<QLineEdit *>(name); }

void NewSchoolSheet::showFinding() {
  findingBox_->setVisible(finding_.has_value());
  if (!finding_) return;
  QString text = u"This email already has a Kavrel login"_s;
  if (finding_->fullName) text += u" ("_s + *finding_->fullName + u")"_s;
  if (!finding_->schools.isEmpty()) text += u", with roles at "_s + finding_->schools.join(u", "_s);
  text += u". Onboarding will reuse that login and add a principal role here. Their existing password is kept."_s;
  findingText_->setText(text);
}

// Clears the old finding and the reset tick before asking, so nothing about an earlier email stays
// on screen during the look-up. An invalid email or a missing session ends it there, with the box
// hidden.
QCoro::Task<void> NewSchoolSheet::checkEmail() {
  const QString email = email_->text().trimmed();
  if (email == lastLooked_) co_return;
  lastLooked_ = email;
  finding_.reset();
  reset_->setChecked(false);
  showFinding();
  Session *s = session();
  if (!isEmailAddress(email) || !s) co_return;
  // Counts look-ups in flight, since a corrected email can start a second one before the first has
  // answered. With two out, the first reply takes it from 2 to 1 and the line stays; the second
  // reaches 0 and hides it.
  ++checking_;
  checkingLine_->show();
  QPointer<NewSchoolSheet> self(this);
  std::optional<Json> reply;
  try {
    reply = co_await TenancyApi(s->client).checkAdminEmail(email);
  } catch (const std::exception &) {
    // a failed look-up is silent: the save goes on without a finding
  }
  if (!self) co_return;
  if (--checking_ == 0) checkingLine_->hide();
  // A reply counts only if the field and the latest look-up still hold its email. Enter A, then B:
  // the late answer for A finds B and is dropped. A failed request left reply empty and ends here
  // too.
  if (!reply || email_->text().trimmed() != email || lastLooked_ != email) co_return;
  if (reply->value("exists", Json()) == Json(true)) {
    Finding f;
    const Json &name = (*reply)["full_name"];
    if (name.is_string()) f.fullName = qs(name.get<std::string>());
    if (const auto list = reply->find("schools"); list != reply->end() && list->is_array())
      for (const Json &school : *list) f.schools << textOf(school);
    finding_ = std::move(f);
  }
  showFinding();
}

QCoro::Task<void> NewSchoolSheet::submit(Json) {
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) throw FormProblem(u"School name is required."_s);
  const QString email = email_->text().trimmed();
  if (!isEmailAddress(email)) throw FormProblem(u"A valid owner-admin email is required."_s);
  const QString typed = slug_->text().trimmed();
  const QString slug = schoolSlug(typed.isEmpty() ? name : typed);
  // A typed address is not altered silently: the corrected form goes into the field and this press
  // ends with an explanation. On the next press typed equals slug and the save goes on. If no
  // usable character is left the field is cleared, so a further press builds the address from the
  // name.
  if (!typed.isEmpty() && slug != typed) {
    slug_->setText(slug);
    if (!slug.isEmpty())
      throw FormProblem(u"A web address can only use lowercase letters, numbers and hyphens, so \""_s + typed +
                        u"\" becomes \""_s + slug + u"\". Add again to use it."_s);
    throw FormProblem(u"A web address needs letters or numbers — \""_s + typed + u"\" has none."_s);
  }
  // a name without letters or digits gives no address at all: a school cannot be made without one
  if (slug.isEmpty())
    throw FormProblem(u"A web address needs letters or numbers — \""_s + name + u"\" has none. Type one in Address."_s);
  if (taken_.contains(slug)) throw FormProblem(u"Slug \""_s + slug + u"\" is already taken."_s);
  const QString typedPassword = password_->text().trimmed();
  // The length is taken after trimming: seven characters between spaces are refused, eight pass,
  // and spaces alone count as blank.
  if (!typedPassword.isEmpty() && typedPassword.size() < 8)
    throw FormProblem(u"A password needs at least 8 characters, or leave it blank."_s);

  QPointer<NewSchoolSheet> self(this);
  // Covers an email submitted before the field reported that editing finished. It has to run
  // before reset_ is read below, because a look-up for a new email unticks that box.
  co_await checkEmail();
  if (!self) co_return;
  Session *s = session();
  if (!s) throw FormProblem(u"Sign in again to add a school."_s);
  submitButton()->setText(u"Creating…"_s);
  // Puts the button label back however submit ends, by a throw, an early co_return or the normal
  // finish after the sign-in text. The label repeats the one given in the constructor, so the two
  // have to be changed together.
  struct Restore {
    QPointer<NewSchoolSheet> sheet;
    ~Restore() {
      if (sheet) sheet->submitButton()->setText(u"Create school"_s);
    }
  } restore{self};

  // A typed password takes precedence without clearing generated_, so blanking the field again
  // brings back the same generated one.
  if (typedPassword.isEmpty() && generated_.isEmpty()) generated_ = platformTempPassword();
  const SchoolProvision in{.address = address_->text(),
                           .adminEmail = email,
                           .adminName = adminName_->text().trimmed(),
                           .city = city_->text(),
                           .name = name,
                           .password = typedPassword.isEmpty() ? generated_ : typedPassword,
                           .phone = phone_->text(),
                           .plan = plan_,
                           .slug = slug,
                           .status = status_,
                           .resetExisting = reset_->isChecked()};
  const Json body = schoolProvisionBody(in);
  TenancyApi tenancy(sheetWrites(s->client));
  const Json reply = co_await tenancy.provisionSchool(body);
  if (!self) co_return;

  const Json school = reply.value("school", Json());
  const QString schoolId = fieldText(school, "id");
  QString logoNote;
  if (!logo_.isEmpty() && !schoolId.isEmpty()) {
    // The school exists by now, so a failed logo becomes a note on the final text. Letting the
    // exception out would end submit before the temporary password was shown.
    try {
      co_await SchoolLogos::writeFor(*s, schoolId, logo_, logoName_);
    } catch (const std::exception &e) {
      logoNote = u"\n\nThe logo wasn't saved ("_s + cpErrorText(e) + u") — set it from the school's profile."_s;
    }
    if (!self) co_return;
  }
  const QString shown = reply.value("password_set", Json()) == Json(true) ? fieldText(reply, "temp_password") : QString();
  const QString adminEmail = fieldText(reply, "admin_email");
  QString text;
  // A new login shows its password, or "(emailed)" when the reply gave none to show. An existing
  // login whose password was set has a non-empty shown and takes this branch too. An existing
  // login with shown empty goes to the else branch, which says the old password still holds.
  if (reply.value("admin_existed", Json()) != Json(true) || !shown.isEmpty()) {
    text = u"Sign-in: "_s + adminEmail + u"\nTemporary password: "_s + (shown.isEmpty() ? u"(emailed)"_s : shown);
    if (reply.value("emailed", Json()) == Json(true)) text += u"\n\nThe details were emailed too."_s;
  } else {
    text = adminEmail + u" already had a login; it keeps its password and now opens this school too."_s;
  }
  text += logoNote;
  co_await showOnceText(this, u"School created"_s, text);
}

} // namespace kavrel::superadmin
