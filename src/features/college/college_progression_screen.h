#pragma once
// The progression rule (how many failed courses a student may carry when moving on, checked at
// each new year or every semester), each batch's standing under it, detaining the students over
// the limit and reinstating detained ones.
#include "features/college/college_kit.h"

class QLineEdit;
class QPushButton;

namespace kavrel::college_core {

StatusLook progressionStatus(const QString &status);
// Whether the typed limit and the chosen check differ from the held rule.
bool ruleChanged(const Json &rule, const QString &typed, const QString &check);
// Why the typed limit cannot be saved: blank, not a whole number, negative or past 20.
std::optional<QString> backlogLimitProblem(const QString &typed);
QString detainQuestion(const Json &reply);
QString nextYearNote(const Json &reply);

class CollegeProgressionScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeProgressionScreen(QWidget *parent = nullptr);
  QLineEdit *limitField() const { return limit_; }
  QPushButton *saveRuleButton() const { return saveRule_; }
  QPushButton *detainButton() const { return detain_; }
  void chooseBatch(const QString &id);
  void chooseCheck(const QString &check);
  QCoro::Task<void> saveRule();
  QCoro::Task<void> apply();
  QCoro::Task<void> reinstate(QString studentId);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void setRule(const Json &rule);
  void drawChoices();
  void draw();
  void refreshState();
  QCoro::Task<void> act(QByteArray method, QString path, Json body, QString failure, std::function<QString(const Json &)> message);

  std::vector<Json> batches_;
  bool batchesRead_ = false;
  QString batchId_, check_ = QStringLiteral("year");
  Json rule_, reply_;
  QVBoxLayout *ruleBox_, *batchBox_;
  QLineEdit *limit_;
  QLabel *limitProblem_;
  QPushButton *saveRule_, *detain_;
  bool acting_ = false;
};

} // namespace kavrel::college_core
