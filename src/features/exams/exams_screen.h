#pragma once
// The principal's exams hub: the exams of a class (one section or all of them) with the
// summary above, and every piece of work on an exam started from its card.
#include "core/academic/exam_mgmt.h"
#include "features/common/loading_screen.h"

#include <QHash>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kavrel::exams {

class ExamsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ExamsScreen(QWidget *parent = nullptr);

  const Json &exams() const { return exams_; }
  const Json &summary() const { return summary_; }
  const QString &sectionId() const { return sectionId_; }
  bool busy() const { return busy_; }

  void chooseClass(const QString &classId);
  void chooseSection(const QString &sectionId);
  void act(const Json &exam, const QString &action);
  QCoro::Task<void> publishResults(Json exam);
  QCoro::Task<void> publishDrafts();
  QCoro::Task<void> remove(Json exam);
  void scheduleExam();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<void> exportList();
  void openPage(QWidget *page);
  void setBusy(bool busy);
  void redraw();
  QString className() const;
  int draftCount() const;

  bool booted_ = false;
  Json classes_ = Json::array();
  academic::StaffNames staff_;
  QString classId_, sectionId_;
  Json sections_ = Json::array();
  Json exams_ = Json::array();
  Json summary_;
  bool busy_ = false;
  QVBoxLayout *body_;
  QToolButton *export_;
  QToolButton *publish_;
  QPushButton *schedule_;
};

} // namespace kavrel::exams
