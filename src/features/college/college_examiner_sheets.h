#pragma once
// The two sheets of the examiners screen: appointing a staff member or an outside person to one
// examiner role of a course in a session, and changing an appointment's status and fee or
// removing it. Each closes with a one-line sentence for the screen.
#include "features/college/college_kit.h"
#include "core/values/kv_rules.h"
#include "features/college/college_sheet.h"

class QLineEdit;
class QPushButton;

namespace kavrel::college_core {

struct ExaminerStatus {
  QString id, label;
  Argb text, fill;
  bool struck = false;
};
// The four statuses in the order offered.
const std::vector<ExaminerStatus> &examinerStatuses();
// A status that is none of the four looks like "invited".
ExaminerStatus examinerStatus(const QString &id);
// Why a typed fee cannot be sent (empty is no fee); the sentence opens with "Fee".
std::optional<QString> feeProblem(const QString &typed);
// The fee as sent: a number, or null for an empty field.
Json feeValue(const QString &typed);

class AppointExaminerSheet : public CollegeSheet {
  Q_OBJECT
public:
  AppointExaminerSheet(QString session, Json course, QString role, QString roleLabel, QWidget *parent = nullptr);
  bool outside() const { return outside_; }
  void setOutside(bool on);
  void chooseStaff(const QString &id);
  void takeStaff(const std::vector<Choice> &staff);
  QLineEdit *nameField() const { return name_; }
  QLineEdit *institutionField() const { return institution_; }
  QLineEdit *emailField() const { return email_; }
  QLineEdit *phoneField() const { return phone_; }
  QLineEdit *feeField() const { return fee_; }
  KvPicker *staffPicker() const { return staff_; }
  Json appointBody() const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  QCoro::Task<void> loadStaff();
  void drawStaff();
  void recheck();
  QString session_;
  Json course_;
  QString role_, roleLabel_;
  bool outside_;
  QString staffId_;
  std::vector<Choice> staffChoices_;
  QVBoxLayout *staffBox_;
  KvPicker *staff_ = nullptr;
  QPushButton *inside_ = nullptr, *outsideChip_ = nullptr;
  QWidget *insidePart_, *outsidePart_;
  QLineEdit *name_, *institution_, *email_, *phone_, *fee_;
  QLabel *feeProblem_;
};

class EditExaminerSheet : public CollegeSheet {
  Q_OBJECT
public:
  explicit EditExaminerSheet(Json appointment, QWidget *parent = nullptr);
  QLineEdit *feeField() const { return fee_; }
  KvPicker *statusPicker() const { return statusPicker_; }
  QPushButton *removeButton() const { return remove_; }
  void chooseStatus(const QString &id);
  Json changeBody() const;
  QCoro::Task<void> remove();

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  void recheck();
  void setBusy(bool on);
  Json appointment_;
  QString status_;
  KvPicker *statusPicker_;
  QLineEdit *fee_;
  QLabel *feeProblem_;
  QPushButton *remove_;
  bool removing_ = false;
};

} // namespace kavrel::college_core
