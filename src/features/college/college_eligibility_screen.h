#pragma once
// Who may sit the end-semester exam on attendance: the college's attendance rule, each
// student's attendance in each course of a batch's semester, the shortages, condoning one with
// a reason or withdrawing it, and the table as CSV.
#include "features/college/college_kit.h"
#include "features/college/college_sheet.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kavrel::college_core {

// The rule fields' texts against the rule held: numbers compare by value; text that is no
// number always counts as changed.
bool attendanceRuleChanged(const Json &rule, const QString &minimum, const QString &condonableFrom, bool enforce);
// The rule save body, or the sentence that refuses it (a blank or unreadable percentage, one
// past 100, or condonable-from above the minimum).
struct RuleBody {
  std::optional<Json> body;
  std::optional<QString> problem;
};
RuleBody attendanceRuleBody(const QString &minimum, const QString &condonableFrom, bool enforce);

struct Shortage {
  Json summary;
  QString courseId;
  Json student;
};
// Every short, detained or condoned course of every student, in order.
std::vector<Shortage> shortagesOf(const Json &report);
// "Classes held": "12 in 3 courses".
QString classesHeldText(const Json &report);
QStringList eligibilityHeader(const Json &report);
QList<QStringList> eligibilityRows(const Json &report);

class CondoneSheet : public CollegeSheet {
  Q_OBJECT
public:
  CondoneSheet(const QString &registrationId, const QString &sub, QWidget *parent = nullptr);
  QPlainTextEdit *reason() const { return reason_; }

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  void recheck();
  QString registrationId_;
  QPlainTextEdit *reason_;
};

class CollegeEligibilityScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeEligibilityScreen(QWidget *parent = nullptr);
  BatchSemesterPicker *picker() const { return picker_; }
  QLineEdit *minimumField() const { return minimum_; }
  QLineEdit *condonableField() const { return condonable_; }
  QCheckBox *enforceBox() const { return enforce_; }
  QPushButton *saveRuleButton() const { return saveRule_; }
  QToolButton *exportButton() const { return export_; }
  const Json &report() const { return report_; }
  QCoro::Task<void> saveRule();
  QCoro::Task<void> condone(Shortage entry);
  QCoro::Task<void> withdraw(QString registrationId);
  QCoro::Task<void> exportTable();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void picked(QString batch, std::optional<int> semester);
  void takeRule(const Json &rule);
  void refreshState();
  void drawReport();
  QWidget *shortageLine(const Shortage &entry);

  BatchSemesterPicker *picker_;
  QWidget *ruleProgress_;
  QWidget *ruleFields_;
  QLineEdit *minimum_, *condonable_;
  QCheckBox *enforce_;
  QPushButton *saveRule_;
  QLabel *ruleError_;
  QVBoxLayout *reportBox_;
  QToolButton *export_;
  std::optional<Json> rule_;
  QString batchId_;
  std::optional<int> semester_;
  Json report_;
  bool busyWriting_ = false;
};

} // namespace kavrel::college_core
