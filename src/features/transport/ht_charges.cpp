/*
 * Keeps two money fields together with their sum and a note worked out from both. Typing runs
 * refresh first and emits the signal after it, so a listener finds the total already up to date.
 * The charges can be read whatever the text is, and problem tells whether that text is acceptable.
 */
#include "features/transport/ht_charges.h"

#include "core/hostel/hostel_flow.h"
#include "core/hostel/ht_values.h"
#include "core/values/bounded_number.h"
#include "features/common/kv_controls.h"
#include "features/common/screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

QString chargeText(double v) {
  // Below 1e15 a whole double fits qint64 exactly; larger values and infinity go to realText, as
  // does NaN, which equals nothing.
  return v == std::floor(v) && std::abs(v) < 1e15 ? QString::number(qint64(v)) : realText(v);
}

ChargesBox::ChargesBox(QWidget *parent) : QWidget(parent) {
  setObjectName(u"chargesBox"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  headBox_ = new QVBoxLayout;
  headBox_->setContentsMargins(0, 0, 0, 0);
  col->addLayout(headBox_);
  const auto field = [col](const QString &label, const QString &name) {
    col->addWidget(plainLine(label, nullptr, Kv::secondary, 12.5, 600));
    auto *f = new QLineEdit;
    f->setObjectName(name);
    f->setAccessibleName(label);
    f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    col->addWidget(f);
    QLabel *caption = plainLine(QString(), nullptr, Kv::muted, 12.5);
    col->addWidget(caption);
    return std::pair{f, caption};
  };
  std::tie(room_, roomCaption_) = field(u"Room charge (₹)"_s, u"roomCharge"_s);
  std::tie(mess_, messCaption_) = field(u"Mess charge (₹)"_s, u"messCharge"_s);
  auto *sum = new QHBoxLayout;
  sum->addWidget(plainLine(u"Monthly fee"_s, nullptr, Kv::secondary, 13, 600), 1);
  total_ = plainLine(QString(), nullptr, Kv::ink, 17, 700);
  total_->setObjectName(u"monthlyFee"_s);
  sum->addWidget(total_);
  col->addLayout(sum);
  note_ = plainLine(QString(), nullptr, Kv::muted, 12.5);
  note_->setObjectName(u"chargesNote"_s);
  col->addWidget(note_);
  outer->addWidget(new KvTile(inner, {0, 0, 0, 0}));
  // textEdited fires for typing but not for setText, so a form that fills a field from code sets
  // off no signal and has to call refresh for the sum to follow.
  connect(room_, &QLineEdit::textEdited, this, [this] {
    refresh();
    Q_EMIT roomTyped();
  });
  connect(mess_, &QLineEdit::textEdited, this, [this] {
    refresh();
    Q_EMIT messTyped();
  });
}

void ChargesBox::setHead(QWidget *head) {
  if (head_) {
    // deleteLater waits for the event loop, so without hiding it first the old head could still
    // show beside the new one.
    head_->hide();
    head_->deleteLater();
  }
  head_ = head;
  if (head_) headBox_->addWidget(head_);
}

void ChargesBox::setCaptions(const std::optional<QString> &room, const std::optional<QString> &mess) {
  roomCaption_->setText(room.value_or(QString()));
  roomCaption_->setVisible(room.has_value());
  messCaption_->setText(mess.value_or(QString()));
  messCaption_->setVisible(mess.has_value());
}

// Disabling leaves the text in place, and it still counts in the sum.
void ChargesBox::setMessEnabled(bool on) { mess_->setEnabled(on); }

// The function runs at once and again on every refresh, so whatever it captures must last until it
// is replaced or the box goes. An empty function clears the note.
void ChargesBox::setNote(std::function<QString(double, double)> note) {
  noteOf_ = std::move(note);
  refresh();
}

double ChargesBox::roomCharge() const { return chargeOf(room_->text()); }
double ChargesBox::messCharge() const { return chargeOf(mess_->text()); }

QString ChargesBox::problem() const {
  // Room is checked first, so when both are wrong its sentence is the one returned.
  for (const auto &[field, label] : {std::pair{room_, u"Room charge"_s}, std::pair{mess_, u"Mess charge"_s}})
    if (const BoundedNumber n = readBounded(field->text(), label, optionalRule(amountRule())); n.problem) return *n.problem;
  return {};
}

void ChargesBox::refresh() {
  const double r = roomCharge(), m = messCharge();
  total_->setText(htMoney(Json(r + m)));
  note_->setText(noteOf_ ? noteOf_(r, m) : QString());
}

} // namespace kavrel::hostel
