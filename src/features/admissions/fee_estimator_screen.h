#pragma once
// What a year at the school costs for a class, worked out by the server from the fee
// structures, for the office to share with a family; it prints for the parent.
#include "core/values/json.h"
#include "features/common/failure_as_said.h"

#include <QStringList>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
class PrintButton;
} // namespace kavrel

namespace kavrel::admissions_records {

QString feeCategoryLabel(const QString &key);
// "Monthly (12 times)"; nothing is added for one time, or for a custom frequency.
QString feeOften(const Json &line);
// "Term 1: ₹5,000.00, Term 2: ₹5,000.00"
QString feeInstalments(const Json &line);
// The charges paid before admission, then the seat confirmation when there is one.
QStringList feeBefore(const Json &estimate);
std::vector<Json> includedLines(const Json &estimate);
// The request's query: the class, the year when known, the category when typed, and only the
// included categories that the form shows as chips.
QString estimateQuery(const QString &classId, const QString &yearId, const QString &category, const QStringList &included,
                      const QStringList &shown);
// The categories an estimate offers as chips.
QStringList offeredCategories(const Json &estimate);

class FeeEstimatorScreen : public FailureAsSaidScreen {
  Q_OBJECT
public:
  explicit FeeEstimatorScreen(QWidget *parent = nullptr);
  void chooseClass(const QString &id);
  void setCategoryIncluded(const QString &key, bool on);
  const QStringList &included() const { return included_; }
  const std::optional<Json> &estimate() const { return estimate_; }
  QString className() const;
  QString title() const;
  QLineEdit *categoryField() const { return category_; }
  QLineEdit *childField() const { return child_; }
  PrintButton *printButton() const { return print_; }
  void estimateNow();
  QCoro::Task<void> print();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<Json> fetchEstimate();
  void presentEstimate(LoadingPanel &panel, const Json &data);
  void redrawForm();
  void redrawResult();
  void syncPrint();
  QWidget *priceRow(const QString &name, const QString &often, const QString &each, const QString &year,
                    const QString &tag = {}, const QString &note = {});

  std::optional<Json> year_;
  std::vector<Json> classes_;
  QString classId_;
  QStringList included_;
  std::optional<Json> estimate_;
  QLineEdit *category_ = nullptr;
  QLineEdit *child_ = nullptr;
  QVBoxLayout *form_ = nullptr;
  QVBoxLayout *result_ = nullptr;
  LoadingPanel *panel_ = nullptr;
  PrintButton *print_ = nullptr;
};

} // namespace kavrel::admissions_records
