#pragma once
// What the college teaches: programmes with their level, degree, length and intake, and their
// branches; the sheets that add or edit a programme or a branch. Nothing is deleted: what is no
// longer offered is switched off.
#include "core/values/kv_rules.h"
#include "features/college/college_kit.h"
#include "features/college/college_sheet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kavrel::college_core {

QString levelLabel(const QString &key);
// The years typed, 3 when they do not read as a whole number.
qint64 programmeYears(const QString &typed);
// The programme and the branch save maps from what was typed.
Json programmeBody(const QString &name, const QString &code, const QString &departmentId, const QString &level,
                   const QString &degree, const QString &years, const QString &semesters, const QString &intake,
                   const QString &regulation, bool offered);
Json branchBody(const QString &name, const QString &code, const QString &intake, bool offered);
// A length, a semester count or an intake typed as a whole number past its bounds.
std::optional<QString> programmeNumbersProblem(const QString &years, const QString &semesters, const QString &intake);

class ProgrammeSheet : public CollegeSheet {
  Q_OBJECT
public:
  explicit ProgrammeSheet(Json row, QWidget *parent = nullptr);
  QLineEdit *field(const QString &key) const;
  QComboBox *levelPicker() const { return level_; }
  Json saveBody() const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  QCoro::Task<void> loadDepartments();
  void recheck();
  Json row_;
  QString departmentId_, levelKey_;
  QHash<QString, QLineEdit *> fields_;
  QComboBox *department_, *level_;
  QCheckBox *offered_;
};

class BranchSheet : public CollegeSheet {
  Q_OBJECT
public:
  BranchSheet(Json programme, Json branch, QWidget *parent = nullptr);
  QLineEdit *nameField() const { return name_; }
  QLineEdit *codeField() const { return code_; }
  QLineEdit *intakeField() const { return intake_; }

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  void recheck();
  Json programme_, branch_;
  QLineEdit *name_, *code_, *intake_;
  QCheckBox *offered_;
};

class CollegeProgrammesScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeProgrammesScreen(QWidget *parent = nullptr);
  QCoro::Task<void> openSheet(FormSheet *sheet);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
};

} // namespace kavrel::college_core
