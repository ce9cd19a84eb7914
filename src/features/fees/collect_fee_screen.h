#pragma once
// Fee collection at the counter: pick a student, see each invoice as a due line with its late
// fee, tick the lines, take the amount and print the receipt.
#include "core/finance/due_lines.h"
#include "core/net/once_key.h"
#include "core/values/models.h"
#include "features/fees/fee_receipt.h"
#include "features/fees/fee_widgets.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::fees {

class FeeStudentFinder;

// Written without grouping or sign: 1500, 1500.5, 99.25.
QString plainAmount(double amount);

class CollectFeeScreen : public QWidget {
  Q_OBJECT
public:
  explicit CollectFeeScreen(QWidget *parent = nullptr);

  FeeStudentFinder *finder() const { return finder_; }
  const std::optional<StudentRecord> &student() const { return student_; }
  bool loading() const;
  bool collecting() const { return collecting_; }
  const std::optional<QString> &message() const { return message_; }
  const std::optional<FeeReceipt> &lastReceipt() const { return receipt_; }
  std::vector<DueLine> lines() const;
  std::vector<DueLine> toCollect() const;
  double collectTotal() const;

  void pick(std::optional<StudentRecord> student);
  void toggle(const QString &lineId);
  QCoro::Task<void> loadInvoices();
  QCoro::Task<void> collect();

private:
  struct Read {
    QString studentId;
    std::vector<Invoice> invoices;
    std::vector<LateFeeRule> rules;
  };
  // The picked student's invoices and the late fee rules, read under the heading.
  QCoro::Task<Json> fetchInvoices(QString studentId);
  void present(LoadingPanel &panel);
  void syncAmount();
  void redraw();
  void rebuildLines();
  // The collect card's status line, buttons and receipt line, from the current state.
  void showCollectState();
  QWidget *lineCard(const DueLine &line, QWidget *parent);

  FeeStudentFinder *finder_;
  QWidget *summary_;
  QLabel *title_;
  QLabel *subtitle_;
  LoadingPanel *panel_;
  QWidget *figures_;
  QCheckBox *all_;
  QWidget *linesBox_;
  QWidget *collectCard_;
  QComboBox *mode_;
  QLabel *refCaption_;
  QLineEdit *reference_;
  QLineEdit *amount_;
  QLabel *status_;
  QPushButton *print_;
  QPushButton *collect_;
  QLabel *receiptLine_;

  std::optional<StudentRecord> student_;
  QString session_;
  std::vector<Invoice> invoices_;
  std::vector<LateFeeRule> rules_;
  std::optional<Read> read_; // fetch() to present()
  QSet<QString> unticked_;
  bool amountEdited_ = false;
  std::optional<QString> message_;
  bool collecting_ = false;
  std::optional<FeeReceipt> receipt_;
  OnceKey once_{OnceKey::Span::submission};
};

} // namespace kavrel::fees
