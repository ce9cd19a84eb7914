#include "features/fees/fee_run_dialog.h"

#include "core/values/json.h"
#include "core/values/count_text.h"
#include "features/common/date_pick.h"
#include "features/common/kv_theme.h"
#include "features/fees/billing_rules.h"
#include "features/fees/fee_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::fees {

namespace {
} // namespace

QString monthLabel(const QDate &month) { return periodTitle(FeeHead{}, month).section(u"— "_s, -1); }

QString feeRunQuestion(const RunPlan &plan, const QDate &due, bool duePast) {
  QStringList names;
  for (const FeeHead &h : plan.dueHeads) names << h.name;
  QString text = QString::number(plan.dueHeads.size()) + (plan.dueHeads.size() == 1 ? u" fee head"_s : u" fee heads"_s) +
                 u" ("_s + names.join(u", "_s) + u") will be raised for "_s + countText(plan.studentCount, u"student"_s) +
                 u" — "_s + countText(plan.invoiceCount, u"invoice"_s) + u", "_s + compactMoney(plan.totalAmount) +
                 u" in all, due "_s + isoDate(due) + u"."_s;
  if (duePast) text += u" That date has already passed, so every one of them will show as overdue."_s;
  if (!plan.unmatchedHeads.empty()) {
    QStringList parts;
    for (const FeeHead &h : plan.unmatchedHeads) parts << h.name + u" ("_s + h.applies + u")"_s;
    text += u"\n\nNot billed: "_s + parts.join(u", "_s) + u" — "_s +
            (plan.unmatchedHeads.size() == 1 ? u"it applies"_s : u"they apply"_s) + u" to no student in this run."_s;
  }
  text += u"\n\nA student already billed for one of these is skipped, so running this again for the same month does "
          "not bill anyone twice."_s;
  return text;
}

QString notBilledText(qint64 notBilled) {
  if (notBilled <= 0) return {};
  return QString::number(notBilled) + u" not billed as left or not on the roll"_s;
}

QString feeRunOutcome(int invoices, int skipped, int notBilled) {
  if (invoices == 0 && notBilled == 0) return u"Nothing new to raise — all "_s + QString::number(skipped) + u" were already billed."_s;
  if (invoices == 0)
    return u"Nothing new to raise — "_s + (skipped ? QString::number(skipped) + u" already billed, "_s : QString()) +
           notBilledText(notBilled) + u"."_s;
  QString text = u"Raised "_s + countText(invoices, u"invoice"_s);
  if (skipped) text += u", skipped "_s + QString::number(skipped) + u" already billed"_s;
  if (notBilled) text += u", "_s + notBilledText(notBilled);
  return text + u"."_s;
}

GeneratePeriodDialog::GeneratePeriodDialog(QDate month, QDateTime today, QWidget *parent)
    : QDialog(parent), month_(month), due_(defaultFeeDueDate(month, today)), today_(std::move(today)) {
  setObjectName(u"generatePeriodDialog"_s);
  setWindowTitle(u"Generate the period's invoices"_s);
  auto *box = new QVBoxLayout(this);
  box->addWidget(heading(u"Generate the period's invoices"_s, this, 17));
  box->addWidget(greyLine(u"Raises every fee head that falls due in the month you pick, for every active student it "
                          "applies to."_s,
                          this));
  months_ = choiceBox(u"runMonth"_s, u"Month"_s, this);
  for (int i = -1; i <= 11; ++i) {
    const QDate m = month.addMonths(i);
    months_->addItem(monthLabel(m), m);
  }
  months_->setCurrentIndex(1);
  addLabelled(box, u"Month"_s, months_);
  connect(months_, &QComboBox::activated, this, [this](int i) { chooseMonth(i); });
  dueButton_ = new QPushButton(this);
  dueButton_->setObjectName(u"runDue"_s);
  dueButton_->setProperty("kind", u"outlined"_s);
  addLabelled(box, u"Due date"_s, dueButton_);
  connect(dueButton_, &QPushButton::clicked, this, [this]() -> QCoro::Task<void> {
    QPointer<GeneratePeriodDialog> self(this);
    const auto picked = co_await pickDate(this, dateArgs(due_, QDate(month_.year() - 1, 1, 1), QDate(month_.year() + 2, 1, 1)));
    if (!self || !picked) co_return;
    due_ = *picked;
    redraw();
  });
  warning_ = problemLine(this, u"runDuePast"_s);
  box->addWidget(warning_);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, this);
  cancel->setProperty("kind", u"text"_s);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto *go = filledButton(u"Continue"_s, u"runContinue"_s, this);
  connect(go, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(cancel);
  buttons->addWidget(go);
  box->addLayout(buttons);
  redraw();
}

void GeneratePeriodDialog::chooseMonth(int option) {
  const QDate m = months_->itemData(option).toDate();
  if (!m.isValid()) return;
  month_ = m;
  due_ = defaultFeeDueDate(month_, today_);
  redraw();
}

void GeneratePeriodDialog::redraw() {
  dueButton_->setText(isoDate(due_));
  showProblem(warning_, feeDueIsPast(due_, today_)
                            ? std::optional<QString>(u"This date has already passed — every invoice raised will be "
                                                     "overdue the moment it is created."_s)
                            : std::nullopt);
}

} // namespace kavrel::fees
