/*
 * Builds the widgets that fee pages and forms share, and holds the small rules that go with them
 * for payment modes, references and days. Builders hand back plain pointers, to the widget itself
 * or, through a reference parameter, to a layout the caller fills later. The payment part turns on
 * one list, paymentModes(): it fills the mode box, and the chosen value is then looked up in it
 * again for the reference caption and hint. Problem texts go into a line that starts hidden and is
 * shown and cleared through showProblem.
 */
#include "features/fees/fee_widgets.h"

#include "core/values/clock.h"
#include "core/values/json.h"
#include "core/values/month_names.h"
#include "features/common/date_control.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/loading_panel.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"

#include "core/finance/payment_texts.h"
#include "core/net/api_error.h"
#include "core/net/pending_write.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::fees {

// The caller's column variable is assigned only during this call, after present has been built. A
// present that captured the pointer by value would therefore keep the old one; it has to read the
// variable when it runs.
LoadingPanel *studentInvoicesPanel(std::function<QCoro::Task<Json>()> fetch,
                                   std::function<void(LoadingPanel &panel, const Json &data)> present,
                                   const QString &name, const QString &failure, QVBoxLayout *&column, QWidget *parent) {
  auto *panel = new LoadingPanel(std::move(fetch), std::move(present), parent);
  panel->setObjectName(name);
  panel->setFailureSentence(failure);
  auto *content = new QWidget;
  column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  panel->setContent(content);
  return panel;
}

// Rows belong in list, which sits in its own holder below the choices, so a caller can empty and
// refill it without touching them. The widget returned is the scroll wrapper, not the page. The
// closing stretch keeps a short list at the top.
QWidget *feeListPage(QWidget *choices, QVBoxLayout *&list) {
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 80);
  col->setSpacing(10);
  col->addWidget(new KvCard(choices));
  auto *holder = new QWidget(page);
  list = new QVBoxLayout(holder);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  col->addWidget(holder);
  col->addStretch(1);
  return readableScroll(page, 820);
}

void addWorkingBar(QVBoxLayout *list, const QString &spoken) {
  auto *bar = new QProgressBar(list->parentWidget());
  // An equal minimum and maximum of 0 makes Qt draw a moving busy bar instead of a percentage.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setMaximumHeight(4);
  bar->setAccessibleName(spoken);
  list->addWidget(bar);
}

// The button has no text, so the tip doubles as the name a screen reader speaks.
QToolButton *rowIconButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(kvKeyIcon(icon, kvColor(Kv::ink)));
  b->setToolTip(plainToolTip(tip));
  b->setAccessibleName(tip);
  return b;
}

QLabel *heading(const QString &text, QWidget *parent, double size) {
  auto *l = new QLabel(text, parent);
  // Qt guesses the format of a label by default; fixed as plain text, a name containing tags shows
  // them literally.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(kvFont(size, 700));
  return l;
}

QLabel *plainLine(const QString &text, QWidget *parent, double size, int weight, Argb color) {
  // The namespace must be spelled out: unqualified, the name would find this function first. The
  // argument order differs too, with colour ahead of size and weight.
  return kavrel::plainLine(text, parent, color, size, weight);
}

ApiClient *clientOf(const QWidget *w) { return sessionClientOf(w); }

QLabel *greyLine(const QString &text, QWidget *parent) { return kavrel::plainLine(text, parent, Kv::muted); }

QLabel *problemLine(QWidget *parent, const QString &name) {
  auto *l = new QLabel(parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(kvFont(13, 500));
  setTextColor(l, Kv::danger);
  l->hide();
  return l;
}

void showProblem(QLabel *line, const std::optional<QString> &text) {
  line->setText(text.value_or(QString()));
  // a line that appears above the form's button must not push it out of sight
  if (text && line->isHidden()) {
    // Shown before scrolling, because a hidden widget takes no room in its layout. A line already
    // showing only changes its text, so the form does not jump on a repeated problem.
    line->setVisible(true);
    keepInSight(line);
  }
  line->setVisible(text.has_value());
  if (text) line->setAccessibleDescription(*text);
}

QPushButton *filledButton(const QString &text, const QString &name, QWidget *parent) {
  auto *b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setProperty("kind", u"filled"_s);
  b->setAccessibleName(text);
  return b;
}

void addLabelled(QVBoxLayout *into, const QString &caption, QWidget *field) {
  auto *label = new QLabel(caption, field->parentWidget());
  label->setTextFormat(Qt::PlainText);
  label->setFont(kvFont(13, 600));
  label->setWordWrap(true); // a long caption wraps in a narrow column rather than widening it
  label->setBuddy(field);
  into->addWidget(label);
  into->addWidget(field);
  // A name set earlier, as textField and choiceBox do, wins over the caption.
  if (field->accessibleName().isEmpty()) field->setAccessibleName(caption);
}

QLineEdit *textField(const QString &name, const QString &caption, const QString &hint, QWidget *parent) {
  auto *f = new QLineEdit(parent);
  f->setObjectName(name);
  f->setPlaceholderText(hint);
  f->setAccessibleName(caption);
  return f;
}

QComboBox *choiceBox(const QString &name, const QString &spoken, QWidget *parent) {
  // a long choice (a fee head with its amount) ends in "…" rather than widening a phone's sheet
  auto *c = new KvComboBox(parent);
  c->setObjectName(name);
  c->setAccessibleName(spoken);
  c->setMinimumContentsLength(5);
  return c;
}

QComboBox *modeChoice(QWidget *parent) {
  QComboBox *c = choiceBox(u"paymentMode"_s, u"Payment Mode"_s, parent);
  // The label is what is read on screen; the value travels as item data, and modeValue reads it
  // back.
  for (const PaymentMode &m : paymentModes()) c->addItem(m.label, m.value);
  return c;
}

QString modeValue(const QComboBox *choice) {
  const QString v = choice->currentData().toString();
  // With nothing selected the data is an invalid variant, which reads as an empty string and so
  // counts as cash.
  return v.isEmpty() ? u"cash"_s : v;
}

std::optional<QString> paymentProblem(const ParsedAmount &amount, const QString &mode, const QString &reference) {
  // The amount's problem comes first, so the reference is checked only once the amount has none.
  if (amount.error) return amount.error;
  return paymentReferenceError(mode, reference);
}

// The optional caption serves both a mode that has no label of its own and a value not in the
// list.
QString referenceCaption(const QString &mode) {
  for (const PaymentMode &m : paymentModes())
    if (m.value == mode) return m.refLabel.value_or(u"Reference (optional)"_s);
  return u"Reference (optional)"_s;
}

ModeWithReference addModeWithReference(QVBoxLayout *into, const QString &referenceName, QWidget *parent,
                                       std::function<void()> changed) {
  ModeWithReference out;
  out.mode = modeChoice(parent);
  addLabelled(into, u"Payment Mode"_s, out.mode);
  // Caption, spoken name and hint stay empty here because follow() fills them from the chosen
  // mode. The caption is built by hand since addLabelled does not return its label, and this one
  // must change later.
  out.reference = textField(referenceName, QString(), QString(), parent);
  out.caption = plainLine(QString(), parent, 13, 600);
  out.caption->setBuddy(out.reference);
  into->addWidget(out.caption);
  into->addWidget(out.reference);
  // Copies the three pointers, so it must be created after all of them are set; the copy stays
  // usable after this function returns.
  auto follow = [out] {
    const QString m = modeValue(out.mode);
    out.caption->setText(referenceCaption(m));
    out.reference->setAccessibleName(referenceCaption(m));
    out.reference->setPlaceholderText(referenceHint(m));
  };
  follow();
  // A reference typed for one mode is not carried to the next. It is cleared before changed runs,
  // so the caller reads the new state, and clear() does not emit textEdited, so changed runs once
  // per switch.
  QObject::connect(out.mode, &QComboBox::currentIndexChanged, parent, [out, follow, changed] {
    follow();
    out.reference->clear();
    if (changed) changed();
  });
  // textEdited fires for the user's typing only; text set by code does not call changed.
  QObject::connect(out.reference, &QLineEdit::textEdited, parent, [changed] {
    if (changed) changed();
  });
  return out;
}

QString referenceHint(const QString &mode) {
  for (const PaymentMode &m : paymentModes())
    if (m.value == mode) return m.hint;
  return {};
}

namespace {
// A value that is not a day is shown as it came; "null" as nothing at all.
QString unreadDay(const QString &value) {
  return value.isEmpty() ? QString() : value == u"null" ? u"—"_s : value;
}
} // namespace

DateControl *feeDayField(const QString &label, const QString &value, std::function<void(QString)> onChanged,
                         bool clearable, QWidget *parent, FeeDayNames names) {
  // The range follows the current year: on any day in 2025 it runs from 1 January 2019 to 1
  // January 2028, so later days of 2028 fall outside it.
  const QDate today = Clock::today();
  return new DateControl({.label = label,
                          .value = value.isEmpty() ? QDate() : localDateOf(value),
                          .unread = unreadDay(value),
                          .look = DateLook::box,
                          .first = QDate(today.year() - 6, 1, 1),
                          .last = QDate(today.year() + 3, 1, 1),
                          .clearable = clearable,
                          .holdsPick = false,
                          .onIsoChanged = std::move(onChanged),
                          .faceName = std::move(names.face),
                          .clearName = std::move(names.clear)},
                         parent);
}

// Uses the same conversion as feeDayField, so a later value appears as it would have at creation;
// an empty one gives a null date and no unread text.
void setFeeDay(DateControl *field, const QString &value) {
  field->setValue(value.isEmpty() ? QDate() : localDateOf(value), unreadDay(value));
}

} // namespace kavrel::fees
