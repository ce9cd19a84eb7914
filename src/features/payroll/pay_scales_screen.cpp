/*
 * Shows the pay scales as cards and makes or edits one in a form. The list reads its rows, draws a
 * card for each and hands a copy of the row to the form; the form checks what was typed, builds
 * the whole body anew and sends it as a POST or a PUT. After a successful save the form emits
 * done(), on which the list shows a message and reads again, so a card never changes before the
 * server has been asked. The form reaches the session through the screen it was opened from.
 */
#include "features/payroll/pay_scales_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "core/values/field_read.h"
#include "core/values/month_names.h"
#include "features/common/floating_button.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/length_limit.h"
#include "features/common/once_writes.h"
#include "features/common/page_wait.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/payroll/form_page.h"
#include "features/payroll/payroll_hr_common.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace kavrel::payroll_hr {

using namespace Qt::StringLiterals;

namespace {

const QString scalesPath = u"/api/erp/hr/pay/scales"_s;

// Month 1 is at index 0, so the form takes 1 off a month to find its name and adds 1 to a position
// to get the month.
QStringList monthNames() {
  QStringList out;
  for (int m = 1; m <= 12; ++m)
    out << monthName(m);
  return out;
}

QLineEdit *amountEdit(const QString &name, const QString &text) {
  auto *f = new QLineEdit(text);
  f->setObjectName(name);
  f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  return f;
}

} // namespace

// Walks the scale year by year instead of dividing, because each year is rounded to whole rupees
// and a percentage compounds. From 10000 to 11000 at 5 percent: 10500, then 11025 held to 11000,
// so 2 steps. From 10000 to 12500 by 1000: 11000, 12000, then 13000 held to 12500, so 3. A start
// already at or above the maximum gives 0, which is different from no answer.
std::optional<int> payScaleSteps(const Json &scale) {
  if (!scale.is_object() || !scale.contains("basic_max") || scale["basic_max"].is_null()) return std::nullopt;
  const double increment = toNum(scale.value("increment_value", Json()));
  if (increment == 0) return std::nullopt;
  const double top = toNum(scale["basic_max"]);
  const bool percent = fieldText(scale, "increment_type") == u"percent";
  double amount = toNum(scale.value("basic_min", Json()));
  int count = 0;
  // The limit of 60 also ends walks that would never arrive: 100 raised by 0.4 percent is 100.4,
  // which rounds back to 100 each year, and a negative increment moves away from the top.
  while (amount < top && count < 60) {
    amount = percent ? amount * (1 + increment / 100) : amount + increment;
    amount = std::round(amount); // halves away from zero
    if (amount >= top) amount = top;
    ++count;
  }
  return count;
}

// ---- the form ----------------------------------------------------------------------------

PayScaleForm::PayScaleForm(std::optional<Json> scale, QWidget *origin, QWidget *parent)
    : QWidget(parent), scale_(std::move(scale)), origin_(origin) {
  setObjectName(u"payScaleForm"_s);
  const Json row = scale_ ? *scale_ : Json::object();
  // A scale without an increment type is treated as a rupee amount, as a new one is.
  type_ = fieldText(row, "increment_type").isEmpty() ? u"amount"_s : fieldText(row, "increment_type");
  const double storedMonth = toNum(row.value("increment_month", Json()));
  // Only a row without the key starts at 4. A stored month outside 1 to 12 is kept, shows as no
  // choice in the list below, and is refused by save() until one is picked.
  month_ = row.contains("increment_month") ? int(storedMonth) : 4;
  QPointer<PayScaleForm> self(this);

  QVBoxLayout *col = framedPage(this, scale_ ? u"Edit pay scale"_s : u"New pay scale"_s, 560);
  QVBoxLayout *f = fieldsCard(col);
  name_ = new QLineEdit(fieldText(row, "name"));
  name_->setObjectName(u"scaleName"_s);
  name_->setPlaceholderText(u"e.g. PRT Level 1, TGT, Office Staff"_s);
  limitLength(name_, 120, u"Name"_s);
  f->addWidget(new FieldLabel(u"Name"_s, name_));
  basic_ = amountEdit(u"scaleBasic"_s, numText(row.value("basic_min", Json())));
  f->addWidget(new FieldLabel(u"Starting basic (₹)"_s, basic_));
  maximum_ = amountEdit(u"scaleMaximum"_s, numText(row.value("basic_max", Json())));
  f->addWidget(new FieldLabel(u"Maximum basic (₹)"_s, maximum_));
  f->addWidget(plainLine(u"Blank for no maximum"_s, nullptr, Kv::muted, 12));
  auto *inc = new QWidget;
  auto *h = new QHBoxLayout(inc);
  h->setContentsMargins(0, 0, 0, 0);
  increment_ = amountEdit(u"scaleIncrement"_s, numText(row.value("increment_value", Json())));
  h->addWidget(new FieldLabel(u"Yearly increment"_s, increment_), 3);
  // The choice works in the words shown, while type_ holds the word that is sent. The setters
  // change only type_ and month_, so calling them from code does not move what the two choices
  // display.
  as_ = new KvChoice({.label = u"As"_s,
                      .value = type_ == u"percent" ? u"% of basic"_s : u"₹"_s,
                      .options = {u"₹"_s, u"% of basic"_s},
                      .onChanged =
                          [self](QString v) {
                            if (self) self->setIncrementType(v == u"% of basic" ? u"percent"_s : u"amount"_s);
                          },
                      .labelAbove = true});
  as_->combo()->setAccessibleName(u"Increment as"_s);
  h->addWidget(as_, 2);
  f->addWidget(inc);
  const QStringList months = monthNames();
  auto *month = new KvChoice({.label = u"Increment month"_s,
                              .value = month_ >= 1 && month_ <= 12 ? months[month_ - 1] : QString(),
                              .options = months,
                              .onChanged =
                                  [self, months](QString v) {
                                    // A text that is not in the list has index -1 and so becomes
                                    // month 0, which save() refuses.
                                    if (self) self->setMonth(int(months.indexOf(v)) + 1);
                                  },
                              .labelAbove = true});
  month->setObjectName(u"scaleMonth"_s);
  month->combo()->setAccessibleName(u"Increment month"_s);
  f->addWidget(month);
  notes_ = new QPlainTextEdit(fieldText(row, "notes"));
  notes_->setObjectName(u"scaleNotes"_s);
  notes_->setTabChangesFocus(true);
  notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 2 + 24);
  limitLength(notes_, 1000, u"Notes"_s);
  f->addWidget(new FieldLabel(u"Notes"_s, notes_));
  active_ = new QCheckBox(u"In use"_s);
  active_->setObjectName(u"scaleActive"_s);
  // A row without the key counts as in use, so a new scale starts ticked; only a stored false
  // clears the box.
  active_->setChecked(row.value("active", Json(true)) != Json(false));
  f->addWidget(active_);
  error_ = plainLine(QString(), nullptr, Kv::danger, 13, 600);
  error_->setObjectName(u"scaleError"_s);
  errorBox_ = new Callout(error_, Kv::danger, Kv::dangerFill);
  errorBox_->hide();
  col->addWidget(errorBox_);
  save_ = new QPushButton(u"Save"_s);
  save_->setObjectName(u"saveScale"_s);
  save_->setProperty("kind", u"filled"_s);
  save_->setDefault(true);
  connect(save_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  // Return saves from the one-line fields only; in the notes it still starts a new line.
  for (QLineEdit *e : {name_, basic_, maximum_, increment_})
    connect(e, &QLineEdit::returnPressed, this, [self] {
      if (self) self->save();
    });
  col->addWidget(save_);
  col->addStretch(1);
}

void PayScaleForm::setIncrementType(const QString &type) { type_ = type; }
void PayScaleForm::setMonth(int month) { month_ = month; }
// isHidden() tells whether the box itself was hidden, so the answer is right even while the form
// is not on screen; isVisible() would be false then.
QString PayScaleForm::errorText() const { return errorBox_->isHidden() ? QString() : error_->text(); }

void PayScaleForm::showError(const QString &text) {
  error_->setText(text);
  errorBox_->setVisible(!text.isEmpty());
}

// Checks run from the plainest to the most particular, and the first problem found is the one
// shown; nothing is sent until all of them pass. The fields stay as typed after a refusal or a
// failed request, so the user can correct and save again.
QCoro::Task<void> PayScaleForm::save() {
  ApiClient *client = sessionClientOf(origin_ ? origin_.data() : this);
  // Return and the button both lead here, so a second call while a request is running must leave
  // before it can send the same scale twice.
  if (saving_ || !client) co_return;
  if (name_->text().trimmed().isEmpty() || basic_->text().trimmed().isEmpty()) {
    showError(u"Name and starting basic are required"_s);
    co_return;
  }
  // a figure that does not read is refused here, never sent as 0
  const BoundedNumber basic = readBounded(basic_->text(), u"Starting basic"_s, amountRule());
  // A blank maximum or increment is allowed and reads as having no value, which the body below
  // turns into null and 0. The starting basic has no such leave.
  const BoundedNumber top = readBounded(maximum_->text(), u"Maximum basic"_s, optionalRule(amountRule()));
  // The same figure is judged by the chosen type: a percentage under markRule(100), rupees under
  // the rule used for the basic.
  const NumberRule incRule = type_ == u"percent" ? markRule(100) : amountRule();
  const BoundedNumber increment = readBounded(increment_->text(), u"Yearly increment"_s, optionalRule(incRule));
  for (const BoundedNumber *n : {&basic, &top, &increment})
    if (!n->ok()) {
      showError(*n->problem);
      co_return;
    }
  // a top below the start is no band: nobody could be placed on it
  if (top.value && basic.value && *top.value < *basic.value) {
    showError(u"Maximum basic cannot be less than the starting basic"_s);
    co_return;
  }
  if (const auto tooLong = firstLengthProblem(this)) {
    showError(*tooLong);
    co_return;
  }
  if (month_ < 1 || month_ > 12) {
    showError(u"Choose the increment month"_s);
    co_return;
  }
  Json body = Json::object();
  body["name"] = ss(name_->text().trimmed());
  body["basic_min"] = basic.json();
  // The null is sent outright, so that emptying the field on an existing scale says there is no
  // maximum instead of leaving the key out.
  body["basic_max"] = top.value ? top.json() : Json();
  body["increment_type"] = ss(type_);
  body["increment_value"] = increment.value ? increment.json() : Json(0);
  body["increment_month"] = month_;
  const QString notes = notes_->toPlainText();
  // Notes made only of spaces become null; other notes go as typed, with their outer spaces and
  // line breaks.
  body["notes"] = notes.trimmed().isEmpty() ? Json() : Json(ss(notes));
  body["active"] = active_->isChecked();
  // The page can be closed and destroyed while the request is running, so members may be touched
  // after the wait only once this pointer has been tested.
  QPointer<PayScaleForm> self(this);
  // Set before the first suspension, so no other call can slip in between the test above and this
  // line.
  saving_ = true;
  showError(QString());
  save_->setText(u"Saving…"_s);
  save_->setEnabled(false);
  // The exception is carried out of the catch block so that success and failure share the same
  // steps: test that the form still exists, then give the button back.
  std::exception_ptr failure;
  try {
    // A row without an id is posted as a new scale, just as when no row was given.
    const QString id = scale_ ? fieldText(*scale_, "id") : QString();
    if (id.isEmpty())
      co_await once(this, *client).post(scalesPath, body);
    else
      co_await once(this, *client).put(scalesPath + u'/' + encodeComponent(id), body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  saving_ = false;
  save_->setText(u"Save"_s);
  save_->setEnabled(true);
  if (failure) {
    showError(payroll_hr::errorText(failure, u"Could not save"_s));
    co_return;
  }
  // Set before the signal, so that a listener asking saved() already gets true.
  saved_ = true;
  Q_EMIT done();
  if (isWindow()) close(); // shown on its own, outside a page stack
  else popPageOf(this);
}

// ---- the list ----------------------------------------------------------------------------

PayScalesScreen::PayScalesScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"payScalesScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Pay Scales"_s, .actions = {refreshButton()}}, this));
  setRetry(u"Try again"_s);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  // The 88 below lets the last card scroll clear of the floating button.
  col->setContentsMargins(16, 12, 16, 88);
  col->setSpacing(10);
  col->addWidget(plainLine(u"The scales employees are paid on, and how they rise each year."_s, nullptr,
                           Kv::secondary, 13));
  // The cards have a layout of their own, so clearing them leaves the introductory line and the
  // stretch in place.
  list_ = new QVBoxLayout;
  list_->setSpacing(0);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(readableScroll(page, 880));
  QPointer<PayScalesScreen> self(this);
  auto *fab = addFloatingButton(this, u"plus"_s, u"New Pay Scale"_s, u"newPayScale"_s);
  connect(fab, &QPushButton::clicked, this, [self] {
    if (self) self->edit(std::nullopt);
  });
}

QCoro::Task<Json> PayScalesScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  // No session gives an empty array, which present() shows as "No pay scales yet."
  if (!client) co_return Json::array();
  ApiClient &read = freshRead() ? client->fresh() : *client;
  co_return Json(ApiClient::items(co_await read.get(scalesPath)));
}

void PayScalesScreen::present(const Json &data) {
  // fetch() returns a JSON array, as this conversion needs; any other type would throw.
  rows_ = data.get<std::vector<Json>>();
  // Cleared before the test for no rows, so that cards from an earlier read do not outlive their
  // data.
  clearLayout(list_);
  if (rows_.empty()) {
    showEmpty({.text = u"No pay scales yet."_s});
    return;
  }
  for (const Json &row : rows_)
    list_->addWidget(card(row));
}

// The row must be a JSON object, because value() throws on other types. The Edit button keeps a
// copy of the row, so it still works from its own data after rows_ has been replaced.
QWidget *PayScalesScreen::card(const Json &row) {
  QPointer<PayScalesScreen> self(this);
  auto *body = new QWidget;
  auto *v = new QVBoxLayout(body);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(8);
  auto *head = new QHBoxLayout;
  auto *names = new QVBoxLayout;
  names->setSpacing(2);
  names->addWidget(plainLine(fieldText(row, "name"), nullptr, Kv::ink, 15, 700));
  if (const auto steps = payScaleSteps(row))
    names->addWidget(plainLine(QString::number(*steps) + u" yearly steps to the top"_s, nullptr, Kv::muted, 12));
  head->addLayout(names, 1);
  const bool inUse = row.value("active", Json()) == Json(true);
  if (!inUse) head->addWidget(new KvChip(u"Not in use"_s, KvTone::neutral), 0, Qt::AlignTop);
  auto *editButton = new QPushButton(u"Edit"_s);
  editButton->setObjectName(u"editScale"_s);
  editButton->setAccessibleName(u"Edit "_s + fieldText(row, "name"));
  connect(editButton, &QPushButton::clicked, this, [self, row] {
    if (self) self->edit(row);
  });
  head->addWidget(editButton, 0, Qt::AlignTop);
  v->addLayout(head);
  // Lays its items side by side with equal stretch, so the facts in a line share the width evenly.
  const auto facts = [](std::initializer_list<QWidget *> items) {
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget *i : items)
      h->addWidget(i, 1);
    return w;
  };
  const Json inc = row.value("increment_value", Json());
  const QString increment = fieldText(row, "increment_type") == u"percent" ? numText(inc) + u"%"_s : rupees(inc);
  // Covers both a missing key and a stored null: value() gives its default only when the key is
  // absent, and here the default is null too.
  const Json top = row.value("basic_max", Json());
  v->addWidget(facts({fact(u"Starting basic"_s, rupees(row.value("basic_min", Json()))), fact(u"Increment"_s, increment),
                      fact(u"Maximum"_s, top.is_null() ? u"No maximum"_s : rupees(top))}));
  // A month outside 1 to 12 is shown as a dash and never passed to monthName().
  const int month = int(toNum(row.value("increment_month", Json())));
  const QString employees = row.contains("employees") && !row["employees"].is_null() ? fieldText(row, "employees") : u"0"_s;
  v->addWidget(facts({fact(u"Due in"_s, month >= 1 && month <= 12 ? monthName(month) : u"—"_s),
                      fact(u"Employees"_s, employees)}));
  if (const QString notes = fieldText(row, "notes"); !notes.trimmed().isEmpty())
    v->addWidget(plainLine(notes, nullptr, Kv::secondary, 13));
  auto *card = new KvCard(body);
  card->setObjectName(u"payScaleCard"_s);
  // The effect dims the whole card, chip and button included, but a scale not in use can still be
  // edited. The card takes ownership of the effect.
  if (!inUse) {
    auto *fade = new QGraphicsOpacityEffect(card);
    fade->setOpacity(0.55);
    card->setGraphicsEffect(fade);
  }
  return card;
}

// The screen passes itself as the origin because the form has no parent yet and is then pushed as
// a page of its own. The returned form belongs to the page stack, not to the caller.
PayScaleForm *PayScalesScreen::edit(std::optional<Json> scale) {
  auto *form = new PayScaleForm(std::move(scale), this);
  QPointer<PayScalesScreen> self(this);
  connect(form, &PayScaleForm::done, this, [self] {
    if (!self) return;
    showSnack(self, u"Pay scale saved"_s);
    self->reload();
  });
  pushPage(this, form);
  return form;
}

} // namespace kavrel::payroll_hr
