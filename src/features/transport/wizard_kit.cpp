/*
 * Builds the notices and buttons the wizard's steps share, compares typed text with stored rows,
 * and runs a step's write. The write helper sends the request, lets the stage update itself, then
 * awaits the wizard's reload, and it allows for the stage being destroyed at either wait.
 */
#include "features/transport/wizard_kit.h"

#include "core/hostel/ht_values.h"
#include "core/net/api_client.h"
#include "features/common/confirm_dialog.h"
#include "features/common/field_parts.h"
#include "features/common/once_writes.h"
#include "features/transport/ht_common.h"
#include "features/common/kv_icons.h"
#include "features/common/screen_kit.h"
#include "features/transport/transport_rules.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {

// The fill is text for the style sheet, while the text colour goes to plainLine.
struct NoticeColours {
  const char *fill;
  Argb text;
};
NoticeColours noticeColours(KvTone tone) {
  switch (tone) {
  case KvTone::danger: return {"#FFF1F2", Kv::danger};
  case KvTone::ok: return {"#ECFDF5", Kv::okText};
  case KvTone::warn: return {"#FFFBEB", Kv::warnText};
  default: return {"#E7EEFE", Kv::ink};
  }
}

} // namespace

// The fill is matched by property rather than by QFrame alone, because QLabel is a QFrame too and
// labels inside the box would be styled with it.
WizardNotice::WizardNotice(const QString &text, KvTone tone, QWidget *parent) : QFrame(parent), tone_(tone) {
  setObjectName(u"wizardNotice"_s);
  // styled by a property, so a notice may carry a name of its own
  setProperty("wizardNotice", true);
  const NoticeColours c = noticeColours(tone);
  setStyleSheet(u"QFrame[wizardNotice=\"true\"] { background: %1; border-radius: 12px; }"_s.arg(QString::fromLatin1(c.fill)));
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(14, 12, 14, 12);
  box->setSpacing(6);
  text_ = plainLine(text, nullptr, c.text, 13);
  text_->setObjectName(u"wizardNoticeText"_s);
  text_->setStyleSheet(u"background: transparent;"_s);
  box->addWidget(text_);
  body_ = new QVBoxLayout;
  body_->setContentsMargins(0, 0, 0, 0);
  box->addLayout(body_);
}

QString WizardNotice::text() const { return text_->text(); }

QCoro::Task<bool> confirmRemoval(QWidget *context, QString message) {
  ConfirmArgs args{.title = QString(), .text = message, .confirm = u"Remove"_s, .danger = true};
  const bool yes = co_await confirmDialog(context, std::move(args));
  co_return yes;
}

// Only this exact spelling counts as blank: "N/A" becomes empty, while "n/a" is returned as it is.
QString storedBlank(const Json &value) {
  const QString t = htTxt(value);
  return t == u"N/A"_s ? QString() : t;
}

// Stored "Bus 7" matches typed " bus 7 ", as both become "bus 7". Two blanks also match, so blank
// typed text finds a row with no value.
bool sameText(const Json &stored, const QString &typed) { return htTxt(stored).toLower() == typed.trimmed().toLower(); }

// The compared value sits in the row's data, but the id sits on the row itself. Pass no editedId
// for a new record, so that no row is left out. The result is the row's name, not the matched
// value, and that name may be empty: test whether there is a result, not its text.
std::optional<QString> duplicateName(const std::vector<Json> &rows, const char *key, const QString &typed,
                                     const std::optional<QString> &editedId) {
  for (const Json &row : rows) {
    const Json data = transport::recordData(row);
    if (!sameText(htAt(data, key), typed)) continue;
    if (editedId && htTxt(htAt(row, "id")) == *editedId) continue;
    return htTxt(htAt(data, "name"));
  }
  return std::nullopt;
}

// Nothing returned means either success or that the stage has gone, so a caller must check its own
// pointer before touching members. `send` is held by value because a coroutine lambda's captures
// live in the lambda object, which must outlast the awaited task.
QCoro::Task<std::optional<QString>> stageWrite(QWidget *stage, StageSend send, std::function<void()> done,
                                               WizardReload reload, QString fallback) {
  QPointer<QWidget> self(stage);
  std::exception_ptr failure;
  try {
    // Getting the client is inside the try as well, so its failure is reported like a failed
    // request.
    ApiClient &writer = once(stage, htApi(stage));
    co_await send(writer);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return std::nullopt;
  if (failure) co_return htErr(failure, fallback);
  // `done` may be empty, but `reload` is called untested and must be set. The order matters: the
  // reload may destroy the stage that `done` updates.
  if (done) done();
  co_await reload();
  co_return std::nullopt;
}

WizardNotice *noRoutesNotice(WizardGo onGo, const QString &buttonName) {
  auto *notice = new WizardNotice(u"There are no routes yet. Add a route first."_s, KvTone::danger);
  QPushButton *b = wizardButton(u"Add a route"_s, QString(), u"text"_s, buttonName);
  QObject::connect(b, &QPushButton::clicked, notice, [onGo] { onGo(u"routes"_s); });
  notice->body()->addWidget(b, 0, Qt::AlignLeft);
  return notice;
}

QWidget *editRemoveButtons(const QString &editTip, const QString &removeTip, const QString &namePrefix,
                           std::function<void()> onEdit, std::function<void()> onRemove) {
  auto *ends = new QWidget;
  auto *h = new QHBoxLayout(ends);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(2);
  QToolButton *edit = iconButton(KvIcon::settings, Kv::brand, editTip, ends);
  // Replaces the settings icon the button was created with.
  edit->setIcon(kvKeyIcon(u"edit"_s, Kv::brand));
  edit->setObjectName(namePrefix + u"Edit"_s);
  QObject::connect(edit, &QToolButton::clicked, ends, [onEdit] { onEdit(); });
  QToolButton *bin = iconButton(KvIcon::trash, Kv::danger, removeTip, ends);
  bin->setObjectName(namePrefix + u"Remove"_s);
  QObject::connect(bin, &QToolButton::clicked, ends, [onRemove] { onRemove(); });
  h->addWidget(edit);
  h->addWidget(bin);
  return ends;
}

// setText fires textChanged again, but the cleaned text has nothing left to remove, so it stops
// there. "12a.5" becomes "12.5" with keepPoint and "125" without. A minus sign is dropped and
// repeated points stay, so the result is not necessarily a valid number. Text already in the field
// is untouched until it next changes.
void keepNumberText(QLineEdit *field, bool keepPoint) {
  QObject::connect(field, &QLineEdit::textChanged, field, [field, keepPoint](const QString &t) {
    static const QRegularExpression digits(u"[^0-9]"_s), number(u"[^0-9.]"_s);
    const QRegularExpression &other = keepPoint ? number : digits;
    if (t.contains(other)) field->setText(QString(t).remove(other));
  });
}

QPushButton *wizardButton(const QString &text, const QString &icon, const QString &kind, const QString &name) {
  auto *b = new QPushButton(text);
  b->setObjectName(name);
  b->setProperty("kind", kind);
  b->setAccessibleName(text);
  // A filled button gets a white icon and other kinds the brand colour; an empty icon name leaves
  // the button with text alone.
  if (!icon.isEmpty()) b->setIcon(kvKeyIcon(icon, kind == u"filled"_s ? Kv::white : Kv::brand));
  return b;
}

} // namespace kavrel::hostel
