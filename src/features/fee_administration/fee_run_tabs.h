#pragma once
// The fee structure screen's Awards, Generate and Late fees tabs. Each keeps its choices and
// its last result while the user moves between tabs. A fee run or late-fee run is first sent
// as a trial; the real run sends exactly the trial's parameters, and any change of the
// choices drops the trial, so nothing unpreviewed is ever raised.
#include "core/values/models.h"
#include "features/fee_administration/fee_structure_rules.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;
class QLineEdit;

namespace kavrel::fees {
class FeeStudentFinder;
}

namespace kavrel::fees_extra {

class AwardsTab : public QWidget {
  Q_OBJECT
public:
  explicit AwardsTab(QWidget *parent = nullptr);
  void setInputs(std::vector<Json> concessions, std::vector<RefEntry> years);
  void pick(std::optional<StudentRecord> student);
  QCoro::Task<void> load();
  QCoro::Task<void> award();
  QCoro::Task<void> decide(Json award, QString status);
  void chooseConcession(const QString &id);
  void chooseYear(const QString &id);
  const std::vector<Json> &awards() const { return awards_; }
  bool loading() const { return loading_; }
  QString yearId() const { return yearId_; }
  fees::FeeStudentFinder *finder() const { return finder_; }
  QLineEdit *reasonField() const { return reason_; }

private:
  void redraw();
  QString yearLabel(const Json &award) const;
  std::vector<Json> concessions_;
  std::vector<RefEntry> years_;
  bool yearsSet_ = false;
  std::optional<StudentRecord> student_;
  std::vector<Json> awards_;
  bool loading_ = false;
  bool saving_ = false;
  std::optional<QString> error_;
  QString concessionId_;
  QString yearId_;
  fees::FeeStudentFinder *finder_;
  QLineEdit *reason_;
  QVBoxLayout *box_;
};

class GenerateTab : public QWidget {
  Q_OBJECT
public:
  explicit GenerateTab(QWidget *parent = nullptr);
  void setInputs(std::vector<RefEntry> years, std::vector<RefEntry> classes, std::vector<RefEntry> sections, bool priced);
  // Changes the choices; a trial made for other choices is dropped.
  void setChoice(RunChoice c);
  const RunChoice &choice() const { return choice_; }
  QCoro::Task<void> run(bool trial);
  const std::optional<Json> &lastReply() const { return last_; }
  const std::optional<QString> &error() const { return error_; }
  bool busy() const { return busy_; }
  std::vector<Choice> months() const;

private:
  void redraw();
  std::vector<RefEntry> years_, classes_, sections_;
  bool priced_ = true;
  bool yearsSet_ = false;
  RunChoice choice_;
  bool busy_ = false;
  std::optional<QString> error_;
  std::optional<Json> last_;
  std::optional<RunChoice> trialOf_;
  QVBoxLayout *box_;
};

class LateFeesTab : public QWidget {
  Q_OBJECT
public:
  explicit LateFeesTab(QWidget *parent = nullptr);
  void setAsOf(const QString &day);
  QString asOf() const { return asOf_; }
  QCoro::Task<void> run(bool trial);
  const std::optional<Json> &lastReply() const { return last_; }
  bool busy() const { return busy_; }

private:
  void redraw();
  QString asOf_;
  bool busy_ = false;
  std::optional<Json> last_;
  std::optional<QString> trialOf_;
  QVBoxLayout *box_;
};

// Whether a run's reply is a trial's.
bool isTrialReply(const Json &reply);

} // namespace kavrel::fees_extra
