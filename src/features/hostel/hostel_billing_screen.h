#pragma once
// Monthly billing of the hostel fee: for a month, every student who lived in the hostel with
// what the month comes to, how many are still to be billed, and their invoices raised in one
// request. Only the month and rule whose figures are on screen can be raised.
#include "features/transport/ht_common.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace kavrel::hostel {

// "2025-01"
QString monthKey(const QDate &month);
QString billingPath(const QDate &month, bool prorate);
// "Raise 12 invoices", "Raise invoices".
QString raiseLabel(qint64 toBill, bool raising);

class HostelBillingScreen : public HtPage {
  Q_OBJECT
public:
  explicit HostelBillingScreen(QWidget *parent = nullptr);

  QDate month() const { return month_; }
  void stepMonth(int by);
  void setProrate(bool on);
  void setDueDate(std::optional<QDate> day);
  // The preview on screen, with the month and rule it was read for.
  const std::optional<Json> &preview() const { return preview_; }
  QPushButton *raiseButton() const { return raise_; }
  QCoro::Task<void> raise();

protected:
  QCoro::Task<Json> load() override;
  void present(const Json &data) override;

private:
  void drawBar();
  qint64 toBill() const;
  bool previewIsCurrent() const;

  QDate month_;
  bool prorate_ = true;
  std::optional<QDate> due_;
  std::optional<Json> preview_;
  bool raising_ = false;
  QLabel *monthLabel_;
  QPushButton *dueField_;
  QToolButton *dueClear_;
  QCheckBox *prorateBox_;
  QPushButton *raise_;
};

} // namespace kavrel::hostel
