#pragma once
// Salary structure templates: salary heads with a fixed amount or a percentage of basic, the
// figures worked out as they are typed, kept as school records.
#include "features/common/loading_screen.h"
#include "features/hr/salary_rules.h"

#include <QHash>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::hr {

// The label a salary-head record offers ("NAME [CODE] (Type)"), or nothing for an unnamed or
// disabled head.
std::optional<QString> headLabel(const Json &row);
// After the head picker closes: the earlier choices still ticked, in their order, then the new
// ticks in the order they were made.
QStringList mergeHeadChoice(const QStringList &chosen, const QStringList &ticked);

class SalaryStructureScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit SalaryStructureScreen(QWidget *parent = nullptr);

  void setChosen(const QStringList &labels);
  void setMode(const QString &label, const QString &mode);
  QLineEdit *amountField(const QString &label);
  QLineEdit *nameField() const { return name_; }
  QCoro::Task<void> pickHeads();
  QCoro::Task<void> submit();
  QCoro::Task<void> remove(Json row);
  const QStringList &offered() const { return offered_; }
  const QStringList &chosen() const { return chosen_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void drawHeads();
  void drawFigures();
  void drawList();

  std::vector<Json> templates_;
  QStringList offered_;
  QStringList chosen_;
  Amounts amounts_;
  QHash<QString, QLineEdit *> fields_;
  QString search_;
  bool saving_ = false;
  QLineEdit *name_ = nullptr;
  QPushButton *pick_ = nullptr;
  QCheckBox *enabled_ = nullptr;
  QPushButton *submit_ = nullptr;
  QVBoxLayout *heads_ = nullptr;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::hr
