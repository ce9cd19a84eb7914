#pragma once
// The principal's exams hub: the exams of a class (one section or all of them) with the
// summary above, and every piece of work on an exam started from its card.
#include "core/academic/exam_mgmt.h"
#include "features/common/loading_screen.h"

#include <QHash>

class QAction;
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
  // Below this width publishing moves from the bar into the "More actions" menu.
  static constexpr int kNarrowBar = 600;
  QToolButton *moreButton() const { return more_; }
  QAction *publishAction() const { return publishAction_; }
  QToolButton *publishButton() const { return publish_; }

  void chooseClass(const QString &classId);
  void chooseSection(const QString &sectionId);
  void act(const Json &exam, const QString &action);
  QCoro::Task<void> publishResults(Json exam);
  QCoro::Task<void> publishDrafts();
  QCoro::Task<void> remove(Json exam);
  void scheduleExam();

protected:
  void resizeEvent(QResizeEvent *e) override;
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
  QToolButton *more_;
  QAction *export_;
  QAction *publishAction_;
  QToolButton *publish_;
  bool narrow_ = false;
  QPushButton *schedule_;
};

} // namespace kavrel::exams
