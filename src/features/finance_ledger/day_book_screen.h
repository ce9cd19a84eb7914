#pragma once
// The books of a day or a span of days: how each cash and bank account moved, the span's
// totals by voucher type and every entry with its lines, as the backend works them out.
#include "features/finance_ledger/ledger_books_model.h"
#include "features/finance_ledger/books_parts.h"
#include "features/finance_ledger/ledger_common.h"

#include <QPointer>

class QToolButton;

namespace kavrel::finance_ledger {



class DayBookScreen : public LedgerLoad {
  Q_OBJECT
public:
  explicit DayBookScreen(QWidget *parent = nullptr);

  const QString &from() const { return from_; }
  const QString &to() const { return to_; }
  // A picked From moves To up to it; a To before From becomes From.
  void pickFrom(const QString &d);
  void pickTo(const QString &d);
  // The span in force (fixed by the first request, then only by "Show").
  std::pair<QString, QString> shown();
  void showEdited();
  // "01 Apr 2025", or "01 Apr 2025 to 03 Apr 2025".
  QString span();
  DayBookModel *model() const { return model_; }
  QToolButton *exportAction() const { return export_; }
  QString exportName();
  QCoro::Task<void> exportFile();

protected:
  std::optional<QCoro::Task<Json>> fetchLedger() override;
  void draw() override;

private:
  QWidget *dateCard();
  QWidget *body(const Json &reply);
  void redrawDates();

  QString from_, to_;
  std::optional<std::pair<QString, QString>> shown_;
  DayBookModel *model_;
  LedgerPage *page_ = nullptr;
  QWidget *card_ = nullptr;
  QPointer<RedrawnSlot> dates_;
  QToolButton *export_ = nullptr;
};

} // namespace kavrel::finance_ledger
