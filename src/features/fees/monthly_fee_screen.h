#pragma once
// Monthly fee collection: a student's invoices by the month they fall due; ticked months are
// paid in full, one payment per open invoice.
#include "core/finance/due_lines.h"
#include "core/net/once_key.h"
#include "core/values/models.h"
#include "features/fees/fee_widgets.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::fees {

class FeeStudentFinder;

class MonthlyFeeScreen : public QWidget {
  Q_OBJECT
public:
  explicit MonthlyFeeScreen(QWidget *parent = nullptr);

  FeeStudentFinder *finder() const { return finder_; }
  bool loading() const;
  const std::optional<QString> &message() const { return message_; }
  std::vector<DueMonth> months() const;
  const QSet<QString> &selected() const { return selected_; }
  void toggle(const QString &key);
  void pick(std::optional<StudentRecord> student);
  QCoro::Task<void> load();
  QCoro::Task<void> collect();

private:
  // The picked student's invoices, read under the heading; fetch() names the student it read.
  QCoro::Task<Json> fetchInvoices(QString studentId);
  void present(LoadingPanel &panel, const Json &data);
  void redraw();
  FeeStudentFinder *finder_;
  QWidget *body_;
  QLabel *title_;
  LoadingPanel *panel_;
  QCheckBox *all_;
  QWidget *monthsBox_;
  QWidget *collectCard_;
  QComboBox *mode_;
  QLabel *refCaption_;
  QLineEdit *reference_;
  QLabel *status_;
  QPushButton *collect_;

  std::optional<StudentRecord> student_;
  std::vector<Invoice> invoices_;
  std::optional<std::pair<QString, std::vector<Invoice>>> read_; // fetch() to present()
  QSet<QString> selected_;
  std::optional<QString> message_;
  bool collecting_ = false;
  OnceKey once_{OnceKey::Span::submission};
};

} // namespace kavrel::fees
