/*
 * Shared form pieces: a coloured notice, a removal question, comparisons of stored with typed
 * text, a counted noun and a button. The text helpers meet in duplicateName, which goes through
 * the records and lets sameText decide whether a typed value is already taken.
 */
#include "features/hostel_transport/wizard_kit.h"

#include "core/hostel/ht_values.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_icons.h"
#include "features/common/screen_kit.h"
#include "features/transport/transport_rules.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {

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

WizardNotice::WizardNotice(const QString &text, KvTone tone, QWidget *parent) : QFrame(parent), tone_(tone) {
  setObjectName(u"wizardNotice"_s);
  const NoticeColours c = noticeColours(tone);
  // The object name in the selector keeps the fill on this frame; a bare background rule would
  // pass down to the child widgets.
  setStyleSheet(u"QFrame#wizardNotice { background: %1; border-radius: 12px; }"_s.arg(QString::fromLatin1(c.fill)));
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

// The message is taken by value so that the coroutine holds its own copy while the dialog is open.
QCoro::Task<bool> confirmRemoval(QWidget *context, QString message) {
  co_return co_await confirmDialog(context, ConfirmArgs{.title = QString(), .text = message, .confirm = u"Remove"_s, .danger = true});
}

QString storedBlank(const Json &value) {
  const QString t = htTxt(value);
  return t == u"N/A"_s ? QString() : t;
}

bool sameText(const Json &stored, const QString &typed) { return htTxt(stored).toLower() == typed.trimmed().toLower(); }

// Gives the stored name of the first clashing row, even where key is another field, and nullopt
// when the typed value is free.
std::optional<QString> duplicateName(const std::vector<Json> &rows, const char *key, const QString &typed,
                                     const std::optional<QString> &editedId) {
  for (const Json &row : rows) {
    const Json data = transport::recordData(row);
    if (!sameText(htAt(data, key), typed)) continue;
    // The record being edited may keep its own value; without this test it would clash with
    // itself.
    if (editedId && htTxt(htAt(row, "id")) == *editedId) continue;
    return htTxt(htAt(data, "name"));
  }
  return std::nullopt;
}

// With "room", 1 gives "1 room" and 0 or 3 gives "0 rooms" or "3 rooms"; a plural such as "buses"
// is used in place of the added s.
QString countOf(qint64 count, const QString &word, const QString &plural) {
  return QString::number(count) + u' ' + (count == 1 ? word : plural.isEmpty() ? word + u's' : plural);
}

QPushButton *wizardButton(const QString &text, const QString &icon, const QString &kind, const QString &name) {
  auto *b = new QPushButton(text);
  b->setObjectName(name);
  b->setProperty("kind", kind);
  b->setAccessibleName(text);
  if (!icon.isEmpty()) b->setIcon(kvKeyIcon(icon, kind == u"filled"_s ? Kv::white : Kv::brand));
  return b;
}

} // namespace kavrel::hostel
