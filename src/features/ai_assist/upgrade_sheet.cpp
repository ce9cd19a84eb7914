/*
 * Builds a call-back form, checks its two required fields and sends the result as an UpgradeLead.
 * The string intent_ holds the choice between demo and plus, and choose() keeps the chips and the
 * submit label in step with it. On sending, firstProblem checks the fields and submit turns the
 * form values into the lead. showUpgradeSheet wraps the whole exchange and turns the dialog result
 * into a bool for its caller.
 */
#include "features/ai_assist/upgrade_sheet.h"

#include "core/api/kavrel_api.h"
#include "core/session/identity.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kavrel::ai_assist {

namespace {

// Falls back to the demo wording for every intent other than plus.
QString buttonLabel(const QString &intent) {
  return intent == u"plus" ? u"Talk to us about Plus"_s : u"Request a demo"_s;
}

QLabel *requiredLine(QWidget *parent) {
  auto *l = plainLine(u"Required"_s, parent, Kv::danger, 12, 600);
  l->setObjectName(u"requiredLine"_s);
  l->hide();
  return l;
}

} // namespace

UpgradeSheet::UpgradeSheet(QString persona, std::optional<AiQuota> quota, QWidget *parent)
    : FormSheet(u"Get more credits"_s, buttonLabel(u"demo"_s), parent), persona_(std::move(persona)) {
  setObjectName(u"upgradeSheet"_s);
  setFailureInSheet(true);
  // Without a quota the line falls back to 4 and reads "All 4 free credits used in this portal.";
  // a quota with a limit of 10 puts 10 there.
  const qint64 limit = quota ? quota->limit : 4;
  addWidget(plainLine(u"All "_s + QString::number(limit) + u" free credits used in this portal."_s, this));

  auto *chips = new QWidget(this);
  auto *line = new QHBoxLayout(chips);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  demo_ = new QPushButton(u"Book a demo"_s, chips);
  demo_->setObjectName(u"intentDemo"_s);
  plus_ = new QPushButton(u"Get Plus"_s, chips);
  plus_->setObjectName(u"intentPlus"_s);
  for (QPushButton *b : {demo_, plus_}) {
    b->setCheckable(true);
    b->setProperty("kind", u"chip"_s);
    line->addWidget(b, 1);
  }
  connect(demo_, &QPushButton::clicked, this, [this] { choose(u"demo"_s); });
  connect(plus_, &QPushButton::clicked, this, [this] { choose(u"plus"_s); });
  addWidget(chips);

  QString knownName;
  // The scope, the identity and the name may each be absent; the field then starts empty.
  if (AppScope *scope = AppScope::of(parent); scope && scope->identity) knownName = scope->identity->name().value_or(QString());
  name_ = addTextField(u"name"_s, u"Your name *"_s, knownName);
  nameRequired_ = requiredLine(this);
  addWidget(nameRequired_);
  phone_ = addTextField(u"phone"_s, u"Phone number *"_s);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phoneRequired_ = requiredLine(this);
  addWidget(phoneRequired_);
  school_ = addTextField(u"school_name"_s, u"School name (optional)"_s);
  auto *footer = plainLine(u"We'll call you back — no payment is taken here."_s, this, Kv::muted, 12);
  footer->setAlignment(Qt::AlignHCenter);
  addWidget(footer);
  submitButton()->setStyleSheet(u"QPushButton { background: #F26522; color: white; min-height: 40px; }"_s);
  // Runs last because choose() needs both chips and the submit button; it checks the chip of the
  // default intent.
  choose(intent_);
}

// A click flips a checkable button, so pressing the chosen chip again would clear it. Setting both
// states from the intent keeps exactly one chip on for demo or plus.
void UpgradeSheet::choose(const QString &intent) {
  intent_ = intent;
  demo_->setChecked(intent == u"demo");
  plus_->setChecked(intent == u"plus");
  submitButton()->setText(buttonLabel(intent));
}

void UpgradeSheet::markRequired(QLabel *line, const QLineEdit *field) const {
  line->setVisible(field->text().trimmed().isEmpty());
}

// Reads the fields themselves, not the passed values. Both lines are updated before the test, so
// two blank fields are marked in one go. A filled name with a phone of two spaces hides the first
// line, shows the second and reports a problem.
std::optional<QString> UpgradeSheet::firstProblem(const Json &) const {
  markRequired(nameRequired_, name_);
  markRequired(phoneRequired_, phone_);
  if (name_->text().trimmed().isEmpty() || phone_->text().trimmed().isEmpty()) return QString(); // marked under the fields
  return std::nullopt;
}

QCoro::Task<void> UpgradeSheet::submit(Json values) {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw ApiError{0, failureText({}), std::nullopt};
  UpgradeLead lead;
  lead.intent = intent_;
  // The keys read here must match the ones given to addTextField in the constructor.
  lead.name = qs(values["name"].get<std::string>());
  lead.phone = qs(values["phone"].get<std::string>());
  lead.persona = persona_;
  if (scope->identity) lead.email = scope->identity->email();
  lead.schoolName = qs(values["school_name"].get<std::string>());
  co_await AiApi(sheetWrites(scope->session->api.client)).upgradeLead(std::move(lead));
}

QString UpgradeSheet::failureText(const QString &) const { return u"Could not send that just now. Please try again."_s; }

QCoro::Task<bool> showUpgradeSheet(QWidget *context, QString persona, std::optional<AiQuota> quota) {
  // The sheet is created with context as its parent and may be destroyed during the wait, so the
  // QPointer tells afterwards whether there is still something to delete.
  QPointer<UpgradeSheet> sheet = new UpgradeSheet(std::move(persona), quota, context);
  const int result = co_await openAndWait(sheet);
  if (sheet) sheet->deleteLater();
  co_return result == QDialog::Accepted;
}

} // namespace kavrel::ai_assist
