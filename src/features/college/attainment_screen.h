#pragma once
// How far a batch attained its outcomes, from the marks entered: for each course the share of
// students who reached each course outcome and the level it earns, and for each programme
// outcome the attainment it adds up to, out of 3. Every figure is the server's.
#include "features/college/extras_kit.h"

#include <QStringList>

class QCheckBox;
class QToolButton;
class QVBoxLayout;

namespace kavrel::college_extras {

QString attainmentPath(const QString &batchId, std::optional<int> semester);
// "A student reaches an outcome at 50% of the marks that test it. Level 1, 2, 3 when 40%, …".
QString targetLine(const Json &settings);
// The tone of a level: its number cut and held within 0 and 3.
Tone levelTone(const Json &level);
// "2.40", or "Not assessed".
QString attainmentText(const Json &v);
QStringList attainmentHeader();
QList<QStringList> attainmentRows(const Json &reply);

class AttainmentScreen : public CollegePage {
  Q_OBJECT
public:
  explicit AttainmentScreen(QWidget *parent = nullptr);
  BatchSemesterPicker *picker() const { return picker_; }
  QCheckBox *everySemester() const { return every_; }
  QCoro::Task<void> exportRows();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QWidget *courseCard(const Json &course);
  void drawPicker();
  QVBoxLayout *pickerBox_;
  BatchSemesterPicker *picker_ = nullptr;
  std::vector<Json> batches_;
  QCheckBox *every_;
  QToolButton *export_;
  QString batchId_;
  std::optional<int> semester_;
  Json reply_;
};

} // namespace kavrel::college_extras
