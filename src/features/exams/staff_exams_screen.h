#pragma once
// The exams page of teachers and the other staff roles: the exams of their own sections with a
// status each, filters by type and status, an action sheet per exam, their class-test mark
// sheets, and the way to the report cards of their classes.
#include "core/academic/staff_exam_rules.h"
#include "core/values/json.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
class PlatformScaffold;
}

namespace kavrel::exams {

class StaffExamsScreen : public QWidget {
  Q_OBJECT
public:
  explicit StaffExamsScreen(QWidget *parent = nullptr);

  QCoro::Task<void> load(bool fresh = false);
  QCoro::Task<void> schedule();
  QCoro::Task<void> actions(Json exam);
  QCoro::Task<void> remove(Json exam);
  void openReportCards();
  void setTile(academic::ExamTile tile);
  void setType(std::optional<QString> type);

  std::vector<Json> scheduled() const;
  std::vector<Json> shown() const;
  bool busy() const;
  const std::optional<QString> &error() const;
  const std::vector<Json> &ownSections() const { return ownSections_; }
  const std::optional<QString> &staffId() const { return staffId_; }
  PlatformScaffold *scaffold() const { return scaffold_; }

protected:
  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

private:
  QCoro::Task<Json> fetchDesk(bool fresh);
  void presentDesk(const Json &data);
  void redraw();
  QString where(const Json &exam) const;
  QString title(const Json &exam) const;

  std::vector<Json> exams_, ownSections_, markSheets_;
  QSet<QString> ownSectionIds_, ownClassIds_;
  QHash<QString, QString> sectionLabels_, classNames_, subjectNames_;
  std::optional<QString> staffId_, type_;
  academic::ExamTile tile_ = academic::ExamTile::total;
  bool started_ = false, fresh_ = false;
  LoadingPanel *panel_;
  PlatformScaffold *scaffold_;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::exams
