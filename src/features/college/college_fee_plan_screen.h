#pragma once
// What each semester of a programme costs, head by head: for the programme as a whole or for
// one batch, whose own amounts replace the programme's for those heads. Many amounts are edited
// at once; only the semesters that changed are saved.
#include "features/college/college_kit.h"

#include <QHash>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace kavrel::college_core {

QString feeCellKey(int semester, const QString &headId);
// The loaded texts of a plan reply: every line, or with a batch chosen only the batch's own.
QHash<QString, QString> loadedFeeTexts(const Json &plan, bool batchChosen);
// The programme's amounts by cell.
QHash<QString, double> programmeFeeAmounts(const Json &plan);
// The semesters whose cells differ, as text, from what was loaded; ascending.
QList<int> changedFeeSemesters(const QHash<QString, QString> &typed, const QHash<QString, QString> &loaded);
// The first typed amount that is no amount the server should store, with its sentence.
std::optional<QString> feeAmountProblem(const Json &plan, const QHash<QString, QString> &typed);
// One semester's save body: the heads whose amount reads as more than 0.
Json feePlanBody(const Json &plan, const QString &programmeId, const QString &batchId, int semester,
                 const QHash<QString, QString> &typed);

class CollegeSemesterFeesScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeSemesterFeesScreen(QWidget *parent = nullptr);
  void chooseProgramme(const QString &id);
  void chooseBatch(const QString &id);
  QString programmeId() const { return programmeId_; }
  QString batchId() const { return batchId_; }
  QLineEdit *field(int semester, const QString &headId) const { return edits_.value(feeCellKey(semester, headId)); }
  QPushButton *saveButton() const { return save_; }
  QCoro::Task<void> save();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void drawChoices();
  void drawPlan();
  void typed(const QString &key, const QString &text);
  void refreshState();
  QString value(const QString &key) const { return typed_.value(key).trimmed(); }
  double effective(int semester, const QString &headId) const;

  std::vector<Json> programmes_, batches_;
  bool programmesRead_ = false;
  QString programmeId_, batchId_, batchesFor_;
  // whose plan is shown: the programme and batch it was read for
  QString planFor_;
  QString chosenKey() const { return programmeId_ + u'|' + batchId_; }
  Json plan_;
  QHash<QString, QString> loaded_;
  QHash<QString, double> programmeAmounts_;
  // the text of every amount field, kept for the screen's life; a load empties them first
  QHash<QString, QString> typed_;
  QHash<QString, QLineEdit *> edits_;
  QHash<int, QWidget *> changedPills_;
  QHash<int, QLabel *> totals_;
  QLabel *badLine_ = nullptr;
  QVBoxLayout *choicesBox_;
  QPushButton *save_;
  bool saving_ = false;
};

} // namespace kavrel::college_core
