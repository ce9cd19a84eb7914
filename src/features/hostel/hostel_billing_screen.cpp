/*
 * Shows what a month's hostel fees come to and turns that preview into invoices. load() reads the
 * figures for the chosen month and proration rule and stores both next to the reply; present()
 * keeps the result in preview_ and builds the tiles from it. The raise button follows
 * previewIsCurrent(), which compares those stored values with the ones now chosen, so a change of
 * month or rule turns it off until matching figures arrive. raise() sends the values stored in the
 * preview, then reloads. drawBar() has to run after each change to the month, the rule, the load
 * state or raising_.
 */
#include "features/hostel/hostel_billing_screen.h"

#include "core/net/api_client.h"
#include "core/values/clock.h"
#include "core/values/month_names.h"
#include "features/common/field_parts.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/list_page.h"
#include "features/common/once_writes.h"
#include "features/common/screen_kit.h"
#include "features/common/save_failure.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

// The month is padded to two digits, so March 2025 gives "2025-03". The same text goes into the
// query and is compared in previewIsCurrent(), so both uses must keep one format.
QString monthKey(const QDate &month) {
  return QString::number(month.year()) + u'-' + QString::number(month.month()).rightJustified(2, u'0');
}

QString billingPath(const QDate &month, bool prorate) {
  return u"/api/payments/hostel-billing?month="_s + monthKey(month) + u"&prorate="_s + (prorate ? u"true"_s : u"false"_s);
}

QString raiseLabel(qint64 toBill, bool raising) {
  if (raising) return u"Raising…"_s;
  return u"Raise "_s + (toBill != 0 ? QString::number(toBill) + u" "_s : QString()) + u"invoices"_s;
}

HostelBillingScreen::HostelBillingScreen(QWidget *parent)
    : HtPage(u"Hostel Fees"_s, u"Could not load the hostel fees."_s, parent) {
  setObjectName(u"hostelBillingScreen"_s);
  const QDate today = Clock::today();
  // Held as the first of the month, so addMonths() has no day to clamp. From 31 January a step
  // forward would land on 28 or 29 February, and the next on the same day in March.
  month_ = QDate(today.year(), today.month(), 1);
  QPointer<HostelBillingScreen> self(this);

  // the month, due date and rule stay usable whatever the figures' state
  auto *bar = new QWidget;
  auto *outer = new QVBoxLayout(bar);
  outer->setContentsMargins(16, 8, 16, 0);
  outer->addWidget(plainLine(u"Bill each hostel student's monthly fee as a fee invoice, collected at the fee counter like any "
                             u"other fee."_s,
                             nullptr));
  auto *cardBody = new QWidget;
  auto *col = new QVBoxLayout(cardBody);
  col->setContentsMargins(0, 0, 0, 0);
  auto *monthRow = new QHBoxLayout;
  QToolButton *prev = iconButton(KvIcon::back, Kv::brand, u"Previous month"_s, nullptr);
  prev->setObjectName(u"prevMonth"_s);
  QToolButton *next = iconButton(KvIcon::forward, Kv::brand, u"Next month"_s, nullptr);
  next->setObjectName(u"nextMonth"_s);
  monthLabel_ = plainLine(QString(), nullptr, Kv::ink, 15, 700);
  monthLabel_->setObjectName(u"billingMonth"_s);
  monthLabel_->setAlignment(Qt::AlignCenter);
  connect(prev, &QToolButton::clicked, this, [this] { stepMonth(-1); });
  connect(next, &QToolButton::clicked, this, [this] { stepMonth(1); });
  monthRow->addWidget(prev);
  monthRow->addWidget(monthLabel_, 1);
  monthRow->addWidget(next);
  col->addLayout(monthRow);
  col->addWidget(plainLine(u"Due date"_s, nullptr, Kv::secondary, 12.5, 600));
  auto *dueRow = new QHBoxLayout;
  dueField_ = new QPushButton;
  dueField_->setObjectName(u"dueDate"_s);
  dueField_->setProperty("kind", u"outlined"_s);
  dueField_->setIcon(kvKeyIcon(u"calendar"_s, QColor::fromRgba(Kv::brand)));
  dueField_->setLayoutDirection(Qt::RightToLeft);
  connect(dueField_, &QPushButton::clicked, this, [self]() -> QCoro::Task<void> {
    if (!self) co_return;
    // The picker starts from the date already chosen, or from today when none is set.
    const QDate from = self->due_.value_or(Clock::today());
    const std::optional<QDate> day = co_await htPickDay(self, from);
    if (self && day) self->setDueDate(*day);
  });
  dueRow->addWidget(dueField_, 1);
  dueClear_ = iconButton(KvIcon::close, Kv::muted, u"Clear"_s, nullptr);
  dueClear_->setObjectName(u"clearDueDate"_s);
  connect(dueClear_, &QToolButton::clicked, this, [this] { setDueDate(std::nullopt); });
  dueRow->addWidget(dueClear_);
  col->addLayout(dueRow);
  col->addWidget(plainLine(u"Blank: the 10th, or a week from today if later."_s, nullptr, Kv::muted, 12));
  prorateBox_ = new QCheckBox(u"Charge only for the days lived in"_s);
  prorateBox_->setObjectName(u"prorate"_s);
  prorateBox_->setChecked(true);
  // Connected after setChecked(true), so setting the first state does not call setProrate() while
  // the page is still being built.
  connect(prorateBox_, &QCheckBox::toggled, this, [this](bool on) { setProrate(on); });
  col->addWidget(prorateBox_);
  outer->addWidget(new KvCard(cardBody));
  raise_ = new QPushButton;
  raise_->setObjectName(u"raiseInvoices"_s);
  raise_->setProperty("kind", u"filled"_s);
  raise_->setIcon(kvIcon(KvIcon::document, Kv::white));
  connect(raise_, &QPushButton::clicked, this, [self] {
    if (self) self->raise();
  });
  auto *raiseRow = new QHBoxLayout;
  raiseRow->addStretch(1);
  raiseRow->addWidget(raise_);
  outer->addLayout(raiseRow);
  setListPageTop(this, bar, QWIDGETSIZE_MAX);
  // A failed read does not reach present(), so the bar is redrawn from here; otherwise the button
  // would keep the look it had before the failure.
  connect(this, &LoadingScreen::failed, this, [this] { drawBar(); });
  // Fills in "Not set" and hides the clear button. Both due date widgets must exist by now, and
  // drawBar() likewise needs monthLabel_ and raise_.
  setDueDate(std::nullopt);
  drawBar();
}

// The bar is drawn before the reload, so the new month's name shows at once and the button goes
// off: the preview still carries the old month's key.
void HostelBillingScreen::stepMonth(int by) {
  month_ = month_.addMonths(by);
  drawBar();
  reload();
}

void HostelBillingScreen::setProrate(bool on) {
  // Also ends the loop through the check box: setChecked() below emits toggled, which calls back
  // in here. prorate_ is already equal to on by then, so the inner call returns and there is one
  // reload, not two. prorate_ must therefore be set before the box.
  if (prorate_ == on) return;
  prorate_ = on;
  prorateBox_->setChecked(on);
  drawBar();
  reload();
}

// No reload here: the due date is not part of the preview request, and goes out only with the
// invoices. nullopt clears it.
void HostelBillingScreen::setDueDate(std::optional<QDate> day) {
  due_ = day;
  dueField_->setText(day ? htDay(htIsoDay(*day)) : u"Not set"_s);
  dueField_->setAccessibleName(u"Due date: "_s + dueField_->text());
  dueClear_->setVisible(day.has_value());
}

// Reads preview_, not what is chosen in the bar, so callers that care check previewIsCurrent()
// first. A count that is not finite, or is 1e12 or more in size, becomes 0 before the cast could
// overflow, and 0 keeps the button off.
qint64 HostelBillingScreen::toBill() const {
  if (!preview_) return 0;
  const double n = htNum(htAt((*preview_)["reply"], "to_bill"));
  return std::isfinite(n) && std::abs(n) < 1e12 ? qint64(n) : 0;
}

bool HostelBillingScreen::previewIsCurrent() const {
  // a preview of another month or rule, or one left over from before a failed read, is not on screen
  return preview_ && state() == State::filled && !busy() && (*preview_)["month"] == ss(monthKey(month_)) &&
         (*preview_)["prorate"] == prorate_;
}

void HostelBillingScreen::drawBar() {
  monthLabel_->setText(monthName(month_.month()) + u" "_s + QString::number(month_.year()));
  // With a stale preview the count passed is 0, which raiseLabel() leaves out: the text falls back
  // from "Raise 12 invoices" to "Raise invoices".
  raise_->setText(raiseLabel(previewIsCurrent() ? toBill() : 0, raising_));
  raise_->setEnabled(previewIsCurrent() && toBill() != 0 && !raising_);
}

QCoro::Task<Json> HostelBillingScreen::load() {
  // Month and rule are copied before the wait, since the user can change both while the reply is
  // on its way. The result is labelled with what was asked for, not with what is chosen when it
  // arrives.
  const QDate month = month_;
  const bool prorate = prorate_;
  drawBar();
  const Json reply = co_await client().get(billingPath(month, prorate));
  requireObject(reply);
  co_return Json{{"month", ss(monthKey(month))}, {"prorate", prorate}, {"reply", reply}};
}

void HostelBillingScreen::present(const Json &data) {
  // Must come before the tiles are built: toBill() takes its number from preview_, not from data.
  preview_ = data;
  const Json &reply = data["reply"];
  QVBoxLayout *col = column();
  clearLayout(col);
  const Json &already = htAt(reply, "already_billed");
  auto *kpis = new KpiRow({new KpiTile(u"To bill"_s, QString::number(toBill()) + u" students"_s),
                           new KpiTile(u"Amount"_s, htMoney(htAt(reply, "total"))),
                           new KpiTile(u"Already billed"_s, (already.is_null() ? u"0"_s : htTxt(already)) + u" students"_s)});
  kpis->setObjectName(u"billingKpis"_s);
  col->addWidget(kpis);
  col->addWidget(plainLine(u"Students in the hostel this month"_s, nullptr, Kv::ink, 15, 700));
  const std::vector<Json> rows = htMaps(htAt(reply, "rows"));
  if (rows.empty()) {
    auto *none = new Note(u"Nobody lived in the hostel this month."_s);
    none->setObjectName(u"billingNone"_s);
    col->addWidget(none);
  }
  for (const Json &row : rows) {
    auto *w = new QWidget;
    auto *rc = new QVBoxLayout(w);
    rc->setContentsMargins(14, 10, 14, 10);
    rc->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->addWidget(plainLine(htTxt(htAt(row, "name")), nullptr, Kv::ink, 14, 700), 1);
    top->addWidget(plainLine(htMoney(htAt(row, "amount")), nullptr, Kv::ink, 14, 700));
    rc->addLayout(top);
    QStringList bits;
    // Empty parts are left out before joining, so no separator stands without text beside it.
    for (const char *key : {"admission_no", "room", "meal_plan"})
      if (!htTxt(htAt(row, key)).isEmpty()) bits << htTxt(htAt(row, key));
    rc->addWidget(plainLine(bits.join(u" · "_s), nullptr, Kv::muted, 12.5));
    rc->addWidget(plainLine(htMoney(htAt(row, "monthly_fee")) + u" a month · "_s + htTxt(htAt(row, "days")) + u" / "_s +
                                htTxt(htAt(row, "days_in_month")) + u" days"_s,
                            nullptr, Kv::secondary, 12.5));
    const QString invoice = htTxt(htAt(row, "invoice_no"));
    // An invoice number wins whatever the amount. Without one, an amount of 4500 gives "Not yet
    // billed" and an amount of 0 gives "No fee set on the bed".
    KvChip *chip = !invoice.isEmpty()                  ? new KvChip(invoice, KvTone::ok)
                   : htNum(htAt(row, "amount")) > 0 ? new KvChip(u"Not yet billed"_s, KvTone::neutral)
                                                    : new KvChip(u"No fee set on the bed"_s, KvTone::warn);
    chip->setObjectName(u"billingChip"_s);
    auto *chipRow = new QHBoxLayout;
    chipRow->addWidget(chip);
    chipRow->addStretch(1);
    rc->addLayout(chipRow);
    auto *tile = new KvTile(w);
    tile->setObjectName(u"billingRow"_s);
    col->addWidget(tile);
  }
  col->addStretch(1);
  // the button reads the state after this present: one turn later
  QPointer<HostelBillingScreen> self(this);
  htLater(this, [self] {
    if (self) self->drawBar();
  });
}

QCoro::Task<void> HostelBillingScreen::raise() {
  // Checked here as well as on the button, because raise() is public and can be called without a
  // click.
  if (raising_ || !previewIsCurrent() || toBill() == 0) co_return;
  QPointer<HostelBillingScreen> self(this);
  raising_ = true;
  drawBar();
  // what is raised is what the preview on screen was read for
  Json body = Json::object();
  body["month"] = (*preview_)["month"];
  body["prorate"] = (*preview_)["prorate"];
  // An unset due date is sent as null rather than left out of the body.
  body["due_date"] = due_ ? Json(ss(htIsoDay(*due_))) : Json(nullptr);
  std::exception_ptr failure;
  Json reply;
  try {
    ApiClient &writer = once(this, htApi(this));
    reply = co_await writer.post(u"/api/payments/hostel-billing"_s, body);
  } catch (...) {
    // Kept for later because C++ allows no co_await inside a catch block, and the screen may be
    // gone by now: self is tested before any member is touched.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    htSay(this, htErr(failure, u"Could not raise the bills"_s));
  } else {
    htSay(this, QString::number(htMaps(htAt(reply, "invoices")).size()) + u" hostel fee invoices raised, "_s +
                    htMoney(htAt(reply, "total")) + u" in all"_s);
    // raising_ stays true during this reload, so the button reads "Raising…" and stays off until
    // the reload has ended. After a failure there is no reload: the figures stand and the button
    // comes back for another try.
    co_await reload();
    if (!self) co_return;
  }
  raising_ = false;
  drawBar();
}

} // namespace kavrel::hostel
