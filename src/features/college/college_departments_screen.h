#pragma once
// The college's teaching departments and their heads, and the sheet that adds or edits one.
// Departments are never deleted: one no longer used is switched off.
#include "features/college/college_kit.h"
#include "core/values/kv_rules.h"
#include "features/college/college_sheet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kavrel::college_core {

// The active staff as (id, "name · designation") choices.
QCoro::Task<std::vector<Choice>> sessionStaff(ApiClient &api);
QString departmentLine(const Json &row);

class DepartmentSheet : public CollegeSheet {
  Q_OBJECT
public:
  // `row` null: a new department.
  explicit DepartmentSheet(Json row, QWidget *parent = nullptr);
  QLineEdit *nameField() const { return name_; }
  QLineEdit *codeField() const { return code_; }
  QLineEdit *descriptionField() const { return description_; }
  QComboBox *headPicker() const { return head_; }
  void takeStaff(const std::vector<Choice> &staff);
  Json saveBody() const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  QCoro::Task<void> loadStaff();
  void recheck();
  Json row_;
  QString headId_;
  QLineEdit *name_, *code_, *description_;
  QComboBox *head_;
  QCheckBox *active_;
};

class CollegeDepartmentsScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeDepartmentsScreen(QWidget *parent = nullptr);
  QCoro::Task<void> edit(Json row);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QPushButton *add_;
};

} // namespace kavrel::college_core
