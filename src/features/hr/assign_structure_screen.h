#pragma once
// One salary structure template, with its amounts, effective month and remarks, given to one
// or many employees at once through the payroll part of each one's staff profile; below, every
// employee who already has payroll details, each loadable back into the form.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QStringList>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::hr {

class AssignSalaryStructureScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AssignSalaryStructureScreen(QWidget *parent = nullptr);

  void toggle(const QString &staffId, bool on);
  void selectAllShown(bool on);
  void clearTicks();
  void pickTemplate(const QString &name);
  void setMonth(const QString &month);
  void setDesignation(const QString &designation);
  void setPickerSearch(const QString &text);
  void setListSearch(const QString &text);
  void edit(const QString &staffId);
  QCoro::Task<void> submit();

  QLineEdit *amountField(int index) const { return amounts_[size_t(index)]; } // basic, HRA, DA, other, deductions
  QPlainTextEdit *remarksField() const { return remarks_; }
  const QStringList &ticked() const { return ticked_; }
  const std::optional<QString> &chosenTemplate() const { return template_; }
  const QString &month() const { return month_; }
  QString figuresText() const;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void fillFrom(const StaffRecord &staff);
  bool formUntouched() const;
  QStringList templateNames() const;
  void reset();
  void draw();
  void drawPicker();
  void fitPickList();
  void drawFigures();
  void drawAssigned();
  void createTemplate();

  std::vector<StaffRecord> staff_;
  std::vector<Json> templates_;
  bool templatesFailed_ = false;
  bool loadedOnce_ = false;
  QStringList ticked_;
  std::optional<QString> template_;
  QString month_;
  QString designation_;
  QString pickerSearch_;
  QString listSearch_;
  bool saving_ = false;
  std::vector<QLineEdit *> amounts_;
  QPlainTextEdit *remarks_ = nullptr;
  QLabel *figures_ = nullptr;
  QPushButton *assign_ = nullptr;
  QVBoxLayout *pickerHead_ = nullptr;
  QVBoxLayout *designationSlot_ = nullptr;
  QVBoxLayout *pickList_ = nullptr;
  QWidget *pickScroll_ = nullptr;
  QVBoxLayout *templateSlot_ = nullptr;
  QVBoxLayout *monthSlot_ = nullptr;
  QVBoxLayout *assigned_ = nullptr;
};

} // namespace kavrel::hr
