#pragma once
// A batch semester's fee: who is invoiced and for how much, raising the missing invoices in
// one request, and what each student of the batch has been billed, paid and still owes.
#include "features/college/college_kit.h"

#include <QStringList>

class QPushButton;
class QToolButton;

namespace kavrel::college_core {

QString raiseButtonText(const Json &billing);
QString raiseQuestion(const Json &billing, const QString &dueDate);
QString raisedText(const Json &reply);
// 1 up to the largest of the batch's current semester and every semester a due row names.
QList<int> dueSemesterColumns(const Json &dues);
QStringList duesHeader(const QList<int> &columns);
QList<QStringList> duesRows(const Json &dues, const QList<int> &columns);

class CollegeFeeBillingScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeFeeBillingScreen(QWidget *parent = nullptr);
  BatchSemesterPicker *picker() const { return picker_; }
  DateControl *dueBox() const { return due_; }
  QPushButton *raiseButton() const { return raise_; }
  QCoro::Task<void> raise();
  QCoro::Task<void> exportDues();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void picked(QString batch, std::optional<int> semester);
  void draw();
  void refreshState();

  BatchSemesterPicker *picker_;
  DateControl *due_;
  QString batchId_, dueDate_;
  std::optional<int> semester_;
  Json billing_, dues_;
  QPushButton *raise_;
  QToolButton *export_;
  bool raising_ = false;
};

} // namespace kavrel::college_core
